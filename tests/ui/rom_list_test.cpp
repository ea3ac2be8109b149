// The ROM list and its panel: selecting, editing titles, flags and the follow
// value, moving and deleting rows, keys and the pop-up menu.
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "core/codepage.h"
#include "main_window_names.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {

// Plays a user at the ROM list: selects rows, types in the panel, clicks boxes and buttons,
// presses keys, and compares the session's entries with what the window shows. Selecting a row
// fills the panel from its entry, and edits in the panel go back to the entry of the current row,
// so nearly all tests call select() after fill(), which leaves no row current. Tests that write an
// entry directly do so before selecting it, since the panel is filled at that moment. Deleting and
// moving work on whole records, and the list has to follow them.
class RomListTest : public WindowTest {
 protected:
  void SetUp() override { startQuietly(); }
  QListWidget* list() const { return get<QListWidget>("List1"); }
  // Drops any earlier selection, so exactly one row is both current and selected.
  void select(int row) { list()->setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }
  QCheckBox* box(const char* name) const { return get<QCheckBox>(name); }
  const RomEntry& entry(int i) const { return session->roms[i]; }
};

TEST_F(RomListTest, SelectingARowFillsThePanel) {
  fill({"Alpha", "Beta"});
  RomEntry& e = session->roms[1];
  // 384 * 1024 + 16: the 16 bytes of the iNES header do not show in the size. 384 kilobytes are
  // 3072 kilobits, shown as 3mB.
  e.Size = 393232;
  e.Flags = flags::PalTiming | flags::FollowAddress;
  e.Follow = 1234;
  e.Mapper = 65;
  e.SRAM = kTrue;
  e.Crc = "0A1B2C3D";
  select(1);
  EXPECT_EQ(get<QLineEdit>("Text1")->text(), QStringLiteral("Beta"));
  EXPECT_EQ(text("rsize"), "384kb");
  EXPECT_EQ(text("rbitsize"), "3mB");
  EXPECT_EQ(text("lblmap"), "65");
  EXPECT_EQ(text("lblMapName"), "Irem H3001");
  EXPECT_EQ(text("lblsram"), "True");
  EXPECT_EQ(text("lblcrc32"), "0A1B2C3D");
  EXPECT_EQ(get<QLabel>("lblfname")->toolTip().toStdString(), entry(1).path().string());
  EXPECT_EQ(text("lblrinfo"), "Not in the BigList- Probly a BAD DUMP");
  EXPECT_EQ(get<QLineEdit>("tFol")->text(), QStringLiteral("1234"));
  EXPECT_FALSE(box("cflag0")->isChecked());
  EXPECT_FALSE(box("cflag1")->isChecked());
  EXPECT_TRUE(box("cflag2")->isChecked());
  EXPECT_FALSE(box("cflag5")->isChecked());
  EXPECT_TRUE(box("cflag5b")->isChecked());
  // Filling the panel wrote nothing back.
  EXPECT_EQ(entry(1).Flags, 36);
  EXPECT_EQ(entry(1).Title.str(), row32("Beta"));

  // The boxes set for row 1 must be cleared again for an entry without flags, where following the
  // sprite is the default.
  select(0);
  EXPECT_TRUE(box("cflag5")->isChecked());
  EXPECT_FALSE(box("cflag5b")->isChecked());
  EXPECT_FALSE(box("cflag2")->isChecked());
}

