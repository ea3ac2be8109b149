// The renaming commands from the main window: the "Renaming Tools" menu, the
// script editor, the script's replay from both menus, and the replace dialog.
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include "core/files.h"
#include "renaming/commands.h"
#include "renaming/script.h"
#include "support/collation_cases.h"
#include "ui/FrmRScript.h"
#include "ui/FrmReplace.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// Runs the renaming commands through the window's menus, the script editor and the replace dialog,
// and checks the stored titles, the drawn rows and the script file. The editor and the two run
// items share one file, DFScript.txt in the program folder: the editor loads and saves it, and the
// run items replay its lines in order on the titles. Some tests write that file themselves to
// start from a known script. Input texts are queued before the command that asks for them. A
// closed editor is deleted only when its deferred delete is delivered, so tests that look for it
// afterwards send that event themselves.
class RenamingWindowTest : public WindowTest {
 protected:
  void SetUp() override { startQuietly({{"options", "cNumPreFix", "1"}}); }
  fs::path script() const { return home.programDir() / "DFScript.txt"; }
  // Gives the editor already open if there is one. A function that returns a value cannot use
  // ASSERT, so the failure here does not stop the test and callers assert the pointer before using
  // it.
  ui::FrmRScript* openEditor() {
    get<QAction>("m_editscript")->trigger();
    auto* editor = window->findChild<ui::FrmRScript*>("FrmRScript");
    EXPECT_TRUE(editor && editor->isVisible());
    return editor;
  }
  // Finds a control by its object name and its type; a control of another type under that name
  // counts as missing. The failure is recorded with the name, and null is returned.
  template <typename T>
  static T* in(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) ADD_FAILURE() << "no control " << name;
    return c;
  }
  static std::vector<std::string> rows(QListWidget* list) {
    std::vector<std::string> r;
    for (int i = 0; i < list->count(); ++i) r.push_back(list->item(i)->text().toStdString());
    return r;
  }
};

TEST_F(RenamingWindowTest, RenamingToolsOpensTheMenuWithRunOnlyWhenAScriptExists) {
  auto* button = get<QPushButton>("Command22");
  auto* menu = get<QMenu>("m_renaming");
  ASSERT_TRUE(button->isEnabled());
  button->click();
  EXPECT_TRUE(menu->isVisible());
  // At the button's lower-left corner, moved left only as far as the screen's edge needs.
  const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
  // QRect::right() is the last column inside the screen, hence the + 1 below. On a screen from 0
  // to 799 a menu 200 wide may start at 600 at most.
  const int screenRight = button->screen()->geometry().right();
  EXPECT_EQ(menu->y(), corner.y());
  EXPECT_EQ(menu->x(), std::min(corner.x(), screenRight + 1 - menu->width()));
  EXPECT_FALSE(get<QAction>("m_runscript")->isEnabled());
  menu->hide();

  // An empty script is enough, as only the file's existence counts. The item's state is renewed by
  // the click on the button, so the click has to come after the write.
  writeFile(script(), "");
  button->click();
  EXPECT_TRUE(get<QAction>("m_runscript")->isEnabled());
  menu->hide();
  // The list's pop-up item runs whether or not a script exists.
  EXPECT_TRUE(get<QAction>("m_runrenamingscript")->isEnabled());
}

