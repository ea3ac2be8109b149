#include "codes/hacks_imp.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::codes {
namespace {

using test::ScriptedDialogs;

const std::string kMismatch =
    "Sorry, but the value at this location for the code ' Lives' of the ROM 'game.nes' apears to "
    "be incorrect. Please use GoodNES to make sure you have a good dump (Or this ROM is already "
    "hacked). This could of also occured from you picking two codes that edit the same address.";

class HacksImpTest : public ::testing::Test {
 protected:
  // A ROM of 16 header bytes and 64 data bytes, all 0x11 after the header.
  Bytes rom = test::nesRom(0, false, 64).substr(0, 16) + Bytes(64, '\x11');
  RomEntry e;
  std::vector<HackGameEntry> games{HackGameEntry{}, HackGameEntry{}};
  ScriptedDialogs ui;

  void SetUp() override {
    e.FileName = "game.nes";
    e.HackGame = 1;
  }
  // Ticks the given line numbers of a game made of `lines`, then applies them.
  Bytes apply(std::vector<Bytes> lines, const Bytes& nodes = "1\r\n") {
    games[1].Lines = std::move(lines);
    e.HackNodes = nodes;
    Bytes data = rom;
    HacksImp(games, e, ui, data);
    EXPECT_EQ(data.size(), rom.size());
    return data;
  }
  static unsigned at(const Bytes& d, size_t i) { return static_cast<unsigned char>(d[i]); }
};

TEST_F(HacksImpTest, CompareFormPatchesOnlyTheExpectedByte) {
  EXPECT_EQ(at(apply({"$0x $0x0010 11:AD - Lives"}), 16), 0xADu);  // first byte after the header
  EXPECT_TRUE(ui.messages().empty());

  rom[16] = '\xAD';  // already hacked
  const Bytes d = apply({"$0x $0x0010 11:AD - Lives"});
  EXPECT_EQ(d, rom);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{kMismatch});
}

TEST_F(HacksImpTest, CodesApplyInOrderEachSeeingTheEarlierResult) {
  const Bytes d = apply({"$0x $0x0010 11:22+ $0x0011 11:33 - Two", "$0x $0x0010 22:44 - Again",
                         "$0x $0x0010 22:55 - Lives"},
                        "1\r\n2\r\n3\r\n");
  EXPECT_EQ(at(d, 16), 0x44u);
  EXPECT_EQ(at(d, 17), 0x33u);
  ASSERT_EQ(ui.messages().size(), 1u);  // the third expects 22 where the second wrote 44
  EXPECT_NE(ui.messages()[0].find("' Lives'"), std::string::npos);
}

TEST_F(HacksImpTest, PlaceholdersAskForTheByteOrOneDigit) {
  const struct {
    const char* value;
    std::vector<std::optional<std::string>> answers;
    unsigned byte;
    const char* limitText;
  } cases[] = {
      {"XX", {"5"}, 0x05, "0 to 255"},
      {"xx", {"256", "255"}, 0xFF, "0 to 255"},  // 256 refused, asked again
      {"X3", {"10"}, 0xA3, "0 to 15"},
      {"3X", {"10"}, 0x3A, "0 to 15"},
      {"0X0", {"15"}, 0xF0, "0 to 15"},          // three characters, but every digit fits
      {"3?", {"", "15"}, 0x3F, "0 to 15"},       // an empty answer is asked again
      {"XX", {std::nullopt}, 0x11, "0 to 255"},  // cancelled: unchanged
  };
  for (const auto& c : cases) {
    ScriptedDialogs answers;
    for (const auto& a : c.answers) answers.queueInput(a);
    games[1].Lines = {std::string("$0x $0x0012 ") + c.value + " - Lives"};
    e.HackNodes = "1\r\n";
    Bytes d = rom;
    HacksImp(games, e, answers, d);
    EXPECT_EQ(at(d, 18), c.byte) << c.value;
    ASSERT_EQ(answers.questions().size(), c.answers.size()) << c.value;
    EXPECT_EQ(answers.questions()[0], std::string("For the game game.nes\nEnter value for:  Lives\n"
                                                  "(a number from ") +
                                          c.limitText + ")");
    std::vector<std::string> refusals;
    if (c.answers.front() == "256") refusals = {"Sorry, but the value must be between 0 and 255"};
    if (c.answers.front() == "")
      refusals = {"No amount given. Please give an amount or press cancel."};
    EXPECT_EQ(answers.messages(), refusals) << c.value;
  }
}

