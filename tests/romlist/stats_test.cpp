/*
 * Checks how figures are rounded to text, and how the listed ROMs are totalled and compared with
 * the flash cart. The fixture writes three ROM files to a temporary home and enters them in a
 * session; calcstats then measures them under different cart settings while scripted dialogs
 * record its warnings. Sizes are remembered within a batch, so a test that changes a file after
 * measuring must open a new batch to see it.
 */
#include "romlist/stats.h"

#include <gtest/gtest.h>

#include "romlist/intake.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::romlist {
namespace {
namespace fs = std::filesystem;

TEST(FormatRounded2, HalvesToEvenWithoutTrailingZeros) {
  // 0.125, 0.375 and 2.625 are exact in binary, so they are true halves: 0.12 and 2.62 go down to
  // the even digit, 0.38 goes up to it.
  const struct {
    double v;
    const char* text;
  } cases[] = {{6.0, "6"},      {0.75, "0.75"},     {3.5, "3.5"},     {0.125, "0.12"},
               {0.375, "0.38"}, {2.625, "2.62"},    {0.3126, "0.31"}, {0.0, "0"},
               {-0.001, "0"},   {1234.5, "1234.5"}, {0.999, "1"}};
  for (const auto& c : cases) EXPECT_EQ(formatRounded2(c.v), c.text) << c.v;
}

class CalcStats : public ::testing::Test {
 protected:
  Session threeRoms(std::vector<std::pair<std::string, std::string>> options) {
    Session s = home.session(std::move(options));
    for (int i = 0; i < 3; ++i) {
      const fs::path p = home.root() / ("r" + std::to_string(i) + ".nes");
      test::writeFile(p, test::nesRom(0, false, 262144, static_cast<uint32_t>(i)));
      splitPath(p, s.roms[i].FileDir, s.roms[i].FileName);
    }
    return s;
  }
  test::TempHome home;
  test::ScriptedDialogs ui;
};

TEST_F(CalcStats, ThreeQuarterMegabyteRomsOverAFourMegabitCart) {
  Session s = threeRoms({{"cWarn", "1"}, {"tsize", "4"}});
  const Totals t = calcstats(s, ui, {}, false);
  EXPECT_EQ(t.roms, 3);
  EXPECT_EQ(t.bytes, 786624);
  EXPECT_EQ(t.megabitsText(), "6mBit");
  EXPECT_EQ(t.megabytesText(), "0.75mByte");
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"You have gone over your flash cart's size."});
  ASSERT_TRUE(t.cartRatio);
  // Each ROM counts 262160 bytes plus 48, in all 786624. That is 6.0015 megabits, but the ratio is
  // exactly 1.5, so it is taken from the rounded figure: 6 / 4.
  EXPECT_DOUBLE_EQ(*t.cartRatio, 1.5);
  const CartBar bar = cartBar(*t.cartRatio, 200);
  EXPECT_EQ(bar.red, 255);
  EXPECT_GT(bar.width, 200);
}

TEST_F(CalcStats, CountsTheEmulatorImageAndSplashAndSkipsVanishedFiles) {
  Session s = threeRoms({});
  fs::remove(home.root() / "r1.nes");
  const fs::path image = home.root() / "pocketnes.gba";
  test::writeFile(image, Bytes(1000, 'g'));
  const Totals t = calcstats(s, ui, image, true);
  EXPECT_EQ(t.roms, 3);
  // The missing r1 adds no bytes, not even its 48, yet it still counts as a ROM.
  EXPECT_EQ(t.bytes, 2 * (262160 + 48) + 1000 + 76800);
  EXPECT_FALSE(t.cartRatio);
  EXPECT_TRUE(ui.messages().empty());
}

// The totals are taken after every file of a batch: each file is measured once
// per batch, and a new batch measures again.
TEST_F(CalcStats, MeasuresEachFileOncePerBatch) {
  Session s = threeRoms({});
  const long long three = 3 * (262160 + 48);
  EXPECT_EQ(calcstats(s, ui, {}, false).bytes, three);
  test::writeFile(home.root() / "r1.nes", "shorter now");
  EXPECT_EQ(calcstats(s, ui, {}, false).bytes, three);
  AddBatch next(s, ui);
  EXPECT_EQ(calcstats(s, ui, {}, false).bytes, 2 * (262160 + 48) + 11 + 48);
}

TEST_F(CalcStats, CartSizeThatIsNoPositiveWholeNumberMeansNoCart) {
  for (const char* tsize : {"", "0", "-4", "abc", "4.5", "4mbit"}) {
    SCOPED_TRACE(tsize);
    ui.clear();
    Session s = threeRoms({{"cWarn", "1"}, {"tsize", tsize}});
    const Totals t = calcstats(s, ui, {}, false);
    EXPECT_FALSE(t.cartRatio);
    EXPECT_TRUE(ui.messages().empty());
  }
  Session s = threeRoms({{"cWarn", "0"}, {"tsize", "8"}});
  const Totals t = calcstats(s, ui, {}, false);
  // 6 megabits of 8 give 0.75, also with the warning off. 0.75 of 255 is 191.25, hence red 191.
  EXPECT_DOUBLE_EQ(t.cartRatio.value_or(0), 0.75);
  EXPECT_EQ(cartBar(0.75, 200).red, 191);
  EXPECT_EQ(cartBar(0.75, 200).width, 150);
}

}  // namespace
}  // namespace quarvel::romlist
