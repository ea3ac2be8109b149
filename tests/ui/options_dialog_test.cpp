// The Options dialog: what it shows of the settings, what Done writes and
// refreshes, that Cancel and Esc change nothing, the path boxes and their
// colours, and the association button.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "core/file_association.h"
#include "core/files.h"
#include "program/startup.h"
#include "support/recording_runner.h"
#include "ui/FrmOptions.h"
#include "ui/QtDialogs.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// An option that is off shades its boxes in the window's colour, an option
// that is on gives them a text box's: grey and white on a light palette.
QColor offColour() { return QApplication::palette().color(QPalette::Window); }
// Both colours are read from the application's palette at each call, so the checks also hold under
// a dark theme.
QColor onColour() { return QApplication::palette().color(QPalette::Base); }

// Runs the dialog without a main window, on a temporary home, scripted file dialogs and a runner
// that records calls. A test usually puts values into the settings file or the session, calls
// `open()`, works the controls by their object names, and then compares the file, the cache or the
// recorded calls.
class OptionsDialog : public ::testing::Test {
 protected:
  // Uses `show()` and not a modal loop, so the call returns at once and the test itself can click
  // and type. A second call replaces the dialog with a new one, which has to take its values from
  // the settings again.
  void open() {
    dialog = std::make_unique<ui::FrmOptions>(session, dialogs, runner);
    dialog->show();
  }

  // A missing control is reported by name. The failure is a non-fatal one because a fatal
  // assertion can only stand in a function that returns nothing.
  template <typename T>
  T* get(const std::string& name) const {
    T* w = dialog->findChild<T*>(QString::fromStdString(name));
    if (!w) ADD_FAILURE() << "no control " << name;
    return w;
  }

  // The control of a settings key as settings text: check boxes "0"/"1", the
  // mark place "0"/"1"/"2", text boxes as UTF-8.
  std::string shown(const std::string& key) const {
    if (key == "oMark") {
      // The stored mark place counts from 0 and the button names from 1: "0" is oMark1 and "2" is
      // oMark3. With no button checked the answer is "none", which matches no expected value.
      for (const char* n : {"0", "1", "2"})
        if (get<QRadioButton>("oMark" + std::to_string(std::stoi(n) + 1))->isChecked()) return n;
      return "none";
    }
    // The first letter of a key tells its control: "c" is a check box and the rest are text boxes,
    // oMark having been dealt with above.
    if (key[0] == 'c') return get<QCheckBox>(key)->isChecked() ? "1" : "0";
    return get<QLineEdit>(key)->text().toStdString();
  }
  // The reverse of `shown()`, so a value set here reads back the same there. A check box is set by
  // "1" and cleared by any other text.
  void setControl(const std::string& key, const std::string& value) {
    if (key == "oMark")
      get<QRadioButton>("oMark" + std::to_string(std::stoi(value) + 1))->setChecked(true);
    else if (key[0] == 'c')
      get<QCheckBox>(key)->setChecked(value == "1");
    else
      get<QLineEdit>(key)->setText(QString::fromStdString(value));
  }
  void click(const char* button) { QTest::mouseClick(get<QPushButton>(button), Qt::LeftButton); }
  // Reads the settings file and not the session's cache, so a match shows that the value was
  // really written out.
  std::string stored(const std::string& key) const {
    return ReadINI(home.ini(), "options", asciiLower(key));
  }

  // The dialog is given the session, the scripted dialogs and the runner. It is declared last so
  // that it is destroyed first, while those are still alive.
  TempHome home;
  Session session{home.paths()};
  ScriptedDialogs dialogs;
  RecordingRunner runner;
  std::unique_ptr<ui::FrmOptions> dialog;
};

// The two forms differ just for the mark texts. In the file a space at either end is the byte FF
// and "é" is the single byte E9, while the control gives a plain space and UTF-8: "\xFF-\xFF" in
// the file is " - " in the box.
struct Value {
  const char* key;
  const char* stored;  // in the settings file
  const char* shown;   // in the control, as settings text
};

