// The "Hacks" page: the game list from neshacks.txt, the codes tree of the
// selected ROM's game, its tick rules and what they store, and a build that
// applies the ticks.
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "core/files.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// Alpha Quest is matched through the database; Zebra Land sits amid fillers so
// that the list can scroll it to the top.
std::string hacksFile() {
  std::string t =
      "A comment line\r\n"
      "// Alpha Quest (U) [!]\r\n"
      "$0x $0x0010 A9:AD - Lives\r\n"
      "<Weapons\r\n"
      "$0x $0x0020 01:02 - Sword\r\n"
      "$0x $0x0021 01:02 - Shield\r\n"
      "$0x $0x0030 00:&& - Start level\r\n"
      "&&=01 - Level 2\r\n"
      "&&=02 - Level 3\r\n"
      "&&=03 - Level 4\r\n"
      "// Beta\r\n";
  for (int i = 0; i < 20; ++i) t += "// Filler " + std::to_string(i) + " (U)\r\n";
  t += "// Zebra Land (E)\r\n$0x $0x0011 XX - Moon jump\r\n";
  for (int i = 0; i < 20; ++i) t += "// Zz " + std::to_string(i) + " (U)\r\n";
  return t;
}
constexpr int kZebra = 23;

class CodesPanelTest : public WindowTest {
 protected:
  void SetUp() override {
    writeFile(home.programDir() / "neshacks.txt", hacksFile());
    startQuietly();
  }
  // Three entries: one whose GoodNES name has a game, one whose name has none,
  // one not in the database.
  void fillThree() {
    fill({"Alpha", "Other", "Zed"});
    session->roms[0].Crc = "0A1B2C3D";
    session->roms[1].Crc = "11111111";
    session->roms[2].Crc = "99999999";
    session->bigList = BigList(
        {entry("0a1b2c3d", "Alpha Quest", "(U) [!]"), entry("11111111", "Unknown Game", "(J)")});
  }
  static BigListEntry entry(const char* crc, const char* name, const char* codes) {
    BigListEntry b;
    b.Crc = crc;
    b.GoodName = name;
    b.GoodCodes = codes;
    return b;
  }
  void select(int row) {
    get<QListWidget>("List1")->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  }
  void showHacksPage() {
    get<QTabWidget>("SSTab1")->setCurrentIndex(1);
    QTest::qWait(1);  // the list lays itself out once shown
  }
  int topGame() const { return games()->indexAt(QPoint(2, 2)).row(); }
  void clickGame(int row) {
    games()->scrollToItem(games()->item(row));
    QTest::mouseClick(games()->viewport(), Qt::LeftButton, {},
                      games()->visualItemRect(games()->item(row)).center());
  }
  QTreeWidget* tree() const { return get<QTreeWidget>("lHacks"); }
  QListWidget* games() const { return get<QListWidget>("gg1"); }
  // Shown on its page, whichever page of the tabs is in front.
  bool treeShown() const { return tree()->isVisibleTo(tree()->parentWidget()); }
  // The user's tick on node `top` (or on its child `child`).
  void tick(int top, int child, bool on) {
    QTreeWidgetItem* item = tree()->topLevelItem(top);
    if (child >= 0) item = item->child(child);
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  }
  std::vector<std::string> ticks() const {
    std::vector<std::string> out;
    for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* top = tree()->topLevelItem(i);
      auto mark = [](QTreeWidgetItem* it) { return it->checkState(0) == Qt::Checked ? "x" : "-"; };
      std::string s = mark(top);
      for (int c = 0; c < top->childCount(); ++c) s += mark(top->child(c));
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(CodesPanelTest, StartupFillsTheGameListWithTagsInOneColumn) {
  EXPECT_EQ(text("lblGameCount"), "Games: 43");
  ASSERT_EQ(games()->count(), 44);
  EXPECT_EQ(games()->item(0)->text(), QStringLiteral("No Codes"));
  EXPECT_EQ(games()->item(1)->text().toStdString(),
            "Alpha Quest" + std::string(21, ' ') + "(U) [!]" + std::string(22, ' '));
  EXPECT_EQ(games()->item(2)->text().toStdString().substr(0, 39),
            "Beta" + std::string(32, ' ') + "(?)");
  EXPECT_FALSE(treeShown());
  EXPECT_FALSE(get<QWidget>("tCodefind")->isVisibleTo(window.get()));
  EXPECT_TRUE(games()->isEnabled());
}

TEST_F(CodesPanelTest, AMatchedRomShowsItsCodesAndEveryTickIsStoredAtOnce) {
  fillThree();
  select(0);
  ASSERT_TRUE(treeShown());
  EXPECT_EQ(text("lblNoCodes"), "Codes for: Alpha Quest (U) [!]");
  EXPECT_EQ(text("lblAvilCodes"), "Avilable codes: 6");
  EXPECT_EQ(games()->currentRow(), 1);
  EXPECT_EQ(games()->toolTip(), QStringLiteral("Alpha Quest"));
  EXPECT_EQ(session->roms[0].HackGame, 1);
  ASSERT_EQ(tree()->topLevelItemCount(), 3);
  EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral("Lives"));
  EXPECT_EQ(tree()->topLevelItem(1)->text(0), QStringLiteral("<Weapons"));
  EXPECT_EQ(tree()->topLevelItem(2)->text(0), QStringLiteral("Start level"));
  EXPECT_EQ(tree()->topLevelItem(2)->child(1)->text(0), QStringLiteral("Level 3"));

  tick(2, 0, true);
  EXPECT_EQ(session->roms[0].HackNodes, "6\r\n");
  tick(2, 1, true);   // one value of a list at a time
  tick(2, -1, true);  // the list's heading is no code
  EXPECT_EQ(ticks(), (std::vector<std::string>{"-", "---", "--x-"}));
  EXPECT_EQ(session->roms[0].HackNodes, "7\r\n");
  tick(1, -1, true);  // a group heading ticks its group
  tick(0, -1, true);
  EXPECT_EQ(ticks(), (std::vector<std::string>{"x", "xxx", "--x-"}));
  EXPECT_EQ(session->roms[0].HackNodes, "1\r\n2\r\n3\r\n4\r\n7\r\n");

  select(1);
  select(0);  // rebuilt from what was stored
  EXPECT_EQ(ticks(), (std::vector<std::string>{"x", "xxx", "--x-"}));
  EXPECT_EQ(session->roms[1].HackNodes, "");
}

TEST_F(CodesPanelTest, UnmatchedRomsShowTheListAndTheUsersPickShowsTheCodes) {
  fillThree();
  select(1);
  EXPECT_FALSE(treeShown());
  EXPECT_EQ(text("lblNoCodes"), "No codes found for Unknown Game (J)");
  EXPECT_EQ(text("lblAvilCodes"), "");
  EXPECT_EQ(games()->currentRow(), 0);
  EXPECT_EQ(session->roms[1].HackGame, 0);

  select(2);  // not in the database: the list turns to the games of its first letter
  EXPECT_FALSE(treeShown());
  EXPECT_EQ(get<QLineEdit>("tCodefind")->text(), QStringLiteral("Z"));
  EXPECT_EQ(games()->indexAt(QPoint(2, 2)).row(), kZebra);

  showHacksPage();
  clickGame(kZebra);  // the user picks the game
  ASSERT_TRUE(treeShown());
  EXPECT_EQ(text("lblNoCodes"), "Codes for: Zebra Land (E)");
  tick(0, -1, true);
  EXPECT_EQ(session->roms[2].HackGame, kZebra);
  EXPECT_EQ(session->roms[2].HackNodes, "1\r\n");

  select(0);
  select(2);  // the choice is kept; the list shows it until the user picks it again
  EXPECT_FALSE(treeShown());
  EXPECT_EQ(games()->currentRow(), kZebra);
  EXPECT_EQ(session->roms[2].HackNodes, "1\r\n");
}

TEST_F(CodesPanelTest, TheSearchScrollHoldsWhenTheHacksPageFirstShows) {
  fillThree();
  select(2);  // not in the database, while the page has never been shown
  showHacksPage();
  EXPECT_EQ(topGame(), kZebra);
  select(0);
  select(2);  // with the page in front
  EXPECT_FALSE(treeShown());
  EXPECT_EQ(topGame(), kZebra);
}

TEST_F(CodesPanelTest, ArrowKeysMoveThroughTheGamesAndOnlyEnterSpaceOrAClickPicksOne) {
  fillThree();
  select(2);
  showHacksPage();
  games()->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(games(), Qt::Key_Down);
  EXPECT_EQ(games()->currentRow(), 3);
  EXPECT_FALSE(treeShown());  // the list stays in view while the user looks
  EXPECT_EQ(session->roms[2].HackGame, 0);

  const struct {
    Qt::Key key;
    int game;
  } picks[] = {{Qt::Key_Return, 3}, {Qt::Key_Enter, 4}, {Qt::Key_Space, 5}};
  for (const auto& p : picks) {
    SCOPED_TRACE(p.game);
    select(0);
    select(2);  // the tree hides again for the unmatched ROM
    ASSERT_FALSE(treeShown());
    games()->setFocus();
    const int before = session->roms[2].HackGame;
    while (games()->currentRow() < p.game) QTest::keyClick(games(), Qt::Key_Down);
    EXPECT_EQ(session->roms[2].HackGame, before);
    QTest::keyClick(games(), p.key);
    EXPECT_TRUE(treeShown());
    EXPECT_EQ(session->roms[2].HackGame, p.game);
  }
}

TEST_F(CodesPanelTest, ALongGameNameIsElidedAndShownWholeAsTheToolTip) {
  fillThree();
  session->bigList = BigList({entry(
      "11111111", "A Game Whose GoodNES Name Is Far Too Long For The Page", "(U) (PRG1) [!]")});
  select(1);
  showHacksPage();
  auto* codesFor = dynamic_cast<ui::ElidedLabel*>(get<QLabel>("lblNoCodes"));
  ASSERT_NE(codesFor, nullptr);
  const QString whole = QStringLiteral(
      "No codes found for A Game Whose GoodNES Name Is Far Too Long For The Page (U) (PRG1) [!]");
  EXPECT_EQ(codesFor->text(), whole);
  EXPECT_TRUE(codesFor->shownText().endsWith(QChar(0x2026)));
  EXPECT_LE(codesFor->fontMetrics().horizontalAdvance(codesFor->shownText()),
            codesFor->contentsRect().width());
  EXPECT_EQ(codesFor->toolTip(), whole);
  select(0);  // a text that fits needs no tool tip
  EXPECT_EQ(codesFor->shownText(), codesFor->text());
  EXPECT_EQ(codesFor->toolTip(), QString());
}

TEST_F(CodesPanelTest, ABuildAppliesTheTickedCodesAndAsksForPlaceholders) {
  window->addFiles({rom("alpha.nes", 16384)}, true);
  RomEntry& e = session->roms[0];
  const Bytes original = ReadWholeFile(e.path());
  Bytes lower = asciiLower(e.Crc.view());
  session->bigList = BigList({entry(lower.c_str(), "Zebra Land", "(E)")});
  select(0);
  ASSERT_TRUE(treeShown());
  tick(0, -1, true);

  const fs::path target = home.root() / "out.gba";
  dialogs.queueFile(target);
  dialogs.queueInput("171");
  get<QAction>("m_buildv8")->trigger();
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questions()[0],
            "For the game alpha.nes\nEnter value for:  Moon jump\n(a number from 0 to 255)");
  const Bytes image = ReadWholeFile(target);
  Bytes expected = original;
  expected[0x11] = '\xAB';
  EXPECT_EQ(image.substr(41064 + 48), expected);
  EXPECT_EQ(ReadWholeFile(e.path()), original);  // the ROM file itself is never touched
}

}  // namespace
}  // namespace quarvel::test
