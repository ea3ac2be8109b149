// Every message and question stands over the window whose action raised it,
// and the focus goes back to where it was in that window.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "core/files.h"
#include "splitter/image_fixtures.h"
#include "ui/FrmSplitter.h"
#include "ui/QtDialogs.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// Checks which window a dialog is opened over, and where the focus lies once a dialog or a long
// action has ended. Two tests work the main window through its menu actions and buttons and read
// the owners that `dialogs` recorded. The last one puts OwnedDialogs over QtDialogs and looks at
// the QMessageBox itself, with another window active and the focus moved meanwhile.
class DialogOwnerTest : public WindowTest {};

TEST_F(DialogOwnerTest, AToolWindowsQuestionBelongsToTheToolWindow) {
  startQuietly();
  const fs::path image = home.root() / "c.gba";
  writeFile(image, newLayoutImage(emulatorImage("8"), {built("Alpha", nesRom())}));
  const fs::path out = home.root() / "Alpha.nes";
  // Alpha.nes exists before the splitter comes to write it, so the write has to ask first; with No
  // queued, the file must still read "mine".
  writeFile(out, "mine");
  WriteINI(home.configDir() / "Selvane.ini", "eater", "file", image.string());
  window->show();
  get<QAction>("m_romsplit")->trigger();
  ui::FrmSplitter* splitter = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<ui::FrmSplitter*>(w); s && s->isVisible()) splitter = s;
  ASSERT_TRUE(splitter);
  splitter->findChild<QPushButton*>("Command8")->click();
  splitter->findChild<QListWidget*>("List1")->item(0)->setCheckState(Qt::Checked);
  dialogs.queueFile(out);
  dialogs.queueAnswer(Answer::No);
  splitter->findChild<QPushButton*>("Command2")->click();
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questionOwners()[0], static_cast<QWidget*>(splitter));
  EXPECT_EQ(ReadWholeFile(out), "mine");

  // The main window's own message stands over the main window, the splitter open or not.
  get<QAction>("m_removenumbers")->trigger();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messageOwners()[0], static_cast<QWidget*>(window.get()));
  EXPECT_EQ(dialogs.owner(), nullptr);  // no owner is left behind
  splitter->close();
}

TEST_F(DialogOwnerTest, AddingGivesTheFocusBackToTheControlThatStartedIt) {
  rom("a.nes");
  rom("b.nes");
  startQuietly({{"files", "path", (home.root() / "roms").string()}});
  window->show();
  QApplication::setActiveWindow(window.get());
  auto* files = get<QListWidget>("File1");
  ASSERT_EQ(files->count(), 2);
  for (QWidget* starter :
       {static_cast<QWidget*>(get<QPushButton>("Command1")), static_cast<QWidget*>(files)}) {
    SCOPED_TRACE(starter->objectName().toStdString());
    starter->setFocus();
    bool disabledMeanwhile = false;
    // Runs while the files are being added. Qt takes the focus from a widget that gets disabled,
    // so the button that started the work has the focus afterwards only if the window gives it
    // back.
    dialogs.onPump = [&] { disabledMeanwhile = !get<QWidget>("Command1")->isEnabled(); };
    files->selectAll();
    if (starter == files)
      emit files->itemDoubleClicked(files->item(0));
    else
      get<QPushButton>("Command1")->click();
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_EQ(window->focusWidget(), starter);
  }
  // Two rounds with both files selected make 2 + 2 = 4: a double click on one row adds the whole
  // selection, and a file already listed is added again.
  EXPECT_EQ(session->roms.count(), 4);
}

TEST(QtDialogsOwner, AMessageStandsOverItsOwnerAndGivesTheFocusBack) {
  QWidget owner, other;
  auto* edit = new QLineEdit(&owner);
  auto* second = new QLineEdit(&owner);
  second->move(0, 30);
  owner.show();
  other.show();
  QApplication::setActiveWindow(&owner);
  edit->setFocus();
  QApplication::setActiveWindow(&other);  // another window active when the message comes

  ui::QtDialogs base;
  OwnedDialogs dialogs(base, static_cast<QWidget*>(&owner));
  QWidget* parentSeen = nullptr;
  // Queued before message(), which blocks until the box is closed. The timer fires inside that
  // nested event loop, where the box is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box);
    parentSeen = box->parentWidget();
    second->setFocus();  // whatever happens meanwhile
    box->accept();
  });
  dialogs.message("Done");
  EXPECT_EQ(parentSeen, &owner);
  // focusWidget() is the window's own record of its focus child and holds even while the window is
  // not active. It was last moved to `second`, so finding `edit` shows that the focus was put
  // back, not merely left alone.
  EXPECT_EQ(owner.focusWidget(), edit);
  EXPECT_EQ(base.owner(), nullptr);
}

}  // namespace
}  // namespace quarvel::test