TEST_F(RenamingWindowTest, MenuItemsRenameEveryTitleAndRedrawTheList) {
  struct Case {
    const char* item;
    std::vector<std::string> before, after;
  };
  // Some rows show a rule of their command. Ten titles get two-digit numbers so that they line up,
  // sorting ignores case and puts "bomberman" before "Galaga", and removing numbers passes over a
  // later title that has none.
  const Case cases[] = {
      {"m_uppercase", {"Zelda", "galaga"}, {"ZELDA", "GALAGA"}},
      {"m_lowercase", {"Zelda"}, {"zelda"}},
      {"m_fixcasing", {"THE LEGEND OF ZELDA"}, {"The Legend of Zelda"}},
      {"m_replaceunderscores", {"Zelda_II_(U)"}, {"Zelda II (U)"}},
      {"m_remgood", {"Zelda II (U)"}, {"Zelda II"}},
      {"m_marksmall", {"Galaga"}, {"Galaga *"}},
      {"m_alphabatize", {"Galaga", "Arkanoid", "bomberman"}, {"Arkanoid", "bomberman", "Galaga"}},
      {"m_addnumbers",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
       {"01. a", "02. b", "03. c", "04. d", "05. e", "06. f", "07. g", "08. h", "09. i", "10. j"}},
      {"m_removenumbers", {"1. Zelda", "Galaga"}, {"Zelda", "Galaga"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The cases differ in length, so each one starts from an empty table.
    session->roms.reset();
    fill(c.before);
    get<QListWidget>("List1")->setCurrentRow(0);
    get<QAction>(c.item)->trigger();
    std::vector<std::string> expected;
    for (const auto& t : c.after) expected.push_back(row32(t));
    EXPECT_EQ(listRows(), expected);
    EXPECT_EQ(get<QListWidget>("List1")->currentRow(), 0);
    // Stored titles are padded with spaces to 32 characters, while the text box shows them without
    // the padding.
    EXPECT_EQ(get<QLineEdit>("Text1")->text().toStdString(), session->roms[0].Title.trimmed());
  }
  EXPECT_EQ(get<QListWidget>("sortlist")->count(), 0);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(RenamingWindowTest, AlphabetizeKeepsEqualTitlesInTheirOrder) {
  fill({"Galaga", "Arkanoid", "GALAGA", "galaga"});
  // The CRCs mark the records, to show that the sort moves whole entries and not just their
  // titles. The three equal titles go from 0, 2 and 3 to 1, 2 and 3.
  session->roms[0].Crc = "11111111";
  session->roms[2].Crc = "33333333";
  session->roms[3].Crc = "44444444";
  get<QAction>("m_alphabatize")->trigger();
  EXPECT_EQ(storedTitles(), (std::vector<std::string>{"Arkanoid", "Galaga", "GALAGA", "galaga"}));
  EXPECT_EQ(session->roms[1].Crc.str(), "11111111");
  EXPECT_EQ(session->roms[2].Crc.str(), "33333333");
  EXPECT_EQ(session->roms[3].Crc.str(), "44444444");
}

TEST_F(RenamingWindowTest, AlphabetizeUsesTheLocalesOrderAsTheCommandLineDoes) {
  const char* old = getenv("LC_ALL");
  // Copied, because setenv may invalidate the pointer that getenv gave. The pointer is still used
  // to tell an unset variable from an empty one when the old state is put back.
  const std::string saved = old ? old : "";
  const std::vector<std::string>& titles = test::kCollationTitles;
  const struct {
    const char* locale;
    std::vector<std::string> order;
  } cases[] = {
      {"en_US.UTF-8", test::kRootOrder},
      {"sv_SE.UTF-8", test::kSwedishOrder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // The same window sorts in both passes, so the locale has to be read when the command runs and
    // not once at the start.
    setenv("LC_ALL", c.locale, 1);
    session->roms.reset();
    fill(titles);
    get<QAction>("m_alphabatize")->trigger();
    EXPECT_EQ(storedTitles(), c.order);
  }
  if (old)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

TEST_F(RenamingWindowTest, RemoveNumbersWithoutNumbersSaysSo) {
  // The first title decides: it has no number, so the command refuses and even "2. Galaga" keeps
  // its own. With "1. Zelda" in front, as in the menu test above, the command goes ahead.
  fill({"Zelda", "2. Galaga"});
  get<QAction>("m_removenumbers")->trigger();
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{renaming::kNoNumbersMessage});
  EXPECT_EQ(storedTitles(), (std::vector<std::string>{"Zelda", "2. Galaga"}));
}

TEST_F(RenamingWindowTest, UserDefinedReplaceAsksForBothTexts) {
  fill({"Super Mario", "Galaga"});
  // Answers are taken in the order they are queued, the text to find before its replacement. A
  // space is searched for, yet the padding after the title must stay spaces.
  dialogs.queueInput(" ");
  dialogs.queueInput("_");
  get<QAction>("m_replace")->trigger();
  EXPECT_EQ(listRows(), (std::vector<std::string>{row32("Super_Mario"), row32("Galaga")}));
  EXPECT_EQ(dialogs.questions(), (std::vector<std::string>{"Find", "Replace with"}));
}

TEST_F(RenamingWindowTest, ReplaceDialogGivesItsTextsOnlyWhenReplacing) {
  for (const char* button : {"Command1", "Command2"}) {
    // A new dialog for each button, so that no result is left over from the other one.
    ui::FrmReplace dlg(window.get());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("User Defined Replace"));
    EXPECT_TRUE(dlg.isModal());
    in<QLineEdit>(&dlg, "tFind")->setText(QStringLiteral("é"));
    in<QLineEdit>(&dlg, "tRep")->setText(QStringLiteral("e"));
    dlg.show();
    in<QPushButton>(&dlg, button)->click();
    EXPECT_FALSE(dlg.isVisible());
    const bool replace = std::string(button) == "Command1";
    EXPECT_EQ(dlg.result(), replace ? QDialog::Accepted : QDialog::Rejected);
    // The texts can be read after either button, in UTF-8, where é is the two bytes C3 A9. Whether
    // to replace is told by result() alone, so a caller has to look at that first.
    EXPECT_EQ(dlg.findText(), "\xC3\xA9");
    EXPECT_EQ(dlg.replacementText(), "e");
  }
}

TEST_F(RenamingWindowTest, ReplaceDialogShowsItsCaptionsWhole) {
  ui::FrmReplace dlg(window.get());
  for (const char* name : {"Label1", "Label2"}) {
    auto* l = in<QLabel>(&dlg, name);
    SCOPED_TRACE(l->text().toStdString());
    // A caption wider than its label would be cut off, and one that reaches the field would run
    // under it.
    EXPECT_LE(l->sizeHint().width(), l->width());
    EXPECT_LT(l->x() + l->width(), in<QLineEdit>(&dlg, "tFind")->x());
  }
}

TEST_F(RenamingWindowTest, EditorBuildsAndSavesTheScript) {
  // Loading keeps the spaces around a command but drops the line "ab", so three lines in the file
  // become two in the list.
  writeFile(script(), "  Uppercase  \r\nab\r\nAlphabetize");
  ui::FrmRScript* editor = openEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Renaming Script Editor"));
  auto* commands = in<QListWidget>(editor, "List1");
  auto* lines = in<QListWidget>(editor, "List2");
  ASSERT_EQ(commands->count(), 9);
  EXPECT_EQ(rows(lines), (std::vector<std::string>{"  Uppercase  ", "Alphabetize"}));
  EXPECT_EQ(in<QPushButton>(editor, "Command2")->text(), QStringLiteral("Save && Exit"));

  // Nothing is added until a name is chosen; choosing one shows what it does.
  in<QPushButton>(editor, "Command1")->click();
  EXPECT_EQ(lines->count(), 2);
  commands->setCurrentRow(7);
  EXPECT_EQ(in<QLabel>(editor, "LblDescription")->text().toStdString(),
            "Numbers will be added before each ROM in assending order.");
  in<QPushButton>(editor, "Command1")->click();
  commands->setCurrentRow(0);
  in<QPushButton>(editor, "Command1")->click();
  EXPECT_EQ(rows(lines), (std::vector<std::string>{"  Uppercase  ", "Alphabetize", "Add Numbers",
                                                   "No GoodNes"}));

  // "up" at the top and "down" at the bottom do nothing; the moved line stays current.
  lines->setCurrentRow(3);
  // Command5 is "down" and Command4 "up". The line at 3 cannot go down, then goes up to 2 and to
  // 1, which places "No GoodNes" between "  Uppercase  " and "Alphabetize".
  in<QPushButton>(editor, "Command5")->click();
  in<QPushButton>(editor, "Command4")->click();
  in<QPushButton>(editor, "Command4")->click();
  EXPECT_EQ(lines->currentRow(), 1);
  lines->setCurrentRow(0);
  in<QPushButton>(editor, "Command4")->click();
  EXPECT_EQ(rows(lines), (std::vector<std::string>{"  Uppercase  ", "No GoodNes", "Alphabetize",
                                                   "Add Numbers"}));

  // "del" makes the next line current, or the new last one.
  lines->setCurrentRow(0);
  // Four lines become three and the current row stays 0. Deleting row 2 of those three leaves no
  // line after it, so row 1 becomes current.
  in<QPushButton>(editor, "Command6")->click();
  EXPECT_EQ(lines->currentRow(), 0);
  lines->setCurrentRow(2);
  in<QPushButton>(editor, "Command6")->click();
  EXPECT_EQ(lines->currentRow(), 1);
  EXPECT_EQ(rows(lines), (std::vector<std::string>{"No GoodNes", "Alphabetize"}));

  in<QPushButton>(editor, "Command2")->click();
  // CR LF stands between the lines, with none after the last one.
  EXPECT_EQ(ReadWholeFile(script()), "No GoodNes\r\nAlphabetize");
  // The editor is deleted through a posted event, which would otherwise wait for an event loop
  // that this test does not run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->findChild<ui::FrmRScript*>("FrmRScript"), nullptr);
}

TEST_F(RenamingWindowTest, EditorCancelTouchesNoFileAndOneEditorOpensAtATime) {
  ui::FrmRScript* editor = openEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(openEditor(), editor);
  in<QListWidget>(editor, "List1")->setCurrentRow(4);
  // Adds a line, so that Cancel has a change to throw away.
  in<QPushButton>(editor, "Command1")->click();
  in<QPushButton>(editor, "Command3")->click();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(fs::exists(script()));
  // Removes the cancelled editor first, so that openEditor() cannot find the old one by its name.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Saving an empty script still makes the file, so running no longer complains.
  editor = openEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(in<QListWidget>(editor, "List2")->count(), 0);
  in<QPushButton>(editor, "Command2")->click();
  EXPECT_EQ(FileExists(script()), 1);
  EXPECT_EQ(ReadWholeFile(script()), "");
}

TEST_F(RenamingWindowTest, BothRunItemsReplayTheScript) {
  fill({"Super_mario (U)", "Castlevania (U)"});
  get<QAction>("m_runrenamingscript")->trigger();
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{renaming::kNoScriptMessage});

  // The order of the lines matters: "(U)" goes first, then the titles are sorted, and the numbers
  // come last and follow the sorted order. Two titles need only one digit.
  renaming::SaveScript(script(), {"No GoodNes", "Propercase", "Alphabetize", "Add Numbers"});
  get<QAction>("m_runrenamingscript")->trigger();
  EXPECT_EQ(listRows(),
            (std::vector<std::string>{row32("1. Castlevania"), row32("2. Super_mario")}));
  // Works on the result of the first script, so the numbers just added are what it takes away.
  renaming::SaveScript(script(), {"Remove Numbers", "Uppercase"});
  get<QAction>("m_runscript")->trigger();
  EXPECT_EQ(listRows(), (std::vector<std::string>{row32("CASTLEVANIA"), row32("SUPER_MARIO")}));
  // Still the one message from the run without a script; neither replay added another.
  EXPECT_EQ(dialogs.messages().size(), 1u);
}

}  // namespace
}  // namespace quarvel::test
