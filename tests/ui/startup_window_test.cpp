// The load step of the main window: what a start asks, shows and writes.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>

#include "main_window_names.h"
#include "program/startup.h"
#include "romlist/project.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

TEST_F(WindowTest, FirstStartAsksForTheEmulatorAndWritesTheMarkDefaults) {
  start({});
  const std::string hacks = (home.programDir() / "neshacks.txt").string();
  // The whole list is compared, so a single message is allowed: the one for the missing hacks
  // file, with its full path.
  EXPECT_EQ(dialogs.messages(),
            std::vector<std::string>{"Hacks file not found. It should be '" + hacks + "'"});
  ASSERT_EQ(dialogs.fileRequests().size(), 1u);
  EXPECT_EQ(dialogs.fileRequests()[0].title, "Select PocketNES ROM");
  // Both defaults hold the raw byte 0xFF, at the front of the mark and at the end of the
  // separator. They are compared as bytes, so writing them through a text conversion that changes
  // 0xFF would fail here.
  EXPECT_EQ(ReadINI(home.ini(), "options", "tmark"), "\xFF*");
  EXPECT_EQ(ReadINI(home.ini(), "options", "tnumsep"), ".\xFF");

  EXPECT_EQ(window->windowTitle().toStdString(), "Quarvel, Version 1d2B");
  EXPECT_TRUE(window->isVisible());
  // The designed window, with the line of how the last job ended under it.
  EXPECT_EQ(window->centralWidget()->width(), 644);
  // The status bar's height depends on style and font, so it is read from the window and added to
  // the designed 325.
  EXPECT_EQ(window->size(), QSize(644, 325 + window->statusBar()->height()));
  EXPECT_EQ(text("Label2"), "ROMs: 0");
  EXPECT_EQ(get<QListWidget>("List1")->count(), 0);
  // One slot more than the default buffer size of 500, so 500 is the number of usable entries to
  // expect, not 501.
  EXPECT_EQ(session->roms.slotCount(), 501);
  EXPECT_EQ(session->BankSize, 32768);
  // The chooser was cancelled: no image, version "0".
  EXPECT_EQ(get<QLineEdit>("fpnes")->text(), QString());
  EXPECT_EQ(text("pnesv"), "0");
  // The progress window is gone; the hacks list holds its one row.
  EXPECT_EQ(get<QListWidget>("gg1")->count(), 1);
  EXPECT_EQ(get<QListWidget>("gg1")->item(0)->text(), QStringLiteral("No Codes"));
}

TEST_F(WindowTest, ErrorMessagesSwitchedOffShowNothing) {
  // This is the bare first start with one setting added. The value "1" switches messages off, so
  // the notice about the missing hacks file disappears.
  start({{"options", "cErrorMSG", "1"}});
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(dialogs.fileRequests().size(), 1u);  // the chooser is a question, not an error
}

TEST_F(WindowTest, UnusableBufferAndBankSizesShowTheRecoveryMessageAndUseTheDefaults) {
  const struct {
    const char* key;
    // The values cover text, a negative number, zero, and a number with a letter behind it. "12k"
    // must be refused as a whole, not read as 12.
    const char* value;
  } cases[] = {{"BuffSize", "abc"}, {"BuffSize", "-3"}, {"BankSize", "0"}, {"BankSize", "12k"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    // Each case gets its own home, dialogs and session, so its INI file holds one bad value and no
    // message from an earlier case.
    TempHome fresh;
    // Error messages are off, and the recovery message must appear all the same: it doesn't obey
    // this switch.
    WriteINI(fresh.ini(), "options", "cErrorMSG", "1");
    WriteINI(fresh.ini(), "options", c.key, c.value);
    ScriptedDialogs ui;
    Session s(fresh.paths());
    // The variable named ui doesn't hide the namespace, because a name before :: is looked up only
    // among namespaces and types. The window is declared last, so it is destroyed before the
    // session and dialogs it uses.
    ui::FrmMain w(s, ui);
    w.load("");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kRecoveryMessage});
    // Both sizes are checked in every case: the bad one must fall back to its default and the
    // other must be at its default anyway.
    EXPECT_EQ(s.roms.buffSize(), 500);
    EXPECT_EQ(s.BankSize, 32768);
    EXPECT_EQ(w.windowTitle().toStdString(), "Quarvel, Version 1d2B");
  }
}

TEST_F(WindowTest, StoredEmulatorImageShowsItsVersionAndCountsInTheTotals) {
  startQuietly();
  EXPECT_TRUE(dialogs.fileRequests().empty());
  EXPECT_EQ(get<QLineEdit>("fpnes")->text().toStdString(), emulator().string());
  EXPECT_EQ(text("pnesv"), "8");
  // 41064 bytes of emulator and nothing else.
  EXPECT_EQ(text("Label8"), "0.31mBit");
  // Both totals divide by 1048576. 41064 bytes are 328512 bits, which gives 0.313 and is shown as
  // 0.31; the bytes give 0.039, shown as 0.04.
  EXPECT_EQ(text("lblgrbyte"), "0.04mByte");
  // The emulator counts towards the size but not as a ROM.
  EXPECT_EQ(text("lnum"), "0");
}

