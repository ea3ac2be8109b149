/*
 * Ties each option's key to the OptionCache member that holds it through one table, which setting,
 * getting and listing all go by. A row points at either a number member or a text member and
 * leaves the other null, and set() and get() choose by that. read() passes what the settings file
 * holds through set(), so stored values follow the same rules as values set directly.
 */
#include "core/options.h"

#include "core/bytes.h"
#include "core/ini.h"

namespace quarvel {
namespace {

using K = OptionKind;
using C = OptionCache;

// The options as the designed dialog has them, then those that came later.
const std::vector<OptionSpec> kOptions = {
    {"cEmu", K::Check, &C::cEmu, nullptr, 0, "Start emulator after build", 0},
    {"cFlash", K::Check, &C::cFlash, nullptr, 0, "Start flashing software after build", 6},
    {"cWarn", K::Check, &C::cWarn, nullptr, 0, "Warn if this size is exceeded", 4},
    {"cMapper", K::Check, &C::cMapper, nullptr, 0,
     "Warn if game's mapper is not in supported mapper list", 9},
    {"cAFol", K::Check, &C::cAFol, nullptr, 0,
     "Automatically set sprite following varibles if in the list", 10},
    {"cErrorMSG", K::Check, &C::cErrorMSG, nullptr, 0,
     "Disable missing file/directory error messages on start up", 11},
    {"cDub", K::Check, &C::cDub, nullptr, 0, "Prompt if you're adding a double of a ROM", 12},
    {"cPal", K::Check, &C::cPal, nullptr, 0,
     "Automaticly turn on 'use pal timing' flag for (E) ROMs", 1},
    {"cGNName", K::Check, &C::cGNName, nullptr, 0, "Give ROM it's proper GoodNES name", 13},
    {"cGNCode", K::Check, &C::cGNCode, nullptr, 0, "Give ROM it's proper GoodNES codes", 14},
    {"cPBad", K::Check, &C::cPBad, nullptr, 0, "Prompt about adding [b], [o], and unknown ROMs",
     16},
    {"cPad", K::Check, &C::cPad, nullptr, 0, "Pad ROM", 17},
    {"cNumPreFix", K::Check, &C::cNumPreFix, nullptr, 0,
     "Prefix numbers with appropriate amount of 0s", 15},
    {"cAlign", K::Check, &C::cAlign, nullptr, 0,
     "Align ROM data to 256 bytes (faster on PocketNES)", 21},
    {"cBlankSav", K::Check, &C::cBlankSav, nullptr, 0, "Make a blank .sav beside the image", 22},
    {"cPreview", K::Check, &C::cPreview, nullptr, 0, "Preview the image after building", 23},
    // Where the small-ROM mark goes; "after the title" when missing.
    {"oMark", K::MarkPlace, &C::oMark, nullptr, 1, "Mark roms smaller than 192kb", 19},
    {"tEmu", K::Text, nullptr, &C::tEmu, 0, "The emulator to start after a build", 2},
    {"tArgu1", K::Text, nullptr, &C::tArgu1, 0, "Execution Arguments:", 7},
    {"tFlash", K::Text, nullptr, &C::tFlash, 0, "The flashing program to start after a build", 5},
    {"tArgu2", K::Text, nullptr, &C::tArgu2, 0, "Execution Arguments:", 8},
    {"tsize", K::Text, nullptr, &C::tsize, 0, "Flash Cart Size", 3},
    {"tNumSep", K::TitleText, nullptr, &C::tNumSep, 0,
     "Seperator to use between numbers and rom's name", 18},
    {"tMark", K::TitleText, nullptr, &C::tMark, 0, "Character(s) you wish to use\nas a mark.", 20},
};

}  // namespace

const std::vector<OptionSpec>& optionSpecs() { return kOptions; }

// Keys match without regard to case. The result points into the table, so callers must not free
// it, and it is null for an unknown key.
const OptionSpec* findOption(std::string_view key) {
  for (const auto& o : kOptions)
    if (iequals(o.key, key)) return &o;
  return nullptr;
}

// Text that parseInt refuses counts as 0, not as the option's default; set() handles blank text
// before it gets here.
int optionNumber(std::string_view text) {
  long long v = 0;
  return parseInt(text, v) ? static_cast<int>(v) : 0;
}

// A blank number takes the row's default: blank text for "oMark" stores 1, for "cPad" 0. Text
// options are stored exactly as given, blanks included, and have no default. An unknown key
// changes nothing and returns false.
bool OptionCache::set(std::string_view key, std::string_view value) {
  const OptionSpec* o = findOption(key);
  if (!o) return false;
  if (o->number)
    this->*(o->number) = trimBlanks(value).empty() ? o->missing : optionNumber(value);
  else
    this->*(o->text) = std::string(value);
  return true;
}

// Numbers come back as decimal text, so an "oMark" set from blank text reads as "1". No value
// means the key is unknown, while an empty string is a known text option that is empty.
std::optional<std::string> OptionCache::get(std::string_view key) const {
  const OptionSpec* o = findOption(key);
  if (!o) return std::nullopt;
  if (o->number) return std::to_string(this->*(o->number));
  return this->*(o->text);
}

// A missing file or key reads as empty text, which set() turns into the default for a number and
// an empty string for a text.
void OptionCache::read(const std::filesystem::path& ini, std::string_view key) {
  set(key, ReadINI(ini, "options", key));
}

// Built from the table on the first call and kept, in table order, so the returned reference stays
// good for later calls.
const std::vector<std::string>& OptionCache::keys() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> k;
    for (const auto& o : kOptions) k.emplace_back(o.key);
    return k;
  }();
  return all;
}

}  // namespace quarvel
