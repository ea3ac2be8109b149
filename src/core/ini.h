// The INI settings store with the private-profile rules the program relies on:
// section and key names match without regard to case, read values are trimmed
// and cut to 749 characters, a missing file, section or key reads as empty,
// and a write replaces or adds one key, keeping everything else.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"

namespace quarvel {

// The character that stands for a space whose place matters in a stored value.
constexpr char kSpaceMark = '\xFF';
// Longest value a read returns.
constexpr size_t kIniValueMax = 749;

// One value to write: its section, its key and the value.
struct IniValue {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

// One INI file in memory, lines kept as they were so a rewrite changes only
// the key written.
class IniDocument {
 public:
  IniDocument() = default;
  explicit IniDocument(std::string_view text) { parse(text); }

  void parse(std::string_view text);
  std::string serialize() const;

  // The trimmed value, or empty text; not cut (ReadINI cuts).
  std::string get(std::string_view section, std::string_view key) const;
  bool has(std::string_view section, std::string_view key) const;
  // Replaces the first matching key's value, or adds the key (and the section).
  void set(std::string_view section, std::string_view key, std::string_view value);
  // set() for each value in turn, with the same result, looking through each
  // section named once rather than the whole file for every value.
  void setAll(const std::vector<IniValue>& values);
  // Calls f(section, key, value) for exactly the values get() finds: the keys of
  // the first section of each name, the first key of each name there, as spelled
  // in the file, values trimmed. Lets a caller index a large file once.
  void forEachValue(
      const std::function<void(std::string_view, std::string_view, std::string_view)>& f) const;
  // Calls f(section) for the first section of each name, as spelled in the file,
  // keys or not.
  void forEachSection(const std::function<void(std::string_view)>& f) const;

 private:
  struct Line {
    std::string text;
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;  // section name or key name, as written
    size_t valueAt = 0;
  };
  // Index of the section header line, or -1; the sections of equal names count as the first.
  long findSection(std::string_view section) const;
  long findKey(long sectionLine, std::string_view key) const;
  std::vector<Line> lines_;
};

// Reads one value: empty text for a missing file, section or key; surrounding
// blanks removed; at most 749 characters.
std::string ReadINI(const std::filesystem::path& file, std::string_view section,
                    std::string_view key);

// Writes one value, creating the key, section, file and folder as needed. The
// file is replaced through a temporary file. Failure is silent, as users of the
// settings expect; WriteINIChecked reports it instead.
void WriteINI(const std::filesystem::path& file, std::string_view section, std::string_view key,
              std::string_view value);
void WriteINIChecked(const std::filesystem::path& file, std::string_view section,
                     std::string_view key, std::string_view value);

// Spaces to code 255 and back, for values whose spaces matter.
std::string encodeSpaces(std::string_view s);
std::string decodeSpaces(std::string_view s);

}  // namespace quarvel
