// In-memory copies of the options of section "options", one member per key.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

struct OptionCache {
  // Check-box options: 0 or 1; a missing or empty value counts as 0.
  int cEmu = 0, cFlash = 0, cWarn = 0, cMapper = 0, cAFol = 0, cErrorMSG = 0, cDub = 0, cPal = 0,
      cGNName = 0, cGNCode = 0, cPBad = 0, cPad = 0, cNumPreFix = 0;
  // Build: ROM data aligned to 256 bytes; a blank .sav made beside the image.
  int cAlign = 0, cBlankSav = 0;
  // Open the preview window on the image after every successful build.
  int cPreview = 0;
  // Where the small-ROM mark goes: 0 before the title, 1 after it, 2 as the last characters.
  int oMark = 1;
  // Text options as stored; in tMark and tNumSep a space may be held as code 255.
  std::string tEmu, tArgu1, tFlash, tArgu2, tsize, tNumSep, tMark;
  // The "mappers" value of the current emulator version.
  std::string MapperList;

  // Sets the member of a settings key from its stored text (key without regard to
  // case). Returns false for a key that is not an option.
  bool set(std::string_view key, std::string_view value);
  // The member of a key as settings text, or nothing for an unknown key.
  std::optional<std::string> get(std::string_view key) const;
  // Reads one key from the settings file into its member.
  void read(const std::filesystem::path& ini, std::string_view key);

  // Every settings key of section "options" that the cache holds.
  static const std::vector<std::string>& keys();
};

// The numeric value of an option text: a whole number, else 0.
int optionNumber(std::string_view text);

// How a key of section "options" is edited and stored.
enum class OptionKind {
  Check,      // a check box: "0" or "1"
  MarkPlace,  // oMark: 0 before the title, 1 after it, 2 as the last characters
  Text,       // any text, kept as typed
  TitleText,  // single-byte text that ends up in titles; spaces stored as code 255
};

// One option, declared once: everything else (the cache, the start-up read, the
// order the Options dialog writes, its captions and check boxes, and the
// command line's "options list" and "options set") is derived from the table.
// Adding an option is a line here, a member of OptionCache and, if it needs one,
// its control in the dialog (named by the key).
struct OptionSpec {
  const char* key;
  OptionKind kind;
  int OptionCache::*number;        // Check and MarkPlace
  std::string OptionCache::*text;  // Text and TitleText
  int missing;                     // a number option's value when the key is missing or empty
  const char* caption;             // the dialog's caption for it (what it means, for texts)
  int writeRank;                   // its place in the order the dialog writes the keys
};

// Every option, in the order of OptionCache::keys().
const std::vector<OptionSpec>& optionSpecs();
// The option of a key (matched without regard to case), or nullptr.
const OptionSpec* findOption(std::string_view key);

}  // namespace quarvel