// A value for every control other than its default, in both forms.
const Value kEveryControl[] = {
    {"cEmu", "1", "1"},
    {"tEmu", "/opt/My Emu/fceux", "/opt/My Emu/fceux"},
    {"tArgu1", "-fullscreen \"$f\"", "-fullscreen \"$f\""},
    {"cFlash", "1", "1"},
    {"tFlash", "/usr/bin/flash cart", "/usr/bin/flash cart"},
    {"tArgu2", "--write $f", "--write $f"},
    {"tsize", "256", "256"},
    {"cWarn", "1", "1"},
    {"cErrorMSG", "1", "1"},
    {"cPad", "1", "1"},
    {"cPreview", "1", "1"},
    {"cAFol", "1", "1"},
    {"cDub", "1", "1"},
    {"cPal", "1", "1"},
    {"cGNName", "1", "1"},
    {"cGNCode", "1", "1"},
    {"cPBad", "1", "1"},
    {"oMark", "2", "2"},
    {"tMark", "\xFF(\xE9)", " (\xC3\xA9)"},  // a space and an e-acute, stored single-byte
    {"cNumPreFix", "1", "1"},
    {"tNumSep", "\xFF-\xFF", " - "},
    {"cMapper", "1", "1"},
    {"cAlign", "1", "1"},
    {"cBlankSav", "1", "1"},
};

TEST_F(OptionsDialog, IsTheModalOptionsWindowWithoutTitleBarButtons) {
  open();
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Options");
  EXPECT_TRUE(dialog->isModal());
  EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_GE(dialog->width(), 479);
  EXPECT_GE(dialog->height(), 334);
  // Equal minimum and maximum sizes mean the user cannot resize the window.
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
  // Being the default button is what lets Enter in a text box act as Done.
  EXPECT_TRUE(get<QPushButton>("Command1")->isDefault());
  EXPECT_EQ(get<QPushButton>("Command5")->text().toStdString(), "Associations with .QVR files.");
  // Adding a ROM warns about a mapper missing from the emulator's list, so the box shows.
  EXPECT_FALSE(get<QCheckBox>("cMapper")->isHidden());
}

TEST_F(OptionsDialog, OpensWithEveryStoredValue) {
  for (const auto& v : kEveryControl) WriteINI(home.ini(), "options", v.key, v.stored);
  open();
  for (const auto& v : kEveryControl) EXPECT_EQ(shown(v.key), v.shown) << v.key;
}

TEST_F(OptionsDialog, MissingKeysShowClearBoxesEmptyTextsAndMarkAfterTitle) {
  open();
  // oMark is picked out first because it is neither a check box nor empty when unset: it falls
  // back to "1", the second button. The key is compared as a `std::string`, since two plain
  // character pointers would compare by address.
  for (const auto& v : kEveryControl)
    EXPECT_EQ(shown(v.key), v.key == std::string("oMark") ? "1"
                            : v.key[0] == 'c'             ? "0"
                                                          : "")
        << v.key;
}

