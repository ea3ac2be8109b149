// The save manager window: paths from the settings, loading, the details of
// a block, copying, deleting, moving and saving the destination.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "core/files.h"
#include "support/save_files.h"
#include "ui/FrmSS8.h"
#include "ui/QtDialogs.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// Each test gets its own temporary home, settings file and scripted dialogs, and drives the window
// the way a user does: by clicking buttons found by object name and reading the lists back.
// Answers for file pickers and questions must be queued before the click that needs them, because
// click() runs the button's handler before it returns.
class SaveWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rows are relied on by number below: 0 is the configuration, 1 is Zelda, 2 is the small
    // Mario block. Only the source is written here; the destination does not exist until a test
    // writes it.
    writeFile(src, saveFile({cfgBlock(), saveBlock({.title = "Zelda", .frames = 216000}),
                             saveBlock({.type = 0, .title = "Mario", .size = 500})}));
  }

  // Opens the window with the settings remembering these paths.
  void open(const fs::path& source, const fs::path& destination) {
    // The settings must be written before the window is constructed, which is when it picks up the
    // two paths.
    WriteINI(home.ini(), "sram8", "src", source.native());
    WriteINI(home.ini(), "sram8", "dest", destination.native());
    // Assigning a new window destroys the one from an earlier open(), so a test may call this
    // repeatedly and start with an empty table each time.
    window = std::make_unique<ui::FrmSS8>(session, dialogs, nullptr);
    // With the attribute left on, closing would delete the window and the unique_ptr would then
    // delete it a second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);  // the test owns it
    window->show();
  }
  // A destination file of `n` SRAM blocks D0, D1, ...
  fs::path destinationOf(int n) {
    std::vector<Bytes> blocks;
    for (int i = 0; i < n; ++i)
      blocks.push_back(saveBlock({.title = "D" + std::to_string(i), .size = 60}));
    // The file is rewritten on every call, so edits saved by an earlier round do not carry over.
    writeFile(dst, saveFile(blocks));
    return dst;
  }
  void loadBoth(int destinationBlocks) {
    open(src, destinationOf(destinationBlocks));
    // Command1 loads the source into slist1, Command6 the destination into slist2.
    click("Command1");
    click("Command6");
  }

  template <typename T>
  T* get(const char* name) const {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    // ADD_FAILURE names the missing control but does not end the test, so the caller still
    // receives the null pointer.
    if (!w) ADD_FAILURE() << "no control " << name;
    return w;
  }
  void click(const char* button) { get<QPushButton>(button)->click(); }
  void select(const char* list, int row) { get<QListWidget>(list)->setCurrentRow(row); }
  std::vector<std::string> lines(const char* list) const {
    std::vector<std::string> out;
    auto* l = get<QListWidget>(list);
    for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
    return out;
  }
  int selected(const char* list) const {
    // The selection is asked for rather than the current row, since a list can keep a current row
    // after its selection is cleared. -1 stands for no selection.
    const auto items = get<QListWidget>(list)->selectedItems();
    return items.isEmpty() ? -1 : get<QListWidget>(list)->row(items.front());
  }
  std::string stats() const { return get<QLabel>("ldeststats")->text().toStdString(); }

  // The order of these members matters: the session and both paths are built from home, and the
  // window, declared last, is destroyed first, while the session and dialogs it was given still
  // exist.
  TempHome home;
  Session session = home.session();
  ScriptedDialogs dialogs;
  fs::path src = home.root() / "in" / "source.sav";
  fs::path dst = home.root() / "out" / "dest.sav";
  std::unique_ptr<ui::FrmSS8> window;
};

using Lines = std::vector<std::string>;

TEST_F(SaveWindowTest, OpensWithTheRememberedPathsAndNothingLoaded) {
  open(src, dst);
  EXPECT_EQ(window->windowTitle().toStdString(), "Save State/SRAM Manager for PocketNES 8.");
  EXPECT_EQ(get<QLineEdit>("tSource")->text().toStdString(), src.native());
  EXPECT_EQ(get<QLineEdit>("tDest")->text().toStdString(), dst.native());
  EXPECT_TRUE(lines("slist1").empty());
  EXPECT_TRUE(lines("slist2").empty());
  // 57340 free bytes leave 8196 of a 65536 byte save taken before any block is added. That is
  // 12.5%, which is why an empty destination already reads 13%.
  EXPECT_EQ(stats(), "Free Space=57340bytes\nUsed Space=0 (13%)\nFree Slots=40/40");
  EXPECT_FALSE(window->isModal());

  // Keys typed into a path box change nothing.
  QTest::keyClicks(get<QLineEdit>("tSource"), "typed");
  QTest::keyClick(get<QLineEdit>("tDest"), Qt::Key_Backspace);
  EXPECT_EQ(get<QLineEdit>("tSource")->text().toStdString(), src.native());
  EXPECT_EQ(get<QLineEdit>("tDest")->text().toStdString(), dst.native());
}

