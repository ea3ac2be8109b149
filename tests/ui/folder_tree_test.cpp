// The folder tree every window browses with: the path box (Ctrl+L, Enter, Tab),
// hidden folders, names that are no UTF-8, and standing at a folder at once.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include "support/scripted_dialogs.h"
#include "ui/DirBrowser.h"
#include "ui/DlgDir.h"
#include "ui/QtDialogs.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// The texts of the rows under `parent` of the tree.
std::vector<std::string> rowsUnder(QTreeView* view, const QModelIndex& parent) {
  std::vector<std::string> out;
  for (int r = 0; r < view->model()->rowCount(parent); ++r)
    out.push_back(view->model()->index(r, 0, parent).data().toString().toStdString());
  return out;
}

// The row is in view with the start of its name: wide rows scroll sideways.
bool inView(QTreeView* view, const QModelIndex& index) {
  const QRect r = view->visualRect(index);
  const QRect vp = view->viewport()->rect();
  return r.top() >= vp.top() && r.bottom() <= vp.bottom() && r.left() >= vp.left() &&
         r.left() + 20 <= vp.right();
}

class FolderTreeTest : public ::testing::Test {
 protected:
  TempHome home;
  fs::path base = home.root() / "tree";
  void SetUp() override {
    for (const char* d : {"rocks", "roms/nes", "saves", ".cache/quarvel/roms", ".hidden"})
      fs::create_directories(base / d);
    fs::create_directories(base / "caf\xE9");
  }
  void type(ui::FolderTree& t, const QString& text) {
    t.pathBox()->setFocus();
    t.pathBox()->setText(text);
  }
  QString q(const fs::path& p) { return QString::fromStdString(p.string()); }
};

TEST_F(FolderTreeTest, StandsAtTheFolderAtOnceWithItsNeighboursRead) {
  ScriptedDialogs ui;
  ui::DlgDir d(ui, base / "roms" / "nes", "1");
  // Before any event has run: the folder is current and the folders beside it are there.
  EXPECT_EQ(d.directory(), base / "roms" / "nes");
  auto* view = d.findChild<QTreeView*>("Dir1");
  const QModelIndex current = view->currentIndex();
  EXPECT_EQ(rowsUnder(view, current.parent().parent()),
            (std::vector<std::string>{"caf\xC3\xA9", "rocks", "roms", "saves"}));
  d.show();
  EXPECT_TRUE(inView(view, current));
  QTest::qWait(20);  // and it stays there
  EXPECT_EQ(view->currentIndex(), current);
  EXPECT_TRUE(inView(view, current));
  EXPECT_EQ(d.findChild<QLineEdit*>("Dir1Path")->text(), q(base / "roms" / "nes"));
}

TEST_F(FolderTreeTest, ADeepFolderChosenWhileHiddenIsInViewOnceShown) {
  // Deeper than the narrow tree is wide: the tree must scroll sideways to it.
  fs::path deep = base;
  for (int i = 0; i < 12; ++i) deep /= "level" + std::to_string(i);
  fs::create_directories(deep);
  QWidget window;
  window.resize(120, 200);
  ui::FolderTree tree(&window, "Dir1");
  tree.setGeometry(0, 0, 120, 200);
  ASSERT_TRUE(tree.setDirectory(deep));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QModelIndex current = tree.view()->currentIndex();
  EXPECT_GT(tree.view()->horizontalScrollBar()->value(), 0);
  EXPECT_TRUE(inView(tree.view(), current));
  QTest::qWait(20);  // and it stays there
  EXPECT_TRUE(inView(tree.view(), current));
}