TEST_F(HacksImpTest, NothingTickedLeavesTheDataAsItIs) {
  EXPECT_EQ(apply({"$0x $0x0010 11:AD - Lives"}, ""), rom);
  EXPECT_EQ(apply({"$0x $0x0010 11:AD - Lives"}, "1"), rom);  // not even one CR LF
  e.HackGame = 0;
  Bytes d = rom;
  e.HackNodes = "1\r\n";
  HacksImp(games, e, ui, d);
  EXPECT_EQ(d, rom);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(HacksImpTest, AGroupHeadingContributesOnlyItsTickedChildren) {
  const Bytes d = apply({"<Group $0x $0x0010 11:AD - not a code", "$0x $0x0011 11:22 - Child",
                         "<=&&$0x0012 11:33 - codes in the heading"},
                        "1\r\n2\r\n3\r\n");
  EXPECT_EQ(at(d, 16), 0x11u);
  EXPECT_EQ(at(d, 17), 0x22u);
  EXPECT_EQ(at(d, 18), 0x33u);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(HacksImpTest, CodesThatCannotApplyAreLeftOutWithAMessage) {
  const struct {
    const char* line;
    const char* why;
  } cases[] = {
      {"$0x $0x0050 11:AD - Past",
       "its address 0050 lies past the end of the ROM, which has 80 bytes"},
      {"$0x $0xFFFFFFFFFFFFFFFFFFFF 11:AD - Huge", "lies past the end of the ROM"},
      {"$0x $0x0010 - No value", "has no space between its address and its value"},
      {"$0x $0x0010 1 - Short", "is neither an expected and a new byte nor a placeholder"},
      {"$0x $0x0010 1X3 - Wide", "its value \"1X3\" does not fit in a byte"},
      // Only the answer 0 would fit: refused before the user is asked.
      {"$0x $0x0010 X00 - Wide", "its value \"X00\" does not fit in a byte for every digit"},
      {"$0x- Dash early", "its line holds no code before a \"-\""},
      {"$0x $0x0010 11:AD", "its line holds no code before a \"-\""},
  };
  for (const auto& c : cases) {
    ui.clear();
    EXPECT_EQ(apply({c.line}), rom) << c.line;
    ASSERT_EQ(ui.messages().size(), 1u) << c.line;
    EXPECT_NE(ui.messages()[0].find(c.why), std::string::npos) << ui.messages()[0];
    EXPECT_NE(ui.messages()[0].find("of the ROM 'game.nes' could not be applied"),
              std::string::npos);
    EXPECT_TRUE(ui.questions().empty()) << c.line;
  }
  // The last byte of the ROM is still in reach.
  EXPECT_EQ(at(apply({"$0x $0x004F 11:AD - Last"}), 79), 0xADu);
}

TEST_F(HacksImpTest, TicksTheHacksFileNoLongerHoldsAreReported) {
  EXPECT_EQ(apply({"$0x $0x0010 11:AD - Lives"}, "2\r\n1\r\n"), [&] {
    Bytes r = rom;
    r[16] = '\xAD';
    return r;
  }());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(
      ui.messages()[0],
      "The ROM 'game.nes' has code 2 ticked, but its game in the hacks file has 1 lines; that "
      "code was left out.");
  ui.clear();
  e.HackGame = 5;
  Bytes d = rom;
  HacksImp(games, e, ui, d);
  EXPECT_EQ(d, rom);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{
                               "The ROM 'game.nes' has codes ticked for game 5 of the hacks file, "
                               "which holds 1 games; they were left out."});
}

TEST(HacksImpSession, PatchesTheSlotOfTheBuffer) {
  test::TempHome home;
  Session s = home.session();
  s.hackGames.resize(2);
  s.hackGames[1].Lines = {"$0x $0x0004 01:7F - More PRG"};
  s.roms[0].FileName = "a.nes";
  s.roms[0].HackGame = 1;
  s.roms[0].HackNodes = "1\r\n";
  Bytes data = test::nesRom();
  ScriptedDialogs ui;
  HacksImp(s, ui, 0, data);
  EXPECT_EQ(data[4], '\x7F');
  EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace quarvel::codes