TEST_F(WindowTest, BrowserOpensAtTheStoredFolderWithTheDefaultPattern) {
  const fs::path dir = home.root() / "my roms";
  // Six files, of which c.txt must be filtered out. E.NES checks that the pattern ignores case,
  // and its place between d.7z and f.fds that the sorting does too.
  for (const char* name : {"a.nes", "b.zip", "c.txt", "d.7z", "E.NES", "f.fds"})
    writeFile(dir / name, "x");
  // A folder whose name fits the pattern. It must appear neither in the list nor in the count of
  // 5.
  fs::create_directories(dir / "sub.nes");
  startQuietly({{"files", "drive", "/"}, {"files", "path", dir.string()}});
  auto* files = get<QListWidget>("File1");
  std::vector<std::string> shown;
  for (int i = 0; i < files->count(); ++i) shown.push_back(files->item(i)->text().toStdString());
  EXPECT_EQ(shown, (std::vector<std::string>{"a.nes", "b.zip", "d.7z", "E.NES", "f.fds"}));
  EXPECT_EQ(text("Label1"), "Local Files: 5");
  EXPECT_EQ(window->browserFolder().toStdString(), dir.string());
  // Starting must leave the stored folder and drive as they were.
  EXPECT_EQ(ReadINI(home.ini(), "files", "path"), dir.string());
  EXPECT_EQ(ReadINI(home.ini(), "files", "drive"), "/");
}

TEST_F(WindowTest, StoredPatternAndAMissingDrive) {
  const fs::path dir = home.root() / "roms";
  for (const char* name : {"a.nes", "b.zip"}) writeFile(dir / name, "x");
  // The stored emulator must exist as a file, so that the drive message is tested without the
  // emulator chooser coming into play.
  writeFile(emulator(), std::string(41064, '\0'));
  start({{"options", "cErrorMSG", "1"},
         {"files", "pnes", emulator().string()},
         {"files", "drive", "/no/such/drive"},
         {"files", "path", dir.string()},
         {"files", "pattern", "*.zip"}});
  // Shown although cErrorMSG is "1", so this message does not follow that switch either.
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Drive appears to not be connected."});
  // The missing drive stays in the INI file, so it is not lost when it is only disconnected for a
  // while. The stored folder is still used: the count of 1 below is b.zip, the one file that fits
  // "*.zip".
  EXPECT_EQ(ReadINI(home.ini(), "files", "drive"), "/no/such/drive");
  EXPECT_EQ(text("Label1"), "Local Files: 1");
}

TEST_F(WindowTest, ProjectOnTheCommandLineIsListedWithNothingSelected) {
  const fs::path project = home.root() / "my list.QVR";
  {
    // A separate session writes the project and is gone before the main window starts, so the
    // titles can only arrive through the file.
    Session saved(home.paths());
    for (int i = 0; i < 2; ++i) {
      // The test creates no ROM files for these entries, and both must still be listed: loading a
      // project doesn't depend on finding its ROMs.
      saved.roms[i].FileDir = "/nowhere";
      saved.roms[i].FileName = "g" + std::to_string(i) + ".nes";
      saved.roms[i].Title = i == 0 ? "First" : "Second";
    }
    romlist::SaveProject(saved, project);
  }
  startQuietly({}, project.string());
  EXPECT_EQ(listRows(), (std::vector<std::string>{row32("First"), row32("Second")}));
  EXPECT_EQ(text("Label2"), "ROMs: 2");
  EXPECT_EQ(text("lnum"), "2");
  // A loaded list starts without a selection, even though it has rows.
  EXPECT_TRUE(get<QListWidget>("List1")->selectedItems().isEmpty());
}