TEST_F(RomListTest, TitleIsStoredAtOnceAndTheRowRedrawnOnEnter) {
  fill({"Old", "Other"});
  select(0);
  auto* title = get<QLineEdit>("Text1");
  title->selectAll();
  QTest::keyClicks(title, QStringLiteral("Caf"));
  // é is sent with its text, as keyClicks is meant for plain ASCII. It is stored as the single
  // byte E9 of code page 1252, and the list shows it converted to UTF-8.
  QTest::sendKeyEvent(QTest::Click, title, Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
  EXPECT_EQ(entry(0).Title.str(), row32("Caf\xE9"));
  EXPECT_EQ(listRows()[0], row32("Old"));
  QTest::keyClick(title, Qt::Key_Return);
  EXPECT_EQ(listRows()[0], cp1252ToUtf8(row32("Caf\xE9")));
  EXPECT_EQ(list()->currentRow(), 0);
}

TEST_F(RomListTest, PanelEditorsChangeNothingWithoutACurrentRow) {
  fill({"Only"});
  ASSERT_EQ(list()->currentRow(), -1);
  // A copy of the whole entry, so that a change to any compared field is noticed and not only one
  // to the title or flags.
  const RomEntry before = entry(0);
  QTest::keyClicks(get<QLineEdit>("Text1"), QStringLiteral("x"));
  QTest::keyClicks(get<QLineEdit>("tFol"), QStringLiteral("7"));
  box("cflag0")->click();
  box("cflag5b")->click();
  get<QPushButton>(kUp)->click();
  get<QPushButton>(kDown)->click();
  get<QPushButton>(kDel)->click();
  EXPECT_EQ(entry(0), before);
  EXPECT_EQ(session->roms.count(), 1);
}

TEST_F(RomListTest, FlagBoxesRewriteTheFlagsWord) {
  fill({"Game"});
  // cflag0, cflag1 and cflag2 stand for 1, 2 and 4, and cflag5b for 32; cflag5 is the absence of
  // 32. PAL with address following is thus 4 + 32 = 36. cflag5 and cflag5b act as a pair of which
  // one is always ticked. The word is built anew from the boxes, so a bit without a box, such as
  // Special64, is lost at the first click.
  const struct {
    const char* what;
    int32_t before;
    std::vector<const char*> clicks;
    int32_t after;
    bool sprite, address;
  } cases[] = {
      {"address following", 0, {"cflag5b"}, 32, false, true},
      {"ticked sprite box stays ticked", 0, {"cflag5"}, 0, true, false},
      {"ticked address box stays ticked", 32, {"cflag5b"}, 32, false, true},
      {"back to sprite following", 32, {"cflag5"}, 0, true, false},
      {"PAL and address", 0, {"cflag2", "cflag5b"}, 36, false, true},
      {"all three hacks", 0, {"cflag0", "cflag1", "cflag2"}, 7, true, false},
      {"special entry loses its bit", flags::Special64, {"cflag0"}, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    session->roms[0].Flags = c.before;
    // Row 0 is still current from the case before, and selecting it again would change nothing.
    // Leaving it first makes select(0) fill the panel from the new flags.
    list()->setCurrentRow(-1);
    select(0);
    for (const char* name : c.clicks) box(name)->click();
    EXPECT_EQ(entry(0).Flags, c.after);
    EXPECT_EQ(box("cflag5")->isChecked(), c.sprite);
    EXPECT_EQ(box("cflag5b")->isChecked(), c.address);
  }
}

TEST_F(RomListTest, FollowBoxTakesDigitsOnly) {
  fill({"Game"});
  select(0);
  auto* follow = get<QLineEdit>("tFol");
  // Other characters are skipped one by one and do not end the number. The box holds five digits,
  // so the 6 and 7 of "1234567" are not taken.
  const struct {
    const char* typed;
    const char* shown;
    int32_t stored;
  } cases[] = {{"12a3", "123", 123}, {"x9-8", "98", 98}, {"1234567", "12345", 12345}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    follow->clear();
    QTest::keyClicks(follow, QString::fromLatin1(c.typed));
    EXPECT_EQ(follow->text().toStdString(), c.shown);
    EXPECT_EQ(entry(0).Follow, c.stored);
  }
  // A pasted text keeps its digits.
  follow->clear();
  follow->insert(QStringLiteral("sprite 4, then 2"));
  EXPECT_EQ(follow->text(), QStringLiteral("42"));
  EXPECT_EQ(entry(0).Follow, 42);
  // An emptied box leaves the value as it was.
  follow->clear();
  EXPECT_EQ(entry(0).Follow, 42);
}

TEST_F(RomListTest, UpAndDownMoveTheCurrentRowAndKeepItSelected) {
  fill({"A", "B", "C"});
  // The cases run on from one another without a new fill: the third gives B, A, C and the fourth
  // turns it back to A, B, C. A change in their order changes the expected results.
  const struct {
    int row;
    const char* command;
    std::vector<std::string> order;
    int current;
  } cases[] = {
      {0, kUp, {"A", "B", "C"}, 0},    // the first row cannot go up
      {2, kDown, {"A", "B", "C"}, 2},  // the last row cannot go down
      {1, kUp, {"B", "A", "C"}, 0},           {0, kDown, {"A", "B", "C"}, 1},
      {1, "m_move_down", {"A", "C", "B"}, 2}, {2, "m_move_up", {"A", "B", "C"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + std::string(" on row ") + std::to_string(c.row));
    select(c.row);
    // Menu actions have names that begin with "m"; the other names are buttons.
    if (c.command[0] == 'm')
      get<QAction>(c.command)->trigger();
    else
      get<QPushButton>(c.command)->click();
    EXPECT_EQ(storedTitles(), c.order);
    EXPECT_EQ(list()->currentRow(), c.current);
    EXPECT_EQ(get<QLineEdit>("Text1")->text().toStdString(), c.order[size_t(c.current)]);
  }
}

TEST_F(RomListTest, DeletingSelectedRowsKeepsTheOthersInOrderAndClearsTheFreedSlots) {
  fill({"R0", "R1", "R2", "R3", "R4"});
  // One marked row is deleted and one is kept. R4 must bring its mark along to slot 2, and slots 3
  // and 4 must not keep the old ones.
  session->roms[3].FromZip = kTrue;
  session->roms[4].FromZip = kTrue;
  select(1);
  // Adds row 3 to the selection while row 1 stays current, so the deleted rows are not neighbours.
  list()->item(3)->setSelected(true);
  get<QPushButton>(kDel)->click();
  EXPECT_EQ(storedTitles(), (std::vector<std::string>{"R0", "R2", "R4"}));
  EXPECT_EQ(listRows(), (std::vector<std::string>{row32("R0"), row32("R2"), row32("R4")}));
  EXPECT_EQ(entry(2).FromZip, kTrue);  // R4 moved up with its record
  for (int slot : {3, 4}) {
    EXPECT_TRUE(entry(slot).empty());
    EXPECT_EQ(entry(slot).FromZip, 0);
    EXPECT_EQ(entry(slot).Title.str(), std::string(32, ' '));
  }
  EXPECT_EQ(text("Label2"), "ROMs: 3");
  EXPECT_EQ(text("lnum"), "3");
  // The remembered row 1 is selected again and shows the entry now there.
  EXPECT_EQ(list()->currentRow(), 1);
  EXPECT_EQ(get<QLineEdit>("Text1")->text(), QStringLiteral("R2"));

  // Deleting the current last row leaves nothing current.
  select(2);
  // Row 2 was the last of three; with two rows left there is no row 2 to select again.
  get<QAction>("m_delete")->trigger();
  EXPECT_EQ(storedTitles(), (std::vector<std::string>{"R0", "R2"}));
  EXPECT_EQ(list()->currentRow(), -1);
  EXPECT_TRUE(list()->selectedItems().isEmpty());
}

TEST_F(RomListTest, KeysOnTheList) {
  fill({"A", "B", "C"});
  const struct {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    std::vector<std::string> order;
    int selected;
  } cases[] = {
      {"Ctrl+1 moves up", Qt::Key_1, Qt::ControlModifier, {"B", "A", "C"}, 1},
      {"Ctrl+2 moves down", Qt::Key_2, Qt::ControlModifier, {"A", "C", "B"}, 1},
      {"Ctrl+Shift+1 does nothing",
       Qt::Key_1,
       Qt::ControlModifier | Qt::ShiftModifier,
       {"A", "B", "C"},
       1},
      {"Shift+A selects all", Qt::Key_A, Qt::ShiftModifier, {"A", "B", "C"}, 3},
      {"Alt+A selects all", Qt::Key_A, Qt::AltModifier, {"A", "B", "C"}, 3},
      {"plain A does not", Qt::Key_A, Qt::NoModifier, {"A", "B", "C"}, 1},
      {"Delete deletes", Qt::Key_Delete, Qt::NoModifier, {"A", "C"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier cases move or delete rows, so the table is filled afresh each time.
    session->roms.reset();
    fill({"A", "B", "C"});
    select(1);
    // Only the release is sent, so the commands must act on key release. Modifiers have to match
    // exactly: Ctrl+1 moves the row, Ctrl+Shift+1 does not.
    QTest::keyRelease(list(), Qt::Key(c.key), c.mods);
    EXPECT_EQ(storedTitles(), c.order);
    EXPECT_EQ(list()->selectedItems().size(), c.selected);
  }
}

TEST_F(RomListTest, RightClickOpensTheListMenuOnlyWithACurrentRow) {
  fill({"A", "B"});
  auto* menu = get<QMenu>("m_list1");
  const QPoint onRow1 = list()->visualItemRect(list()->item(1)).center();
  const QPoint belowRows = QPoint(10, list()->viewport()->height() - 5);
  // This click has to come before the one on a row, because a right click on a row makes it
  // current and the menu would then open.
  QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, belowRows);
  EXPECT_FALSE(menu->isVisible());
  QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, onRow1);
  EXPECT_EQ(list()->currentRow(), 1);
  EXPECT_TRUE(menu->isVisible());
  menu->hide();

  get<QAction>("m_selectedall")->trigger();
  EXPECT_EQ(list()->selectedItems().size(), 2);
}

}  // namespace
}  // namespace quarvel::test
