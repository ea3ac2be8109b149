// The menus answer the keys every desktop program answers, and the Help menu
// opens the guide.
#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "main_window_names.h"
#include "support/recording_starter.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {

class MenusTest : public WindowTest {};

TEST_F(MenusTest, EntriesCarryTheirKeysAndShowThem) {
  startQuietly();
  const struct {
    const char* action;
    QKeySequence keys;
  } cases[] = {
      {"m_new", QKeySequence(Qt::CTRL | Qt::Key_N)},
      {"m_load", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"m_save", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {"m_saveas", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
      {"m_buildv8", QKeySequence(Qt::CTRL | Qt::Key_B)},
      {"m_exit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"m_userguide", QKeySequence(Qt::Key_F1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    auto* a = get<QAction>(c.action);
    EXPECT_EQ(a->shortcut(), c.keys);
  }
  // About stays in File and is in Help as well.
  EXPECT_EQ(get<QAction>("m_about")->text(), QStringLiteral("&About..."));
  EXPECT_EQ(get<QAction>("m_helpabout")->text(), QStringLiteral("&About..."));
  EXPECT_TRUE(get<QMenu>("m_help")->actions().contains(get<QAction>("m_userguide")));
  // The buttons whose faces say little say it in a tip.
  for (const char* name : {"bSplash", kChooseEmulator, kDir, kBuildMenu, kRenamingTools})
    EXPECT_FALSE(get<QPushButton>(name)->toolTip().isEmpty()) << name;
}

TEST_F(MenusTest, CtrlBBuildsWithoutThePopUpMenuAndCtrlSSaves) {
  startQuietly();
  fill({"Game"});
  window->show();
  QApplication::setActiveWindow(window.get());
  get<QWidget>("List1")->setFocus();
  QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier);
  ASSERT_EQ(dialogs.fileRequests().size(), 1u);  // the build asks for its output file
  EXPECT_EQ(dialogs.fileRequests()[0].kind, FileDialogRequest::Save);
  EXPECT_NE(dialogs.fileRequests()[0].filter.find("gba"), std::string::npos);

  const auto project = home.root() / "p.qvr";
  dialogs.queueFile(project);
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(std::filesystem::exists(project));
}

TEST_F(MenusTest, F1OpensTheGuideWithTheDesktopsHandler) {
  startQuietly();
  RecordingStarter starter;
  session->programStarter = &starter;
  get<QAction>("m_userguide")->trigger();  // no guide in the program folder
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("Quarvel.txt' was not found"), std::string::npos);
  EXPECT_TRUE(starter.opened.empty());

  writeFile(session->paths.userGuide(), "The guide.");
  get<QAction>("m_userguide")->trigger();
  EXPECT_EQ(starter.opened, std::vector<std::filesystem::path>{session->paths.userGuide()});
  EXPECT_EQ(dialogs.messages().size(), 1u);
}

}  // namespace
}  // namespace quarvel::test
