/*
 * Carries out the renaming commands on the session's ROM list. runCommand picks the function for a
 * Command; most of them rewrite titles slot by slot through eachEntry, while Alphabetize moves
 * whole records. Titles are read with their space padding, so code that appends to a title or
 * searches it has to take the padding into account.
 */
#include "renaming/commands.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "core/codepage.h"
#include "core/ini.h"
#include "renaming/casing.h"
#include "renaming/collation.h"

namespace quarvel::renaming {
namespace {

// Calls f(entry) for every entry of the list, in slot order.
template <typename F>
void eachEntry(Session& s, F f) {
  // The count is read once, so f must not add or remove entries.
  const int n = s.roms.count();
  for (int i = 0; i < n; ++i) f(s.roms[i]);
}

// The database record of an entry, or nothing when its CRC is not known.
std::optional<BigListEntry> known(const Session& s, const RomEntry& e) {
  const int i = s.bigList.FindInBigList(e.Crc.view());
  if (i < 0) return std::nullopt;
  return s.bigList[static_cast<size_t>(i)];
}

std::string_view withoutPadding(std::string_view title) {
  while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
  // The result still points into the caller's text and must not outlive it.
  return title;
}

bool allDigits(std::string_view s) {
  // An empty text is not a number, so a title holding just "." is not taken for a numbered one
  // when the separator is ". ".
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where the numbering separator of a title begins, or npos. An occurrence
// that only exists thanks to the padding ("Super Mario Bros." padded holds
// ". ") is no number, unless a number stands before it (a numbered empty title).
size_t numberSeparator(std::string_view title, std::string_view sep) {
  // With the separator ". ", "Super Mario Bros." matches at 16, and 16 + 2 exceeds its 17 unpadded
  // characters, so it is refused. A padded "7." matches at 1 and also runs into the padding, but
  // the "7" before it makes it count.
  const size_t p = title.find(sep);
  if (p == std::string_view::npos) return p;
  if (p + sep.size() > withoutPadding(title).size() && !allDigits(title.substr(0, p)))
    return std::string_view::npos;
  return p;
}

size_t digitCount(int n) { return std::to_string(n).size(); }

}  // namespace

std::vector<int> sortTitlesIgnoringCase(const std::vector<Bytes>& titles) {
  // The locale is read from the environment on each call.
  return sortTitlesInLocale(titles, collationLocale());
}

void AddGoodNESCodes(Session& s) {
  eachEntry(s, [&](RomEntry& e) {
    // Trimmed first, so the codes follow the name and not its padding. An entry the database does
    // not know keeps its title.
    if (const auto b = known(s, e)) e.Title = e.Title.trimmed() + " " + b->GoodCodes;
  });
}

void RemoveGoodNESCodes(Session& s) {
  eachEntry(s, [](RomEntry& e) {
    const std::string_view t = e.Title.view();
    const size_t p = t.find('(');
    // Everything from the first parenthesis on goes, so "Zelda (U) [!]" becomes "Zelda ". The kept
    // part is copied into a string because t is a view of the title being assigned.
    if (p != std::string_view::npos) e.Title = std::string(t.substr(0, p));
  });
}

void GiveGoodNESNames(Session& s) {
  eachEntry(s, [&](RomEntry& e) {
    if (const auto b = known(s, e)) e.Title = b->GoodName;
  });
}

void GiveGoodNESNamesWithCodes(Session& s) {
  eachEntry(s, [&](RomEntry& e) {
    if (const auto b = known(s, e)) e.Title = b->GoodName + " " + b->GoodCodes;
  });
}

void UnderscoresToSpaces(Session& s) {
  eachEntry(s, [](RomEntry& e) {
    std::string t = e.Title.str();
    std::replace(t.begin(), t.end(), '_', ' ');
    e.Title = t;
  });
}

void MarkSmallRoms(Session& s) {
  const std::string mark = decodeSpaces(s.options.tMark);
  const int where = s.options.oMark;
  if (where < 0 || where > 2) return;  // a hand-edited value names no place
  eachEntry(s, [&](RomEntry& e) {
    // A ROM of exactly kSmallRomLimit is still marked.
    if (e.Size > kSmallRomLimit) return;
    if (where == 0) {
      e.Title = mark + e.Title.trimmed();
    } else if (where == 1) {
      e.Title = e.Title.trimmed() + mark;
    } else {
      // The mark ends at character 29; one too long to start there starts at
      // character 1 with as much of it as fits.
      std::string t = e.Title.str();
      // A mark of two characters overwrites offsets 27 and 28, whatever the title held there; one
      // of 40 is cut to 29 and starts at offset 0. The title text must reach offset 29 - len, or
      // replace throws std::out_of_range.
      const size_t len = std::min<size_t>(mark.size(), 29);
      t.replace(29 - len, len, mark.substr(0, len));
      e.Title = t;
    }
  });
}

void Alphabetize(Session& s, const TitleSorter& sorter) {
  const int n = s.roms.count();
  std::vector<Bytes> titles;
  titles.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) titles.push_back(s.roms[i].Title.str());
  // order[i] is the old slot of the record that goes to slot i: {2, 0, 1} puts the third entry
  // first.
  const std::vector<int> order = sorter(titles);
  // Every entry must be kept: a broken order would lose or double records.
  std::vector<bool> seen(static_cast<size_t>(n), false);
  // The right length, with every slot in range and none twice, proves that order is a permutation.
  // This is checked before the list is touched, so a bad sorter leaves it unchanged.
  if (order.size() != static_cast<size_t>(n))
    throw std::logic_error("Alphabetize: the sorted list does not hold every entry");
  for (int slot : order) {
    if (slot < 0 || slot >= n || seen[static_cast<size_t>(slot)])
      throw std::logic_error("Alphabetize: the sorted list does not hold every entry");
    seen[static_cast<size_t>(slot)] = true;
  }
  std::vector<RomEntry> records;
  records.reserve(static_cast<size_t>(n));
  // Copied out in full first, since writing straight into the list would overwrite records still
  // to be read.
  for (int slot : order) records.push_back(s.roms[slot]);
  for (int i = 0; i < n; ++i) s.roms[i] = std::move(records[static_cast<size_t>(i)]);
}

void ReplaceInTitles(Session& s, std::string_view find, std::string_view replacement) {
  // An empty text is found at every position without moving from forward, so the loop below would
  // never end.
  if (find.empty()) return;
  eachEntry(s, [&](RomEntry& e) {
    // Without the padding, replacing a space changes only the spaces inside the title.
    const std::string_view t = withoutPadding(e.Title.view());
    std::string out;
    size_t from = 0;
    for (size_t p = t.find(find); p != std::string_view::npos; p = t.find(find, from)) {
      out += t.substr(from, p - from);
      out += replacement;
      // The search goes on behind the match in the old text, so a replacement that contains the
      // find text is not replaced again. Replacing "aa" by "b" in "aaa" gives "ba".
      from = p + find.size();
    }
    out += t.substr(from);
    e.Title = out;
  });
}

void MakeUppercase(Session& s) {
  eachEntry(s, [](RomEntry& e) { e.Title = cp1252Upper(e.Title.view()); });
}

void MakeLowercase(Session& s) {
  eachEntry(s, [](RomEntry& e) { e.Title = cp1252Lower(e.Title.view()); });
}

void ProperCasing(Session& s) {
  eachEntry(s, [](RomEntry& e) { e.Title = properCase(e.Title.view()); });
}

void AddNumbers(Session& s) {
  const int n = s.roms.count();
  const std::string sep = decodeSpaces(s.options.tNumSep);
  // The width comes from the last number: with 120 entries it is 3, so the seventh gets "007" when
  // cNumPreFix is set and "7" otherwise.
  const size_t width = digitCount(n);
  for (int i = 0; i < n; ++i) {
    const std::string number = std::to_string(i + 1);
    const std::string prefix = s.options.cNumPreFix != 0 && width > number.size()
                                   ? std::string(width - number.size(), '0')
                                   : std::string();
    RomEntry& e = s.roms[i];
    e.Title = prefix + number + sep + e.Title.trimmed();
  }
}

bool RemoveNumbers(Session& s, UserDialogs& ui) {
  const std::string sep = decodeSpaces(s.options.tNumSep);
  // The first entry alone decides whether the list counts as numbered; if it does not, no title is
  // changed.
  if (s.roms.count() == 0 ||
      numberSeparator(s.roms[0].Title.view(), sep) == std::string_view::npos) {
    ui.message(kNoNumbersMessage);
    return false;
  }
  eachEntry(s, [&](RomEntry& e) {
    const std::string_view t = e.Title.view();
    const size_t p = numberSeparator(t, sep);
    // Just the first separator and what precedes it are cut, so "12. Dr. Mario" becomes "Dr.
    // Mario". Entries without a number separator stay as they are.
    if (p != std::string_view::npos) e.Title = std::string(t.substr(p + sep.size()));
  });
  return true;
}

const std::vector<CommandInfo>& commands() {
  static const std::vector<CommandInfo> table = {
      {Command::AddGoodNESCodes, "add-codes", "m_addgoodnes"},
      {Command::RemoveGoodNESCodes, "remove-codes", "m_remgood"},
      {Command::GiveGoodNESNames, "goodnes-names", "m_givegoodname"},
      {Command::GiveGoodNESNamesWithCodes, "goodnes-names-codes", "m_goodnesnamecodes"},
      {Command::UnderscoresToSpaces, "underscores", "m_replaceunderscores"},
      {Command::MarkSmallRoms, "mark-small", "m_marksmall"},
      {Command::Alphabetize, "alphabetize", "m_alphabatize"},
      {Command::UserReplace, "replace", "m_replace"},
      {Command::Uppercase, "uppercase", "m_uppercase"},
      {Command::Lowercase, "lowercase", "m_lowercase"},
      {Command::ProperCasing, "propercase", "m_fixcasing"},
      {Command::AddNumbers, "add-numbers", "m_addnumbers"},
      {Command::RemoveNumbers, "remove-numbers", "m_removenumbers"},
  };
  return table;
}

std::optional<Command> commandByCliName(std::string_view name) {
  // The name must match exactly, including its case.
  for (const CommandInfo& c : commands())
    if (name == c.cliName) return c.command;
  return std::nullopt;
}

// Returns false when the command was not carried out: the replace dialog gave no texts, or
// RemoveNumbers found no numbering. True does not mean that a title changed.
bool runCommand(Command c, Session& s, UserDialogs& ui, const TitleSorter& sorter) {
  switch (c) {
    case Command::AddGoodNESCodes:
      AddGoodNESCodes(s);
      return true;
    case Command::RemoveGoodNESCodes:
      RemoveGoodNESCodes(s);
      return true;
    case Command::GiveGoodNESNames:
      GiveGoodNESNames(s);
      return true;
    case Command::GiveGoodNESNamesWithCodes:
      GiveGoodNESNamesWithCodes(s);
      return true;
    case Command::UnderscoresToSpaces:
      UnderscoresToSpaces(s);
      return true;
    case Command::MarkSmallRoms:
      MarkSmallRoms(s);
      return true;
    case Command::Alphabetize:
      Alphabetize(s, sorter);
      return true;
    case Command::UserReplace: {
      const auto texts = ui.replaceTexts();
      if (!texts) return false;
      // Titles are Windows-1252 bytes, so the UTF-8 texts are converted before the bytewise
      // search; otherwise accented letters would not match.
      ReplaceInTitles(s, utf8ToCp1252(texts->find), utf8ToCp1252(texts->replacement));
      return true;
    }
    case Command::Uppercase:
      MakeUppercase(s);
      return true;
    case Command::Lowercase:
      MakeLowercase(s);
      return true;
    case Command::ProperCasing:
      ProperCasing(s);
      return true;
    case Command::AddNumbers:
      AddNumbers(s);
      return true;
    case Command::RemoveNumbers:
      return RemoveNumbers(s, ui);
  }
  // Reached only by a value that no case above handles.
  return false;
}

}  // namespace quarvel::renaming
