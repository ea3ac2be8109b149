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
  int cEmu = 0;        // start the emulator after a build
  int cFlash = 0;      // start the flashing program after a build
  int cWarn = 0;       // warn when the compilation is larger than the cart (tsize)
  int cMapper = 0;     // warn when a ROM's mapper is not in the emulator's mapper list
  int cAFol = 0;       // set the follow values of ROMs the database knows
  int cErrorMSG = 0;   // no messages about missing files or folders at start-up
  int cDub = 0;        // ask before adding a ROM that is listed already
  int cPal = 0;        // tick PAL timing for (E) ROMs
  int cGNName = 0;     // title a ROM with its GoodNES name
  int cGNCode = 0;     // add the GoodNES codes ([!], [b1] ...) to the title
  int cPBad = 0;       // ask before adding bad, overdumped or unknown ROMs
  int cPad = 0;        // pad the image with FF to a whole BankSize
  int cNumPreFix = 0;  // numbering renames with leading zeros
  int cAlign = 0;      // ROM data aligned to 256 bytes
  int cBlankSav = 0;   // a blank .sav made beside the image
  int cPreview = 0;    // open the preview window on the image after every build
  // Where the small-ROM mark goes: 0 before the title, 1 after it, 2 as the last characters.
  int oMark = 1;
  // Text options as stored; in tMark and tNumSep a space may be held as code 255.
  std::string tEmu;     // the emulator program
  std::string tArgu1;   // its arguments ("$f" the image, "$d" its folder)
  std::string tFlash;   // the flashing program
  std::string tArgu2;   // its arguments
  std::string tsize;    // the flash cart's size in megabits
  std::string tNumSep;  // what numbering puts between the number and the title
  std::string tMark;    // the mark of ROMs smaller than 192 KiB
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