TEST_F(OptionsDialog, DoneWritesEveryControlAndRefreshesTheCache) {
  // No control here shows this list, so it must survive the refresh that Done makes; it is checked
  // again below.
  session.options.MapperList = "0,1,4";
  open();
  for (const auto& v : kEveryControl) setControl(v.key, v.shown);
  click("Command1");
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(dialog->isVisible());
  // Entered in the control's form and expected in the file's form, so this also covers the
  // conversion of the two mark texts.
  for (const auto& v : kEveryControl) EXPECT_EQ(stored(v.key), v.stored) << v.key;
  // The cache holds what the controls held, the marks with plain (single-byte) spaces.
  const OptionCache& o = session.options;
  // Sixteen switches, each 1 when on, add up to 16; one that was not refreshed would leave the sum
  // short.
  EXPECT_EQ(o.cEmu + o.cFlash + o.cWarn + o.cErrorMSG + o.cPad + o.cAFol + o.cDub + o.cPal +
                o.cGNName + o.cGNCode + o.cPBad + o.cNumPreFix + o.cMapper + o.cAlign +
                o.cBlankSav + o.cPreview,
            16);
  EXPECT_EQ(o.oMark, 2);
  EXPECT_EQ(o.tEmu, "/opt/My Emu/fceux");
  EXPECT_EQ(o.tArgu2, "--write $f");
  EXPECT_EQ(o.tsize, "256");
  // The cache has a third form: a plain space as in the control, but "é" as the single byte E9 as
  // in the file.
  EXPECT_EQ(o.tMark, " (\xE9)");
  EXPECT_EQ(o.tNumSep, " - ");
  EXPECT_EQ(o.MapperList, "0,1,4");

  // Opening again shows the same.
  open();
  // This is a newly built dialog, so the values made the whole way from controls to storage and
  // back.
  for (const auto& v : kEveryControl) EXPECT_EQ(shown(v.key), v.shown) << v.key;
}

TEST_F(OptionsDialog, DoneOnAFreshSystemWritesEveryKey) {
  // Has to come before `open()`: without it the two mark boxes would be empty, as the test of
  // missing keys shows.
  readOptions(session);  // startup stores the two mark texts
  open();
  EXPECT_EQ(shown("tMark"), " *");
  EXPECT_EQ(shown("tNumSep"), ". ");
  click("Command1");
  // Goes through the cache's own list of keys and not the table above, so a key that the table
  // lacks is checked as well.
  for (const auto& key : OptionCache::keys()) {
    const std::string expected = key == "oMark"     ? "1"
                                 : key == "tMark"   ? "\xFF*"
                                 : key == "tNumSep" ? ".\xFF"
                                 : key[0] == 'c'    ? "0"
                                                    : "";
    EXPECT_EQ(stored(key), expected) << key;
    // Comparing values does not show that a key with an empty value, such as tEmu, was written at
    // all; `has()` does.
    EXPECT_TRUE(IniDocument(ReadWholeFile(home.ini())).has("options", key)) << key;
  }
}

TEST_F(OptionsDialog, CancelAndEscapeWriteNothing) {
  for (const auto& v : kEveryControl) WriteINI(home.ini(), "options", v.key, v.stored);
  const Bytes before = ReadWholeFile(home.ini());
  // The file holds 1 for this key, so a refresh from the file or from the controls would replace
  // the 7. Finding 7 afterwards proves that the cache was left alone.
  session.options.cDub = 7;  // a cache value no dialog would write
  for (const bool escape : {false, true}) {
    open();
    // Each of these differs from what is stored, for example tsize "256" and oMark "2", so a
    // dialog that saved on the way out would change the file.
    for (const char* key : {"cEmu", "cDub", "tsize", "tMark", "oMark"}) setControl(key, "0");
    if (escape)
      QTest::keyClick(get<QLineEdit>("tsize"), Qt::Key_Escape);
    else
      click("Command3");
    EXPECT_EQ(dialog->result(), QDialog::Rejected) << escape;
    EXPECT_FALSE(dialog->isVisible());
    // Compares the whole file byte for byte, which also catches a rewrite that keeps the values
    // but moves or reformats lines.
    EXPECT_EQ(ReadWholeFile(home.ini()), before);
    EXPECT_EQ(session.options.cDub, 7);
  }
}

TEST_F(OptionsDialog, EnterInATextBoxIsDone) {
  open();
  get<QLineEdit>("tMark")->setText(QStringLiteral(" +"));
  // The key goes to the text box, not to the button; the dialog's default button has to pick it up
  // from there.
  QTest::keyClick(get<QLineEdit>("tMark"), Qt::Key_Return);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(stored("tMark"), "\xFF+");
  EXPECT_EQ(session.options.tMark, " +");
}

