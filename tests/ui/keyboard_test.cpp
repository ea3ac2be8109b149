// The keyboard reaches everything: the preview's controls and keys, the ROM
// list's pop-up menu, a visible focus on every list, Esc on tool windows.
#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "support/gba_program.h"
#include "ui/FrmPreview.h"
#include "ui/FrmSplitter.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {

// Sends key events to windows and checks the focus, the menus and the closing that follow. The
// fixture adds a helper that writes a GBA image, opens the preview on it and makes that the active
// window; it returns null when no preview opens, so the tests assert the pointer first. What a key
// does depends on the widget that gets it: the preview's screen keeps Tab and Space for itself,
// while on a button Tab walks on.
class KeyboardTest : public WindowTest {
 protected:
  ui::FrmPreview* preview() {
    const auto image = home.root() / "game.gba";
    writeGbaProgram(image);
    auto* w = ui::FrmPreview::showImage(*session, dialogs, image, window.get());
    if (w) QApplication::setActiveWindow(w);
    return w;
  }
};

TEST_F(KeyboardTest, ThePreviewsControlsTakeTheFocusAndItsKeysWork) {
  startQuietly();
  auto* w = preview();
  ASSERT_TRUE(w);
  auto* screen = w->findChild<QWidget*>("picScreen");
  EXPECT_EQ(w->focusWidget(), screen);  // playing from the start

  // Tab held on the screen runs fast and keeps the focus there.
  QTest::keyPress(screen, Qt::Key_Tab);
  EXPECT_TRUE(w->fastForward());
  EXPECT_EQ(w->focusWidget(), screen);
  QTest::keyRelease(screen, Qt::Key_Tab);
  EXPECT_FALSE(w->fastForward());

  QTest::keyClick(screen, Qt::Key_Space);
  EXPECT_TRUE(w->paused());
  QTest::keyClick(screen, Qt::Key_Space);
  EXPECT_FALSE(w->paused());

  // From a control, Tab walks on through the others.
  auto* pause = w->findChild<QPushButton*>("cmdPause");
  pause->setFocus();
  QTest::keyClick(pause, Qt::Key_Tab);
  EXPECT_EQ(w->focusWidget(), w->findChild<QWidget*>("cmdReset"));
  // A control with the policy NoFocus would be left out when Tab walks through the window.
  for (const char* name : {"cboScale", "cmdPause", "cmdReset", "cmdShot", "chkKeepSave", "cmdClose",
                           "tblKeys", "cmdChangeKey"})
    EXPECT_NE(w->findChild<QWidget*>(name)->focusPolicy(), Qt::NoFocus) << name;

  // F12 asks where the screenshot goes; Esc closes.
  QTest::keyClick(screen, Qt::Key_F12);
  ASSERT_EQ(dialogs.fileRequests().size(), 1u);
  EXPECT_EQ(dialogs.fileRequests()[0].title, "Save Screenshot");
  QPointer<QWidget> alive = w;
  // Sent to a button and not to the screen, so Esc has to work from a control.
  QTest::keyClick(w->findChild<QWidget*>("cmdShot"), Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(KeyboardTest, AKeyTheGameUsesIsTheGamesOnTheScreen) {
  startQuietly();
  preview::KeyMap keys = preview::KeyMap::load(session->paths.selvaneIni());
  // The local map is not handed to the preview, so the binding has to reach it through the ini
  // file. That is why it is assigned before preview() opens the window.
  keys.assign(preview::GbaKey::A, "Space", session->paths.selvaneIni());
  auto* w = preview();
  ASSERT_TRUE(w);
  auto* screen = w->findChild<QWidget*>("picScreen");
  QTest::keyPress(screen, Qt::Key_Space);
  // With Space bound to A, the press must show up in heldKeys() and must not pause, which is what
  // Space does on the screen when the game has no use for it.
  EXPECT_EQ(w->heldKeys(), preview::keyBit(preview::GbaKey::A));
  EXPECT_FALSE(w->paused());
  QTest::keyRelease(screen, Qt::Key_Space);
  EXPECT_EQ(w->heldKeys(), 0);
  w->close();
}

TEST_F(KeyboardTest, TheListsMenuOpensFromTheKeyboard) {
  startQuietly();
  fill({"One", "Two"});
  window->show();
  QApplication::setActiveWindow(window.get());
  auto* list = get<QListWidget>("List1");
  list->setFocus();
  list->setCurrentRow(1);
  auto* menu = get<QMenu>("m_list1");
  // The keyboard reason marks this as the menu key's event and not a right click. The menu must
  // open without blocking, or sendEvent() would not return in time for the check.
  QContextMenuEvent byMenuKey(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
  QApplication::sendEvent(list, &byMenuKey);
  EXPECT_TRUE(menu->isVisible());
  // Hidden in between, so that the next check can only see a menu opened by Shift+F10.
  menu->hide();
  QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
}

TEST_F(KeyboardTest, EveryListShowsItsFocusAndEscClosesToolWindows) {
  startQuietly();
  window->show();
  get<QAction>("m_romsplit")->trigger();
  ui::FrmSplitter* splitter = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<ui::FrmSplitter*>(w); s && s->isVisible()) splitter = s;
  ASSERT_TRUE(splitter);
  for (QWidget* w : {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(splitter)}) {
    // The search covers nested views too, and the ring has to be a descendant of the view itself
    // to be found by its name.
    for (auto* view : w->findChildren<QAbstractItemView*>()) {
      if (view->objectName() == QLatin1String("sortlist")) continue;  // never shown
      EXPECT_TRUE(view->findChild<QWidget*>("focusRing")) << view->objectName().toStdString();
    }
  }
  QApplication::setActiveWindow(splitter);
  QTest::keyClick(splitter, Qt::Key_Escape);
  EXPECT_FALSE(splitter->isVisible());
}

}  // namespace
}  // namespace quarvel::test
