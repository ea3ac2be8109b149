/*
 * Runs renaming commands on small ROM lists and compares the resulting titles, messages and record
 * count with a table. One parameterised test serves the whole table: it builds a session from the
 * row's options, loads the list and a two-entry name database, runs the row's commands one after
 * another and checks the outcome. Separate tests cover sorting, which moves whole records instead
 * of rewriting titles, and the case mapping of the title code page.
 */
#include "renaming/commands.h"

#include <gtest/gtest.h>

#include "renaming/casing.h"
#include "renaming_fixture.h"
#include "support/scripted_dialogs.h"

namespace quarvel::test {
namespace {

using renaming::Command;
using Options = std::vector<std::pair<std::string, std::string>>;

const std::string kMark = "\xFF*";  // the stored default mark: a space and an asterisk
const std::string kSep = ".\xFF";   // the stored default separator: a full stop and a space

// The checksums are in lower case while several rows give theirs in upper case, so the lookup has
// to ignore case. The second name is longer than a title: it is cut after "That Is", which leaves
// no room for its codes either.
BigList database() {
  BigListEntry zelda;
  zelda.Crc.set("0000abcd");
  zelda.GoodName = "Legend of Zelda, The";
  zelda.GoodCodes = "(U) [!]";
  BigListEntry longName;
  longName.Crc.set("1234beef");
  longName.GoodName = "A Very Long GoodNES Name That Is Cut Somewhere";
  longName.GoodCodes = "(J) [b1]";
  return BigList({zelda, longName});
}

std::vector<Rom> numbered(int n) {
  std::vector<Rom> roms;
  for (int i = 0; i < n; ++i) roms.push_back({"Game"});
  return roms;
}

std::vector<std::string> numberedTitles(int n, bool zeros) {
  std::vector<std::string> t;
  // The width is that of the highest number: for n = 10 it is 2, so the titles run from "01. Game"
  // to "10. Game". No number is wider than n, so the subtraction below cannot wrap.
  const size_t width = std::to_string(n).size();
  for (int i = 1; i <= n; ++i) {
    std::string num = std::to_string(i);
    if (zeros) num = std::string(width - num.size(), '0') + num;
    t.push_back(num + ". Game");
  }
  return t;
}

// One row of the table. The commands run in order on the same session, so one works on the result
// of the one before. Without inputs the replace dialog has no answer, which the cancelled row
// relies on; without messages the commands must stay silent.
struct Case {
  const char* name;
  std::vector<Command> run;
  Options options;
  std::vector<Rom> roms;
  std::vector<std::string> expected;       // titles, padded or cut to 32 before comparing
  std::vector<std::string> inputs = {};    // answers to the replace dialog's two boxes
  std::vector<std::string> messages = {};  // what the commands said
};

// googletest finds this overload through the parameter's type and prints the row's name in a
// failure instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Exactly 32 characters, 26 letters and 6 digits, so it fills a title and shows where a cut or an
// overwrite falls.
const std::string k32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

// Sizes include the 16-byte header: 192 KB is 196608 bytes, so 196624 is still marked and 196625
// is not. A mark set as the last characters ends at column 29: the two-character mark takes
// columns 28 and 29 and leaves the final 345 of a full title alone. A mark of 30 characters starts
// at column 1 and loses its last character. When numbers are removed, the separator decides and
// not a digit: "Mr. Do" becomes "Do", while "Super Mario Bros." stays, because no space follows
// its full stop.
const Case kCases[] = {
    {"CodesAppendedToKnownTitlesOnly",
     {Command::AddGoodNESCodes},
     {},
     {{"Zelda", 40976, "0000ABCD"}, {"Unknown", 40976, "FFFFFFFF"}},
     {"Zelda (U) [!]", "Unknown"}},
    {"CodesAppendedTwiceWhenRunTwiceAndCutAt32",
     {Command::AddGoodNESCodes, Command::AddGoodNESCodes},
     {},
     {{"The Legend of Zelda", 40976, "0000ABCD"}},
     {"The Legend of Zelda (U) [!] (U) [!]"}},
    {"CodesCutAtTheFirstBracket",
     {Command::RemoveGoodNESCodes},
     {},
     {{"Zelda II (U)"}, {"Contra [b1] (J) (PRG1)"}, {"Game [!]"}, {"(U) only"}},
     {"Zelda II ", "Contra [b1] ", "Game [!]", ""}},
    {"GoodNamesWithoutCodes",
     {Command::GiveGoodNESNames},
     {},
     {{"zelda", 40976, "0000abcd"}, {"long", 40976, "1234BEEF"}, {"other"}},
     {"Legend of Zelda, The", "A Very Long GoodNES Name That Is", "other"}},
    {"GoodNamesWithCodes",
     {Command::GiveGoodNESNamesWithCodes},
     {},
     {{"zelda", 40976, "0000ABCD"}, {"long", 40976, "1234BEEF"}, {"other"}},
     {"Legend of Zelda, The (U) [!]", "A Very Long GoodNES Name That Is", "other"}},
    {"UnderscoresThenCodes",
     {Command::UnderscoresToSpaces, Command::RemoveGoodNESCodes},
     {},
     {{"Zelda_II_(U)"}, {"__"}},
     {"Zelda II ", "  "}},
    {"MarkAfterTitleUpTo192KbAndHeader",
     {Command::MarkSmallRoms},
     {{"oMark", "1"}, {"tMark", kMark}},
     {{"Galaga", 40976}, {"Big", 262160}, {"Edge", 196624}, {"Over", 196625}},
     {"Galaga *", "Big", "Edge *", "Over"}},
    {"MarkMissingPlaceCountsAsAfter",
     {Command::MarkSmallRoms},
     {{"tMark", " *"}},
     {{"  Galaga  "}},
     {"Galaga *"}},
    {"MarkBeforeTitleKeepsItsLeadingSpace",
     {Command::MarkSmallRoms},
     {{"oMark", "0"}, {"tMark", kMark}},
     {{"  Galaga"}},
     {" *Galaga"}},
    {"MarkTwiceAddsTwoMarks",
     {Command::MarkSmallRoms, Command::MarkSmallRoms},
     {{"oMark", "1"}, {"tMark", kMark}},
     {{"Galaga"}},
     {"Galaga * *"}},
    {"MarkAfterLongTitleIsCut",
     {Command::MarkSmallRoms},
     {{"oMark", "1"}, {"tMark", kMark}},
     {{k32.substr(0, 31)}},
     {k32.substr(0, 31) + " "}},
    {"MarkAsLastCharactersEndsAt29",
     {Command::MarkSmallRoms},
     {{"oMark", "2"}, {"tMark", kMark}},
     {{"Galaga"}, {k32}, {"Big", 262160}},
     {"Galaga" + std::string(22, ' ') + "*", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0 *345", "Big"}},
    {"MarkOf30CharactersAsLastStartsAtTheFirst",
     {Command::MarkSmallRoms},
     {{"oMark", "2"}, {"tMark", "123456789012345678901234567890"}},
     {{k32}},
     {"12345678901234567890123456789345"}},
    {"MarkWithAnUnknownPlaceChangesNothing",
     {Command::MarkSmallRoms},
     {{"oMark", "3"}, {"tMark", kMark}},
     {{"Galaga"}},
     {"Galaga"}},
    {"ReplaceIsCaseSensitiveAndLeavesThePaddingAlone",
     {Command::UserReplace},
     {},
     {{"Galaga"}, {"Super Mario Bros"}, {" Lead"}},
     {"Galaga", "Super_Mario_Bros", "_Lead"},
     {" ", "_"}},
    {"ReplaceEveryOccurrenceAndCutAt32",
     {Command::UserReplace},
     {},
     {{"Galaga"}, {"aaaaaaaaaaa"}},
     {"G-a-l-a-g-a-", "-a--a--a--a--a--a--a--a--a--a--a-"},
     {"a", "-a-"}},
    {"ReplaceWithNothing",
     {Command::UserReplace},
     {},
     {{"Zelda (U) [!]"}},
     {"Zelda"},
     {" (U) [!]", ""}},
    {"ReplaceOfEmptyTextChangesNothing",
     {Command::UserReplace},
     {},
     {{"Galaga"}},
     {"Galaga"},
     {"", "x"}},
    {"ReplaceCancelledChangesNothing", {Command::UserReplace}, {}, {{"Galaga"}}, {"Galaga"}},
    {"ReplaceTakesTheScreensText",
     {Command::UserReplace},
     {},
     {{"Caf\xE9"}},
     {"Caf\xC9"},
     {"\xC3\xA9", "\xC3\x89"}},
    {"UppercaseOfTheCodePage",
     {Command::Uppercase},
     {},
     {{"Caf\xE9 z\x9A\xFF stra\xDF"
       "e (u)"}},
     {"CAF\xC9 Z\x8A\x9F STRA\xDF"
      "E (U)"}},
    {"LowercaseOfTheCodePage",
     {Command::Lowercase},
     {},
     {{"CAF\xC9 Z\x8A\x9F (U) [!]"}},
     {"caf\xE9 z\x9A\xFF (u) [!]"}},
    {"ProperCasing",
     {Command::ProperCasing},
     {},
     {{"super MARIO   bros 3"},
      {"lord of the rings"},
      {"THE LEGEND OF ZELDA"},
      {"a boy and his blob"},
      {"Zelda (U)"},
      {"  the of x"},
      {k32}},
     {"Super Mario Bros 3", "Lord of the Rings", "The Legend of Zelda", "a Boy And His Blob",
      "Zelda (u)", "the of x", "Abcdefghijklmnopqrstuvwxyz012345"}},
    {"NumbersOfNineHaveNoZeros",
     {Command::AddNumbers},
     {{"cNumPreFix", "1"}, {"tNumSep", kSep}},
     numbered(9),
     numberedTitles(9, false)},
    {"NumbersOfTenHaveTwoDigits",
     {Command::AddNumbers},
     {{"cNumPreFix", "1"}, {"tNumSep", kSep}},
     numbered(10),
     numberedTitles(10, true)},
    {"NumbersWithoutZeros",
     {Command::AddNumbers},
     {{"cNumPreFix", "0"}, {"tNumSep", kSep}},
     numbered(12),
     numberedTitles(12, false)},
    {"NumbersWithAnotherSeparatorAndTrimmedTitles",
     {Command::AddNumbers},
     {{"tNumSep", "\xFF-\xFF"}},
     {{"  Galaga  "}, {k32}},
     {"1 - Galaga", "2 - ABCDEFGHIJKLMNOPQRSTUVWXYZ01"}},
    {"NumbersTwice",
     {Command::AddNumbers, Command::AddNumbers},
     {{"tNumSep", kSep}},
     {{"Title"}},
     {"1. 1. Title"}},
    {"NumbersAddedThenRemoved",
     {Command::AddNumbers, Command::RemoveNumbers},
     {{"cNumPreFix", "1"}, {"tNumSep", kSep}},
     {{"Zelda"},
      {"Galaga"},
      {""},
      {"Super Mario Bros."},
      {"Dr Mario"},
      {"a"},
      {"b"},
      {"c"},
      {"d"},
      {"e"}},
     {"Zelda", "Galaga", "", "Super Mario Bros.", "Dr Mario", "a", "b", "c", "d", "e"}},
    {"NumbersRemovedAtTheFirstSeparatorOnly",
     {Command::RemoveNumbers},
     {{"tNumSep", kSep}},
     {{"1. Dr. Mario"}, {"Super Mario Bros."}, {"Mr. Do"}, {"No number"}},
     {"Dr. Mario", "Super Mario Bros.", "Do", "No number"}},
    {"NumbersNotRemovedWhenTheFirstTitleHasNone",
     {Command::RemoveNumbers},
     {{"tNumSep", kSep}},
     {{"Zelda"}, {"2. Galaga"}},
     {"Zelda", "2. Galaga"},
     {},
     {renaming::kNoNumbersMessage}},
    {"NumbersNotRemovedWhenTheFirstTitleOnlyEndsWithAFullStop",
     {Command::RemoveNumbers},
     {{"tNumSep", kSep}},
     {{"Super Mario Bros."}, {"2. Galaga"}},
     {"Super Mario Bros.", "2. Galaga"},
     {},
     {renaming::kNoNumbersMessage}},
    {"NumbersNotRemovedFromAnEmptyList",
     {Command::RemoveNumbers},
     {{"tNumSep", kSep}},
     {},
     {},
     {},
     {renaming::kNoNumbersMessage}},
};

class RenamingCommand : public ::testing::TestWithParam<Case> {};

TEST_P(RenamingCommand, RewritesEveryTitle) {
  const Case& c = GetParam();
  TempHome home;
  Session s = home.session(c.options);
  s.bigList = database();
  fillList(s, c.roms);
  ScriptedDialogs ui;
  // Queued before the commands run, because the replace command asks for both texts while it is
  // running.
  for (const auto& text : c.inputs) ui.queueInput(text);
  for (Command command : c.run) renaming::runCommand(command, s, ui);
  EXPECT_EQ(titles(s), fields(c.expected));
  EXPECT_EQ(ui.messages(), c.messages);
  // Renaming must not add or drop records. A record with an empty title still counts, as the third
  // one of NumbersAddedThenRemoved does.
  EXPECT_EQ(s.roms.count(), static_cast<int>(c.roms.size()));
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, RenamingCommand, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Alphabetize, MovesWholeRecordsIgnoringCaseAndKeepsEqualTitlesInOrder) {
  TempHome home;
  Session s = home.session();
  fillList(s, {{"Galaga", 40976, "AAAAAAAA"},
               {"Arkanoid", 24592},
               {"galaga", 262160, "BBBBBBBB"},
               {"bomberman"},
               {"GALAGA", 40976, "CCCCCCCC"}});
  // Marks the Arkanoid record, so the checks below can tell that the flags travel with the title
  // from slot 1 to slot 0.
  s.roms[1].Flags = 4;
  renaming::Alphabetize(s);
  EXPECT_EQ(titles(s), fields({"Arkanoid", "bomberman", "Galaga", "galaga", "GALAGA"}));
  EXPECT_EQ(s.roms[0].FileName, "rom1.nes");
  EXPECT_EQ(s.roms[0].Flags, 4);
  EXPECT_EQ(s.roms[0].Size, 24592);
  // The three spellings of Galaga came from slots 0, 2 and 4; the checksums show that they kept
  // this order in slots 2, 3 and 4.
  EXPECT_EQ(s.roms[3].Crc.str(), "BBBBBBBB");
  EXPECT_EQ(s.roms[4].Crc.str(), "CCCCCCCC");
  EXPECT_TRUE(s.roms[5].empty());
}

TEST(Alphabetize, KeepsEveryEntryOfAFullList) {
  TempHome home;
  Session s = home.session({}, 600);
  std::vector<Rom> roms;
  // With identical titles the sort has to be stable to keep the order. The file names carry the
  // original slot number, so a moved, lost or doubled record shows.
  for (int i = 0; i < 599; ++i) roms.push_back({"Same title"});
  fillList(s, roms);
  renaming::Alphabetize(s);
  ASSERT_EQ(s.roms.count(), 599);
  for (int i = 0; i < 599; ++i) EXPECT_EQ(s.roms[i].FileName, "rom" + std::to_string(i) + ".nes");
}

TEST(Alphabetize, RefusesAnOrderThatLosesEntries) {
  TempHome home;
  Session s = home.session();
  fillList(s, {{"B"}, {"A"}, {"C"}});
  // Names slot 1 twice and drops slot 0. The length is right, so comparing lengths alone would
  // accept it. The list must be unchanged after the exception, so the order has to be checked
  // before records are moved.
  const auto lossy = [](const std::vector<Bytes>&) { return std::vector<int>{1, 1, 2}; };
  EXPECT_THROW(renaming::Alphabetize(s, lossy), std::logic_error);
  EXPECT_EQ(titles(s), fields({"B", "A", "C"}));
}

TEST(Casing, EveryLetterOfTheCodePageHasItsPartner) {
  for (int v = 0; v < 256; ++v) {
    const char c = static_cast<char>(v);
    const char up = renaming::cp1252Upper(c), low = renaming::cp1252Lower(c);
    // A byte that changes must change back through the other function; a byte without a partner
    // comes back as itself.
    if (up != c) {
      EXPECT_EQ(renaming::cp1252Lower(up), c) << v;
    }
    if (low != c) {
      EXPECT_EQ(renaming::cp1252Upper(low), c) << v;
    }
  }
  // The multiplication and division signs lie 32 apart like the letter pairs around them. A plain
  // offset would swap them, and the round trip above would not notice. Sharp s and the micro sign
  // have no capital in this code page.
  EXPECT_EQ(renaming::cp1252Upper("\xF7\xD7\xDF\xB5"), "\xF7\xD7\xDF\xB5");
}

}  // namespace
}  // namespace quarvel::test
