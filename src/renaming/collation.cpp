#include "renaming/collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>

#include "core/codepage.h"
#include "renaming/casing.h"

namespace quarvel::renaming {
namespace {

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// "sv_SE.UTF-8@euro" names the language and country "sv_SE"; the code set and
// modifier say nothing about the order.
std::string languageAndCountry(std::string name) {
  name = name.substr(0, name.find_first_of(".@"));
  return name == "C" || name == "POSIX" ? std::string() : name;
}

}  // namespace

std::string collationLocale() {
  for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"})
    if (std::string v = environment(var); !v.empty()) return languageAndCountry(v);
  return {};
}

std::vector<int> sortTitlesInLocale(const std::vector<Bytes>& titles, const std::string& locale) {
  std::vector<int> order(titles.size());
  std::iota(order.begin(), order.end(), 0);
  UErrorCode status = U_ZERO_ERROR;
  const std::string name = languageAndCountry(locale);
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(
      name.empty() ? icu::Locale::getRoot() : icu::Locale(name.c_str()), status));
  if (U_FAILURE(status) || !collator) {
    // No collation data at all: the code page's order, still without regard to case.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return titleLessIgnoringCase(titles[size_t(a)], titles[size_t(b)]);
    });
    return order;
  }
  // Letters and accents count, letter case does not.
  collator->setStrength(icu::Collator::SECONDARY);
  // One sort key per title, so a long list is compared as bytes.
  std::vector<std::string> keys(titles.size());
  for (size_t i = 0; i < titles.size(); ++i) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(cp1252ToUtf8(titles[i]));
    std::string& key = keys[i];
    key.resize(64);
    int32_t n = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()),
                                     static_cast<int32_t>(key.size()));
    if (n > static_cast<int32_t>(key.size())) {
      key.resize(static_cast<size_t>(n));
      n = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), n);
    }
    key.resize(n > 0 ? static_cast<size_t>(n) : 0);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
  return order;
}

}  // namespace quarvel::renaming