TEST_F(SaveWindowTest, LoadListsTheTitlesAndSelectingShowsTheDetails) {
  loadBoth(1);
  EXPECT_EQ(lines("slist1"), (Lines{"CFG", "Zelda", "Mario"}));
  EXPECT_EQ(lines("slist2"), (Lines{"D0"}));
  EXPECT_EQ(stats(), "Free Space=57280bytes\nUsed Space=60 (13%)\nFree Slots=39/40");
  select("slist1", 1);
  // 216000 frames at 60 a second are 3600 seconds, shown as one hour.
  EXPECT_EQ(lines("List2"), (Lines{"Title: Zelda", " Time: 01:00:00", " Size: 8240 (8240)",
                                   " Type: 1 (SRAM Save)", " CS: 0"}));
  select("slist1", 0);
  // The configuration block has no play time: it names the live SRAM's owner by checksum.
  EXPECT_EQ(lines("List2"), (Lines{"Title: CFG", " Owner CS: 0", " Size: 48 (48)",
                                   " Type: 2 (Config)", " CS: 0", "Live SRAM: none"}));
  // List3 describes the destination's selected block, so selecting in the source must leave it
  // empty.
  EXPECT_TRUE(lines("List3").empty());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(SaveWindowTest, LoadOfAMissingFileBrowsesAndTheNextLoadReadsIt) {
  open(home.root() / "gone.sav", home.root() / "gone too.sav");
  dialogs.queueFile(src);
  click("Command1");
  ASSERT_EQ(dialogs.fileRequests().size(), 1u);
  // The first click only puts the picked path in the box; the list stays empty until the second
  // click reads the file.
  EXPECT_EQ(get<QLineEdit>("tSource")->text().toStdString(), src.native());
  EXPECT_TRUE(lines("slist1").empty());
  click("Command1");
  EXPECT_EQ(lines("slist1").size(), 3u);

  const fs::path fresh = home.root() / "out" / "new.sav";
  dialogs.queueFile(fresh);
  click("Command6");
  // The destination is picked with a save dialog, so a file that does not exist yet can be named.
  EXPECT_EQ(dialogs.fileRequests().back().kind, FileDialogRequest::Save);
  EXPECT_EQ(get<QLineEdit>("tDest")->text().toStdString(), fresh.native());
  // The picked path is remembered at once, without waiting for a load or save to succeed, and its
  // folder is kept separately with a trailing slash.
  EXPECT_EQ(ReadINI(home.ini(), "sram8", "dest"), fresh.native());
  EXPECT_EQ(ReadINI(home.ini(), "initdirs", "sram8.2"), (home.root() / "out").native() + "/");
}

TEST_F(SaveWindowTest, DamagedFileIsRefusedAndTheListStays) {
  loadBoth(2);
  select("slist2", 1);
  // The block's header survives the cut and still claims 8240 bytes, but only 3000 bytes of file
  // are left.
  writeFile(dst, saveFile({saveBlock({.title = "Cut", .size = 8240})}).substr(0, 3000));
  click("Command6");
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("was not loaded: block 1 claims 8240 bytes"),
            std::string::npos);
  EXPECT_EQ(lines("slist2"), (Lines{"D0", "D1"}));
  // The refused load must not have written to the file either.
  EXPECT_EQ(ReadWholeFile(dst).size(), 3000u);
}

