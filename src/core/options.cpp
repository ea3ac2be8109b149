#include "core/options.h"

#include "core/bytes.h"
#include "core/ini.h"

namespace quarvel {
namespace {

struct Member {
  const char* key;
  int OptionCache::*number;
  std::string OptionCache::*text;
};

const Member kMembers[] = {
    {"cEmu", &OptionCache::cEmu, nullptr},
    {"cFlash", &OptionCache::cFlash, nullptr},
    {"cWarn", &OptionCache::cWarn, nullptr},
    {"cMapper", &OptionCache::cMapper, nullptr},
    {"cAFol", &OptionCache::cAFol, nullptr},
    {"cErrorMSG", &OptionCache::cErrorMSG, nullptr},
    {"cDub", &OptionCache::cDub, nullptr},
    {"cPal", &OptionCache::cPal, nullptr},
    {"cGNName", &OptionCache::cGNName, nullptr},
    {"cGNCode", &OptionCache::cGNCode, nullptr},
    {"cPBad", &OptionCache::cPBad, nullptr},
    {"cPad", &OptionCache::cPad, nullptr},
    {"cNumPreFix", &OptionCache::cNumPreFix, nullptr},
    {"cAlign", &OptionCache::cAlign, nullptr},
    {"cBlankSav", &OptionCache::cBlankSav, nullptr},
    {"cPreview", &OptionCache::cPreview, nullptr},
    {"oMark", &OptionCache::oMark, nullptr},
    {"tEmu", nullptr, &OptionCache::tEmu},
    {"tArgu1", nullptr, &OptionCache::tArgu1},
    {"tFlash", nullptr, &OptionCache::tFlash},
    {"tArgu2", nullptr, &OptionCache::tArgu2},
    {"tsize", nullptr, &OptionCache::tsize},
    {"tNumSep", nullptr, &OptionCache::tNumSep},
    {"tMark", nullptr, &OptionCache::tMark},
};

const Member* find(std::string_view key) {
  for (const auto& m : kMembers)
    if (iequals(m.key, key)) return &m;
  return nullptr;
}

}  // namespace

int optionNumber(std::string_view text) {
  long long v = 0;
  return parseInt(text, v) ? static_cast<int>(v) : 0;
}

bool OptionCache::set(std::string_view key, std::string_view value) {
  const Member* m = find(key);
  if (!m) return false;
  if (m->number) {
    // oMark counts as 1 (after the title) when missing.
    if (m->number == &OptionCache::oMark && trimBlanks(value).empty())
      oMark = 1;
    else
      this->*(m->number) = optionNumber(value);
  } else {
    this->*(m->text) = std::string(value);
  }
  return true;
}

std::optional<std::string> OptionCache::get(std::string_view key) const {
  const Member* m = find(key);
  if (!m) return std::nullopt;
  if (m->number) return std::to_string(this->*(m->number));
  return this->*(m->text);
}

void OptionCache::read(const std::filesystem::path& ini, std::string_view key) {
  set(key, ReadINI(ini, "options", key));
}

const std::vector<std::string>& OptionCache::keys() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> k;
    for (const auto& m : kMembers) k.emplace_back(m.key);
    return k;
  }();
  return all;
}

}  // namespace quarvel