TEST_F(FolderTreeTest, EnterInThePathBoxGoesThereAndShowsAHiddenFolderTypedIn) {
  QWidget window;
  ui::FolderTree tree(&window, "Dir1");
  int changes = 0;
  QObject::connect(&tree, &ui::FolderTree::directoryChanged, [&] { ++changes; });
  ASSERT_TRUE(tree.setDirectory(base));
  const QModelIndex baseIndex = tree.view()->currentIndex();
  EXPECT_EQ(rowsUnder(tree.view(), baseIndex),
            (std::vector<std::string>{"caf\xC3\xA9", "rocks", "roms", "saves"}));

  type(tree, q(base / ".cache" / "quarvel"));
  QTest::keyClick(tree.pathBox(), Qt::Key_Return);
  EXPECT_EQ(tree.directory(), base / ".cache" / "quarvel");
  EXPECT_EQ(rowsUnder(tree.view(), baseIndex),
            (std::vector<std::string>{".cache", "caf\xC3\xA9", "rocks", "roms", "saves"}));
  EXPECT_EQ(changes, 2);

  type(tree, q(base / "nowhere"));  // no such folder: the tree stays
  QTest::keyClick(tree.pathBox(), Qt::Key_Return);
  EXPECT_EQ(tree.directory(), base / ".cache" / "quarvel");

  type(tree, QStringLiteral("../../saves"));  // relative to the current folder
  QTest::keyClick(tree.pathBox(), Qt::Key_Enter);
  EXPECT_EQ(tree.directory(), base / "saves");

  // The folder whose name is no UTF-8 is reached by its bytes.
  tree.view()->setCurrentIndex(tree.view()->model()->index(1, 0, baseIndex));
  EXPECT_EQ(tree.directory(), base / "caf\xE9");
  EXPECT_EQ(tree.pathBox()->text(), q(base) + QStringLiteral("/caf\u00E9"));
}

TEST_F(FolderTreeTest, TabCompletesFolderNames) {
  QWidget window;
  ui::FolderTree tree(&window, "Dir1");
  const struct {
    const char* typed;
    const char* completed;
  } cases[] = {
      {"/sa", "/saves/"},        // one folder begins so
      {"/ro", "/ro"},            // two do, and share no more: they are shown
      {"/rom", "/roms/"},        //
      {"/roms/", "/roms/nes/"},  // the only folder inside
      {"/.ca", "/.cache/"},      // a hidden one when asked for by its dot
      {"/x", "/x"},              // none: Tab leaves the box as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    type(tree, q(base) + QString::fromUtf8(c.typed));
    QTest::keyClick(tree.pathBox(), Qt::Key_Tab);
    EXPECT_EQ(tree.pathBox()->text(), q(base) + QString::fromUtf8(c.completed));
  }
}

// Ctrl+L to the window; true when the path box of its folder tree took the focus.
bool ctrlLFocusesPathBox(QWidget* w) {
  w->activateWindow();
  QApplication::processEvents();
  if (!w->isActiveWindow()) return false;
  QTest::keyClick(w, Qt::Key_L, Qt::ControlModifier);
  auto* box = w->findChild<QLineEdit*>("Dir1Path");
  return box && box->hasFocus();
}

class SteerableTreesTest : public WindowTest {};

TEST_F(SteerableTreesTest, EveryWindowBrowsesWithTheOneTreeAndCtrlLFocusesItsPathBox) {
  startQuietly();
  get<QListWidget>("File1")->setFocus();
  EXPECT_TRUE(ctrlLFocusesPathBox(window.get()));
  EXPECT_EQ(get<QPushButton>("Command2")->text(),
            QStringLiteral("Files"));  // turned to the folders

  std::vector<QWidget*> windows;
  for (const char* action : {"m_seperator", "m_extrenamer"}) {
    get<QAction>(action)->trigger();
    windows.push_back(QApplication::activeWindow());
  }
  ScriptedDialogs ui;
  ui::DlgDir picker(ui, home.root(), "1");
  picker.show();
  windows.push_back(&picker);
  for (QWidget* w : windows) {
    ASSERT_NE(w, nullptr);
    SCOPED_TRACE(w->objectName().toStdString());
    auto* tree = w->findChild<QTreeView*>("Dir1");
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(qobject_cast<ui::FolderTree*>(tree->parentWidget()), nullptr);
    EXPECT_TRUE(ctrlLFocusesPathBox(w));
  }
}

}  // namespace
}  // namespace quarvel::test
