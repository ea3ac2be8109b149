// Sort keys of titles in a locale's alphabetical order through ICU, in a
// module of its own (libquarvel-collation.so): ICU and its data are loaded
// only the first time a list is sorted.
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

#include "core/codepage.h"
#include "renaming/collation.h"

extern "C" __attribute__((visibility("default"))) bool quarvel_collation_keys(
    const std::vector<quarvel::Bytes>& titles, const std::string& locale,
    std::vector<std::string>* keys) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(
      locale.empty() ? icu::Locale::getRoot() : icu::Locale(locale.c_str()), status));
  if (U_FAILURE(status) || !collator) return false;
  // Letters and accents count, letter case does not.
  collator->setStrength(icu::Collator::SECONDARY);
  // One sort key per title, so a long list is compared as bytes.
  keys->assign(titles.size(), std::string());
  for (size_t i = 0; i < titles.size(); ++i) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(quarvel::cp1252ToUtf8(titles[i]));
    std::string& key = (*keys)[i];
    key.resize(64);
    int32_t n = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()),
                                     static_cast<int32_t>(key.size()));
    if (n > static_cast<int32_t>(key.size())) {
      key.resize(static_cast<size_t>(n));
      n = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), n);
    }
    key.resize(n > 0 ? static_cast<size_t>(n) : 0);
  }
  return true;
}