TEST_F(WindowTest, ControlsCarryTheirNamesCaptionsAndVisibility) {
  startQuietly();
  // Two of these buttons share the caption "Build", and only the one for the menu is visible. The
  // object name is what tells them apart.
  const struct {
    const char* name;
    const char* caption;  // nullptr: not checked
    bool visible;
  } controls[] = {
      {kAdd, "Add", true},
      {kDir, "Dir", true},
      {kUp, "Up", true},
      {kDown, "Down", true},
      {kDel, "Del", true},
      {kBuildNow, "Build", false},
      {kBuildMenu, "Build", true},
      {kChooseEmulator, "...", true},
      {kExit, "Exit", true},
      {kOptions, "Options", true},
      {kRenamingTools, "Renaming Tools", true},
      {"bSplash", "...", true},
      {"cflag0", "Enable PPU speed sack", true},
      {"cflag1", "Disable CPU speed hack", true},
      {"cflag2", "Use PAL timing", true},
      {"cflag5", "Screen follows sprite     (16)", true},
      {"cflag5b", "Screen follows address (32)", true},
      {"cSplash", "Splash Screen", true},
      {"cSave", "SRAM Save Slot", false},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    auto* b = get<QAbstractButton>(c.name);
    // A missing control ends the whole test here, so the rows after it are not checked in that
    // run.
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text().toStdString(), c.caption);
    // isVisibleTo() asks only about hiding between the control and the window, so the answer
    // doesn't depend on the window itself being on screen.
    EXPECT_EQ(b->isVisibleTo(window.get()), c.visible);
  }
  // A start without ROMs: none counted, the stored emulator's release named, and
  // its 41064 bytes alone in the totals.
  EXPECT_EQ(get<QLabel>("lnum")->text(), QStringLiteral("0"));
  EXPECT_EQ(get<QLabel>("pnesv")->text(), QStringLiteral("8"));
  EXPECT_EQ(get<QLabel>("Label8")->text(), QStringLiteral("0.31mBit"));
  EXPECT_EQ(get<QLabel>("lblgrbyte")->text(), QStringLiteral("0.04mByte"));
  EXPECT_TRUE(get<QLineEdit>("fpnes")->isReadOnly());
  // The limit equals the 32 bytes that the splitter tests use for a ROM's name in its header.
  EXPECT_EQ(get<QLineEdit>("Text1")->maxLength(), 32);
  // These controls must exist although they are hidden: get() records a failure for a missing one.
  EXPECT_FALSE(get<QWidget>("tCodefind")->isVisibleTo(window.get()));
  EXPECT_FALSE(get<QWidget>("pStatus")->isVisibleTo(window.get()));
  EXPECT_FALSE(get<QWidget>("sortlist")->isVisibleTo(window.get()));
  EXPECT_FALSE(get<QWidget>("cSaveSlot")->isVisibleTo(window.get()));
  EXPECT_FALSE(get<QWidget>("Drive1")->isVisibleTo(window.get()));
  EXPECT_FALSE(get<QWidget>("Dir1")->isVisibleTo(window.get()));
  EXPECT_EQ(get<QComboBox>("cSaveSlot")->count(), 8);
  EXPECT_TRUE(get<QWidget>("pCart"));
  EXPECT_EQ(get<QWidget>("pCart")->toolTip(), QStringLiteral("Used Cart Space"));
  EXPECT_TRUE(get<QTreeWidget>("lHacks"));
  EXPECT_TRUE(get<QListWidget>("sortlist"));

  auto* tabs = get<QTabWidget>("SSTab1");
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("ROM Options Editor"));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("Hacks"));
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("Information"));

  // The menu bar holds File and Tools only; the three pop-up menus stay out of it.
  QStringList bar;
  for (QAction* a : window->menuBar()->actions()) bar << a->text();
  EXPECT_EQ(bar, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                              QStringLiteral("&Tools"), QStringLiteral("&Help")}));
  const struct {
    const char* name;
    const char* text;
  } actions[] = {{"m_load", "&Load Project"},
                 {"m_save", "&Save Project"},
                 {"m_about", "&About..."},
                 {"m_options", "&Options..."},
                 {"m_exit", "&Exit"},
                 {"m_selectedall", "Select All"},
                 {"m_runrenamingscript", "Run renaming script"},
                 {"m_delete", "Delete"},
                 {"m_move_up", "Up"},
                 {"m_move_down", "Down"},
                 {"m_buildv8", "Build PocketNES ROM (v8)"},
                 {"m_buildpogones", "Build PogoNES Directory"}};
  // The ampersand marks the keyboard shortcut letter and is part of the text, so a moved or
  // dropped shortcut fails here as well.
  for (const auto& a : actions) EXPECT_EQ(get<QAction>(a.name)->text().toStdString(), a.text);
  for (const char* name : {"m_list1", "m_renaming", "m_build"}) {
    auto* menu = get<QMenu>(name);
    // A menu stands in the bar through its menuAction(), so that is what must be absent. Comparing
    // captions could confuse it with another menu of the same text.
    EXPECT_FALSE(window->menuBar()->actions().contains(menu->menuAction())) << name;
  }
  // What later work brings is shown, but greyed out and saying so.
  for (const char* name : {"bSplash"}) EXPECT_FALSE(get<QWidget>(name)->isEnabled()) << name;
}

TEST_F(WindowTest, ExitCommandsCloseAnUnchangedListWithoutAsking) {
  for (const char* how : {kExit, "m_exit", "close"}) {
    SCOPED_TRACE(how);
    startQuietly();
    fill({"Kept in a project"});
    // Declares the filled list to be the saved state. This is what makes it an unchanged list, the
    // case in which closing must not ask.
    session->history.markSaved(session->roms, home.root() / "kept.qvr");
    // The comparison goes through std::string because comparing two const char pointers would
    // compare addresses, not text.
    if (std::string(how) == kExit)
      get<QPushButton>(how)->click();
    else if (std::string(how) == "m_exit")
      get<QAction>(how)->trigger();
    else
      window->close();
    EXPECT_FALSE(window->isVisible());
    // The dialogs are checked as well as the window, since a question that got an automatic answer
    // could also end with the window closed.
    EXPECT_TRUE(dialogs.questions().empty());
    EXPECT_TRUE(dialogs.fileRequests().empty());  // no save dialog either
  }
}

}  // namespace
}  // namespace quarvel::test