TEST_F(OptionsDialog, APathAndItsArgumentsAreGreyWhileTheirBoxIsClear) {
  // Only the emulator's box is stored as on. cFlash has no key and starts clear, so one dialog
  // shows both states.
  WriteINI(home.ini(), "options", "cEmu", "1");
  open();
  auto base = [&](const char* box) { return get<QLineEdit>(box)->palette().color(QPalette::Base); };
  EXPECT_EQ(base("tEmu"), onColour());
  EXPECT_EQ(base("tArgu1"), onColour());
  EXPECT_EQ(base("tFlash"), offColour());
  EXPECT_EQ(base("tArgu2"), offColour());
  // The two clicks swap the states, and the colours have to follow at once, before Done is
  // pressed.
  QTest::mouseClick(get<QCheckBox>("cFlash"), Qt::LeftButton);
  QTest::mouseClick(get<QCheckBox>("cEmu"), Qt::LeftButton);
  EXPECT_EQ(base("tEmu"), offColour());
  EXPECT_EQ(base("tArgu1"), offColour());
  EXPECT_EQ(base("tFlash"), onColour());
  EXPECT_EQ(base("tArgu2"), onColour());
  // The grey boxes stay editable.
  EXPECT_TRUE(get<QLineEdit>("tArgu1")->isEnabled());
}

TEST_F(OptionsDialog, TheArgumentBoxesSayWhatTheMarkersStandFor) {
  open();
  for (const char* name : {"tArgu1", "tArgu2"}) {
    SCOPED_TRACE(name);
    auto* box = get<QLineEdit>(name);
    EXPECT_EQ(box->placeholderText(), QStringLiteral("$f = image, $d = its folder"));
    // Both kinds of help must explain both markers, since the placeholder is visible only while
    // the box is empty.
    for (const QString& help : {box->toolTip(), box->whatsThis()}) {
      EXPECT_TRUE(help.contains(QStringLiteral("$f stands for the full path of the image")));
      EXPECT_TRUE(help.contains(QStringLiteral("$d for the folder")));
    }
  }
  EXPECT_TRUE(get<QLabel>("Label3")->whatsThis().contains(QStringLiteral("$d")));
  EXPECT_TRUE(dialog->whatsThis().contains(QStringLiteral("\"Execution Arguments:\" boxes, $f")));
}

TEST_F(OptionsDialog, TypingInThePathBoxesChangesNothing) {
  WriteINI(home.ini(), "options", "tEmu", "/usr/games/emu");
  open();
  for (const char* name : {"tEmu", "tFlash", "tArgu1"}) {
    auto* box = get<QLineEdit>(name);
    const QString before = box->text();
    // The two program boxes must refuse typing and deleting alike; tEmu starts with a path, so a
    // Backspace that worked would shorten it. The argument box starts empty and takes the keys:
    // "xyz" less one character is "xy".
    QTest::keyClicks(box, "xyz");
    QTest::keyClick(box, Qt::Key_Backspace);
    if (name == std::string("tArgu1"))
      EXPECT_EQ(box->text().toStdString(), "xy");
    else
      EXPECT_EQ(box->text(), before) << name;
  }
}

TEST_F(OptionsDialog, TheBrowseButtonsChooseThePrograms) {
  struct Case {
    const char* button;
    const char* box;
    const char* title;
  };
  for (const Case& c : {Case{"Command2", "tEmu", "Select Emulator's .exe file"},
                        Case{"Command4", "tFlash", "Select Flashers's .exe file"}}) {
    open();
    // The file is not created: the box takes whatever path the file dialog returns, here one with
    // a space in its folder.
    const fs::path program = home.root() / "my tools" / "prog";
    dialogs.queueFile(program);
    click(c.button);
    EXPECT_EQ(get<QLineEdit>(c.box)->text().toStdString(), program.string());
    ASSERT_FALSE(dialogs.fileRequests().empty());
    const FileDialogRequest& r = dialogs.fileRequests().back();
    EXPECT_EQ(r.title, c.title);
    // Every file first: programs here mostly have no extension, which the
    // .exe entry, still offered second, would hide.
    EXPECT_EQ(r.filter, "All files (*)|*|Executable files (*.exe)|*.exe");
    // The program's filter text alternates caption and pattern, split by "|". Qt wants one entry
    // per pair, split by ";;", with the pattern in brackets, which these captions already have.
    EXPECT_EQ(ui::qtFileFilter(r.filter).toStdString(), "All files (*);;Executable files (*.exe)");
    EXPECT_EQ(r.kind, FileDialogRequest::Open);
    // Cancelled: the box keeps its path, and the dialog had started beside it.
    click(c.button);
    EXPECT_EQ(get<QLineEdit>(c.box)->text().toStdString(), program.string());
    // Nothing was queued for the second click, so the scripted dialog answers as cancelled. It
    // still records where it would have started: for ".../my tools/prog" that is ".../my tools".
    EXPECT_EQ(dialogs.fileRequests().back().initialDir, program.parent_path());
  }
}

