// Undo and Redo over every change to the ROM list, named in the Edit menu.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "main_window_names.h"
#include "romlist/project.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {

class UndoTest : public WindowTest {
 protected:
  QString editEntry(const char* name) { return get<QAction>(name)->text(); }
  // Undo goes through the menu action and not straight to the history, so the connection between
  // the two is tested along with the result.
  void undo() { get<QAction>("m_undo")->trigger(); }
  void redo() { get<QAction>("m_redo")->trigger(); }
};

TEST_F(UndoTest, ARenamingScriptOnAFullListIsOneStepUndoneByteForByte) {
  startQuietly({{"options", "tNumSep", ". "}});
  // A full buffer of titles of every shape: cases, underscores, codes, padding.
  for (int i = 0; i < session->roms.buffSize(); ++i) {
    // The entries are written directly, past the commands that record steps, so the history is
    // still empty when the script runs. The list widget doesn't notice either, which is why
    // RefreshList() follows.
    RomEntry& e = session->roms[i];
    e.FileDir = (home.root() / "roms").string();
    e.FileName = "g" + std::to_string(i) + ".nes";
    // Every third title, from entry 0 on, has leading spaces and bracketed codes, such as "  super
    // mario (U) [!]0". The others have underscores and mixed case, such as "the_legend of
    // ZELDA_1". Each script command thus finds something to change.
    e.Title = (i % 3 ? "the_legend of ZELDA_" : "  super mario (U) [!]") + std::to_string(i);
    e.Size = i % 2 ? 40976 : 262160;
    // The script has no business with this field or the checksum, but undo must bring them back
    // with the right entry after the sorting.
    e.Reserved3 = "kept";
    e.Crc = "0A1B2C3D";
  }
  window->RefreshList();
  window->show();
  // The shortcuts sent below reach their actions only in an active window.
  QApplication::setActiveWindow(window.get());
  // The serialized project serves as the snapshot, so one comparison covers the order and every
  // stored field of all entries.
  const Bytes before = romlist::serializeProject(session->roms);
  writeFile(home.programDir() / "DFScript.txt",
            "Underscores to Spaces\r\nPropercase\r\nNo GoodNes\r\nAlphabetize\r\nAdd Numbers\r\n"
            "Mark ROMs");
  get<QAction>("m_runscript")->trigger();
  const Bytes renamed = romlist::serializeProject(session->roms);
  // If the script changed nothing, the undo check below would pass without proving anything, so
  // the test stops here.
  ASSERT_FALSE(renamed == before);
  EXPECT_EQ(editEntry("m_undo"), QStringLiteral("&Undo Run Renaming Script"));

  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(romlist::serializeProject(session->roms) == before);
  EXPECT_FALSE(session->history.canUndo());  // the whole script was one step
  EXPECT_EQ(listRows()[0], QString::fromStdString(session->roms[0].Title.str()).toStdString());
  EXPECT_EQ(editEntry("m_redo"), QStringLiteral("&Redo Run Renaming Script"));

  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(romlist::serializeProject(session->roms) == renamed);
}

TEST_F(UndoTest, EveryKindOfChangeIsAStepOfItsOwnName) {
  rom("Delta.nes");
  // The browser must stand in the folder with Delta.nes, because the "add" case takes its files
  // from there.
  startQuietly({{"files", "path", (home.root() / "roms").string()}});
  window->show();
  QApplication::setActiveWindow(window.get());
  auto* list = get<QListWidget>("List1");
  const struct {
    const char* name;
    std::function<void()> change;
    const char* undoEntry;
  } cases[] = {
      {"delete",
       [&] {
         list->setCurrentRow(1);
         get<QPushButton>(kDel)->click();
       },
       "&Undo Delete"},
      {"move",
       [&] {
         // Row 2 is Bravo, which has room to move up past alpha. From row 0 there would be no
         // change to undo.
         list->setCurrentRow(2);
         get<QPushButton>(kUp)->click();
       },
       "&Undo Move"},
      {"title",
       [&] {
         list->setCurrentRow(0);
         // Three keystrokes change the title three times but must merge into one step: a single
         // undo has to restore "Charlie" and leave the history empty.
         QTest::keyClicks(get<QLineEdit>("Text1"), "xyz");
       },
       "&Undo Title Edit"},
      {"flag",
       [&] {
         list->setCurrentRow(0);
         get<QCheckBox>("cflag2")->click();
       },
       "&Undo Flag Edit"},
      {"follow",
       [&] {
         list->setCurrentRow(0);
         get<QLineEdit>("tFol")->setText(QStringLiteral("123"));
       },
       "&Undo Follow Edit"},
      {"rename", [&] { get<QAction>("m_uppercase")->trigger(); }, "&Undo Make all uppercase"},
      {"sort", [&] { get<QAction>("m_alphabatize")->trigger(); }, "&Undo Alphabetize"},
      {"add",
       [&] {
         get<QListWidget>("File1")->selectAll();
         get<QPushButton>(kAdd)->click();
       },
       "&Undo Add"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fill({"Charlie", "alpha", "Bravo"});
    // Filling the list must not count as a step, so the history is emptied before the change. Only
    // then does a false canUndo() after one undo prove that the change was exactly one step.
    session->history.clear();
    const Bytes before = romlist::serializeProject(session->roms);
    c.change();
    const Bytes after = romlist::serializeProject(session->roms);
    ASSERT_FALSE(after == before);
    EXPECT_EQ(editEntry("m_undo"), QString::fromLatin1(c.undoEntry));
    undo();
    EXPECT_TRUE(romlist::serializeProject(session->roms) == before);
    // If a step is left over, its name is printed with the failure.
    EXPECT_FALSE(session->history.canUndo()) << session->history.undoName();
    // The bytes prove the data was restored, this proves the widget was redrawn: after undoing the
    // deletion, for example, both must be back at 3.
    EXPECT_EQ(int(listRows().size()), session->roms.count());
    redo();
    EXPECT_TRUE(romlist::serializeProject(session->roms) == after);
  }
  // Nothing to take back: the entries say so and do nothing.
  session->history.clear();
  // With no step to name, the entry falls back to the bare word. Nothing touches the list after
  // the history is cleared, so the entry must follow the history itself.
  EXPECT_EQ(editEntry("m_undo"), QStringLiteral("&Undo"));
  EXPECT_FALSE(get<QAction>("m_undo")->isEnabled());
}

}  // namespace
}  // namespace quarvel::test
