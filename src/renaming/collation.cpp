#include "renaming/collation.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "core/program_module.h"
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
  // ICU, with its 30 MB of data, is loaded the first time a list is sorted.
  static const CollationModuleEntry sortKeys = []() -> CollationModuleEntry {
    try {
      return reinterpret_cast<CollationModuleEntry>(
          programModuleEntry("the collation module", kCollationModuleName, kCollationModuleEntry));
    } catch (const ModuleError&) {
      return nullptr;
    }
  }();
  std::vector<std::string> keys;
  if (!sortKeys || !sortKeys(titles, languageAndCountry(locale), &keys)) {
    // No collation at all: the code page's order, still without regard to case.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return titleLessIgnoringCase(titles[size_t(a)], titles[size_t(b)]);
    });
    return order;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
  return order;
}

}  // namespace quarvel::renaming