TEST_F(OptionsDialog, TheAssociationButtonRegistersProjectsForThisProgram) {
  open();
  // The folder has a space in its name so that the quoting of the command is put to the test.
  const fs::path program = home.root() / "My Apps" / "quarvel";
  dialog->setProgramPath(program);
  click("Command5");
  ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"File associations set."});
  const Bytes entry = ReadWholeFile(home.dataHome() / "applications" / "quarvel-qvr.desktop");
  // A desktop entry splits its command at spaces, so the path needs the quotes. %f stays outside
  // them, because the desktop replaces it with the file being opened.
  EXPECT_NE(entry.find("Exec=\"" + program.string() + "\" %f\n"), std::string::npos) << entry;
  EXPECT_TRUE(fs::exists(home.dataHome() / "mime" / "packages" / "quarvel-qvr.xml"));
  EXPECT_EQ(runner.calls.size(), 3u);
  // The dialog stays open and nothing of the options was written.
  EXPECT_TRUE(dialog->isVisible());
  // No test step has written settings so far, so a file here could only come from the association
  // button.
  EXPECT_FALSE(fs::exists(home.ini()));

  // Without the desktop's tools the files are still written, and the message says what is missing.
  runner.installed.clear();
  // Drops the message of the first click, so that the count below is that of the second click
  // alone.
  dialogs.clear();
  click("Command5");
  ASSERT_EQ(dialogs.messages().size(), 1u);
  // `rfind` with position 0 can match only at the start, so this tests the beginning of the
  // message and leaves open what follows.
  EXPECT_EQ(
      dialogs.messages()[0].rfind("File associations set.\nupdate-mime-database was not found", 0),
      0u)
      << dialogs.messages()[0];
}

class OptionsFromMainWindow : public WindowTest {};

TEST_F(OptionsFromMainWindow, TheButtonAndTheMenuItemOpenTheDialogModally) {
  startQuietly();
  auto* options = window->findChild<QAction*>("m_options");
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->isEnabled());
  EXPECT_TRUE(get<QPushButton>("Command18")->isEnabled());
  for (const bool byMenu : {false, true}) {
    QString seen;
    // Set before the dialog opens, because opening it modally blocks this function until it is
    // closed. The timer then fires inside the dialog's own event loop, reads the title and clicks
    // Done. `seen` can be captured by reference since the blocking call ends within the same pass
    // of the loop.
    QTimer::singleShot(0, [&] {
      if (auto* d = qobject_cast<ui::FrmOptions*>(QApplication::activeModalWidget())) {
        seen = d->windowTitle();
        d->findChild<QPushButton*>("Command1")->click();
      }
    });
    if (byMenu)
      options->trigger();
    else
      get<QPushButton>("Command18")->click();
    // Stays empty if the active modal window was not the Options dialog, so the title also proves
    // which window opened.
    EXPECT_EQ(seen.toStdString(), "Options") << byMenu;
    EXPECT_EQ(ReadINI(home.ini(), "options", "omark"), "1");
  }
}

}  // namespace
}  // namespace quarvel::test