TEST_F(SaveWindowTest, CopyAppendsTheSelectedBlockAndLeavesNoDestinationSelection) {
  loadBoth(1);
  click("Command3");  // nothing selected: nothing happens
  EXPECT_EQ(lines("slist2"), (Lines{"D0"}));
  // A destination line is selected on purpose, so that the -1 checked after the copy shows that
  // copying cleared it.
  select("slist2", 0);
  select("slist1", 1);
  click("Command3");
  click("Command3");
  EXPECT_EQ(lines("slist2"), (Lines{"D0", "Zelda", "Zelda"}));
  EXPECT_EQ(selected("slist2"), -1);
  EXPECT_TRUE(lines("List3").empty());
  EXPECT_EQ(selected("slist1"), 1);
  // 60 bytes for D0 and twice 8240 for Zelda make 16540, leaving 40800 of 57340. With the 8196
  // bytes always taken, that is 24736 of 65536, or 38%.
  EXPECT_EQ(stats(), "Free Space=40800bytes\nUsed Space=16540 (38%)\nFree Slots=37/40");
  // The two copies are compared as blocks, not just by the titles the list shows.
  EXPECT_EQ(window->manager().blocks.at(1, 1), window->manager().blocks.at(1, 2));
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(SaveWindowTest, CopyRefusesTheConfigurationAndAFullDestination) {
  const std::string limit =
      "You've gone over the limit of 40 usable slots! Delete some before adding more.";
  // 39 blocks of 60 bytes leave one slot but plenty of space, so the refusals below come from the
  // slot count and not from the size.
  loadBoth(39);
  select("slist1", 0);
  click("Command3");
  EXPECT_EQ(dialogs.messages(), (Lines{"Don't port over the CFG."}));
  select("slist1", 2);
  click("Command3");
  EXPECT_EQ(lines("slist2").size(), 40u);
  EXPECT_EQ(stats().substr(stats().rfind('\n') + 1), "Free Slots=0/40");
  for (int row : {2, 0}) {  // the limit comes first, even for the configuration
    select("slist1", row);
    click("Command3");
  }
  EXPECT_EQ(dialogs.messages(), (Lines{"Don't port over the CFG.", limit, limit}));
  EXPECT_EQ(lines("slist2").size(), 40u);
}

TEST_F(SaveWindowTest, DeleteSelectsTheSameLineOrTheNewLastOne) {
  const struct {
    int blocks, row, selectedAfter;
    Lines left;
  } cases[] = {
      {1, 0, -1, {}},
      {3, 2, 1, {"D0", "D1"}},
      {3, 0, 0, {"D1", "D2"}},
  };
  for (const auto& c : cases) {
    loadBoth(c.blocks);
    select("slist2", c.row);
    click("Command8");
    EXPECT_EQ(lines("slist2"), c.left) << c.blocks << " " << c.row;
    EXPECT_EQ(selected("slist2"), c.selectedAfter) << c.blocks << " " << c.row;
    if (c.selectedAfter < 0) {
      EXPECT_TRUE(lines("List3").empty());
    } else {
      EXPECT_EQ(lines("List3")[0], "Title: " + c.left[c.selectedAfter]);
    }
  }
  // This continues from the last case, so that case has to stay last: D1 is selected and D2
  // follows it.
  click("Command8");  // the line selected by the last delete goes next
  EXPECT_EQ(lines("slist2"), (Lines{"D2"}));
  get<QListWidget>("slist2")->clearSelection();
  click("Command8");
  EXPECT_EQ(lines("slist2"), (Lines{"D2"}));
}

TEST_F(SaveWindowTest, TheConfigurationShowsTheLiveSramAndIsDeletedOnlyAfterAsking) {
  // In a configuration block the frames field holds the owner's checksum. 0x55 matches Metroid's
  // checksum, so Metroid is named as the owner of the live SRAM.
  writeFile(dst, saveFile({saveBlock({.type = 2, .title = "CFG", .size = 48, .frames = 0x55}),
                           saveBlock({.title = "Metroid", .checksum = 0x55})}));
  open(src, dst);
  click("Command6");
  select("slist2", 0);
  EXPECT_EQ(lines("List3").back(), "Live SRAM: Metroid");
  dialogs.queueAnswer(Answer::No);
  click("Command8");
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_NE(dialogs.questions()[0].find("'Metroid'"), std::string::npos);
  EXPECT_EQ(lines("slist2"), (Lines{"CFG", "Metroid"}));
  dialogs.queueAnswer(Answer::Yes);
  click("Command8");
  EXPECT_EQ(lines("slist2"), (Lines{"Metroid"}));
}

TEST_F(SaveWindowTest, UpAndDownMoveTheBlockAndKeepItSelected) {
  loadBoth(3);
  select("slist2", 1);
  click("Command9");
  EXPECT_EQ(lines("slist2"), (Lines{"D1", "D0", "D2"}));
  EXPECT_EQ(selected("slist2"), 0);
  EXPECT_EQ(lines("List3")[0], "Title: D1");
  click("Command9");  // first line: nothing changes
  EXPECT_EQ(lines("slist2"), (Lines{"D1", "D0", "D2"}));
  EXPECT_EQ(selected("slist2"), 0);
  select("slist2", 2);
  click("Command10");  // last line: nothing changes
  EXPECT_EQ(lines("slist2"), (Lines{"D1", "D0", "D2"}));
  select("slist2", 0);
  click("Command10");
  EXPECT_EQ(lines("slist2"), (Lines{"D0", "D1", "D2"}));
  EXPECT_EQ(selected("slist2"), 1);
}

TEST_F(SaveWindowTest, SaveWritesTheListedOrderAfterAskingAndReloadDiscardsEdits) {
  loadBoth(2);
  select("slist1", 2);
  click("Command3");
  select("slist2", 0);
  click("Command10");
  // The copy and the move have changed only the table so far; these bytes are still the two blocks
  // loaded.
  const Bytes before = ReadWholeFile(dst);

  dialogs.queueAnswer(Answer::No);
  click("Command7");
  EXPECT_EQ(dialogs.questions(), (Lines{"File already exists, do you wish to overwrite?"}));
  EXPECT_EQ(ReadWholeFile(dst), before);

  dialogs.queueAnswer(Answer::Yes);
  click("Command7");
  EXPECT_EQ(ReadWholeFile(dst), saveFile({saveBlock({.title = "D1", .size = 60}),
                                          saveBlock({.title = "D0", .size = 60}),
                                          saveBlock({.type = 0, .title = "Mario", .size = 500})}));

  select("slist2", 0);
  click("Command8");
  click("Command6");  // loading again forgets the deletion
  EXPECT_EQ(lines("slist2"), (Lines{"D1", "D0", "Mario"}));
  EXPECT_TRUE(dialogs.messages().empty());
}

// The blank save a build makes for the cart (65536 FF bytes) is an empty
// destination: it lists nothing, takes blocks and is saved as a proper file.
TEST_F(SaveWindowTest, ABlankSaveIsAnEmptyDestinationThatTakesBlocks) {
  writeFile(dst, Bytes(65536, '\xFF'));
  open(src, dst);
  click("Command1");
  click("Command6");
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
  EXPECT_TRUE(lines("slist2").empty());
  EXPECT_EQ(stats(), "Free Space=57340bytes\nUsed Space=0 (13%)\nFree Slots=40/40");
  select("slist1", 1);
  click("Command3");
  EXPECT_EQ(lines("slist2"), (Lines{"Zelda"}));
  dialogs.queueAnswer(Answer::Yes);
  click("Command7");
  EXPECT_EQ(ReadWholeFile(dst), saveFile({saveBlock({.title = "Zelda", .frames = 216000})}));
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(SaveWindowTest, SaveOfAnEmptyDestinationAsksForAFileAndWritesAnEmptySave) {
  open(src, "");
  const fs::path fresh = home.root() / "out" / "blank.sav";
  // The fixture does not create the out folder, and nothing has been written there in this test.
  fs::create_directories(fresh.parent_path());
  click("Command7");  // the browse is cancelled: nothing happens
  EXPECT_EQ(dialogs.fileRequests().size(), 1u);
  dialogs.queueFile(fresh);
  // Unlike loading, one click both picks the file and writes it. The file is new, so no overwrite
  // question follows.
  click("Command7");
  EXPECT_EQ(get<QLineEdit>("tDest")->text().toStdString(), fresh.native());
  EXPECT_EQ(ReadWholeFile(fresh), saveFile({}));
  EXPECT_TRUE(dialogs.questions().empty());
}

// Done closes the window, which goes with its table of blocks: a window opened
// afterwards starts with nothing loaded.
TEST_F(SaveWindowTest, CloseDiscardsTheTable) {
  loadBoth(1);
  ASSERT_GT(window->manager().blocks.CountSlots(saves::kDestination), 0);
  window->setAttribute(Qt::WA_DeleteOnClose, true);  // as every tool window is made
  // Ownership passes from the unique_ptr to Qt here, and the QPointer turns null once the window
  // is really destroyed.
  QPointer<ui::FrmSS8> closed(window.release());
  closed->findChild<QPushButton*>("Command4")->click();
  // Closing only posts the deletion. No event loop runs in this test, so the event has to be
  // delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed.isNull());
  open(src, dst);
  EXPECT_EQ(window->manager().blocks.CountSlots(saves::kSource), 0);
  EXPECT_EQ(window->manager().blocks.CountSlots(saves::kDestination), 0);
  EXPECT_TRUE(lines("slist1").empty());
  EXPECT_TRUE(lines("slist2").empty());
}

// The Tools menu entry of the main window opens one save manager at a time.
class SaveManagerMenuTest : public WindowTest {};

TEST_F(SaveManagerMenuTest, ToolsEntryShowsOneWindowOnTheRememberedPaths) {
  startQuietly({{"sram8", "src", "/saves/a.sav"}});
  auto* entry = get<QAction>("m_ss8");
  ASSERT_TRUE(entry->isEnabled());
  entry->trigger();
  entry->trigger();
  const auto windows = window->findChildren<ui::FrmSS8*>();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(windows[0]->isVisible());
  EXPECT_EQ(windows[0]->findChild<QLineEdit*>("tSource")->text(), QStringLiteral("/saves/a.sav"));
  windows[0]->close();
  entry->trigger();
  int visible = 0;
  // The closed window may still be a child waiting for its deletion, so only visible windows are
  // counted.
  for (auto* w : window->findChildren<ui::FrmSS8*>()) visible += w->isVisible();
  EXPECT_EQ(visible, 1);
}

TEST(SaveManagerFilter, PatternsNamedInTheDescriptionShowOnce) {
  EXPECT_EQ(ui::qtFileFilter(saves::kSramFilter).toStdString(),
            "SRAM Saves (*.sav);;All Files (*)");
}

}  // namespace
}  // namespace quarvel::test
