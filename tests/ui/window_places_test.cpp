// Tool windows reopen where the user left them, as long as that place is on a
// screen; a window never moved, or left where no screen is now, opens as designed.
#include <QAction>
#include <QApplication>
#include <QScreen>

#include "core/ini.h"
#include "ui/WidgetKit.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {

class WindowPlacesTest : public WindowTest {
 protected:
  // Opens a tool window through the main window's menu and returns it.
  QWidget* open(const char* action, const char* name) {
    get<QAction>(action)->trigger();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
    ADD_FAILURE() << "no window " << name;
    return nullptr;
  }
  // Closes it as the user does; it goes, and the next one opened is a new one.
  static void close(QWidget* w) {
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::string stored(const char* name) const {
    return ReadINI(home.configDir() / "Selvane.ini", ui::kPlacesSection, name);
  }
  void store(const char* name, const std::string& place) const {
    WriteINI(home.configDir() / "Selvane.ini", ui::kPlacesSection, name, place);
  }
};

TEST_F(WindowPlacesTest, EveryToolWindowReopensWhereItWasLeftWhileThatIsOnAScreen) {
  startQuietly();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    const char* action;
    const char* name;
  } tools[] = {{"m_ss8", "FrmSS8"},
               {"m_seperator", "FrmSeperator"},
               {"m_extrenamer", "FrmRenamer"},
               {"m_romsplit", "FrmSplitter"},
               {"m_raw2bmp", "FrmRAWView"},
               {"m_editscript", "FrmRScript"}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.name);
    // Opened and closed where it was put, it keeps no place of its own.
    QWidget* w = open(t.action, t.name);
    ASSERT_NE(w, nullptr);
    const QPoint designed = w->pos();
    close(w);
    EXPECT_EQ(stored(t.name), "");

    // Moved, it is kept where it was left, and the next one opens there.
    w = open(t.action, t.name);
    const QPoint moved = screen.topLeft() + QPoint(17, 23);
    w->move(moved);
    const QSize size = w->size();
    close(w);
    EXPECT_EQ(stored(t.name), std::to_string(moved.x()) + "," + std::to_string(moved.y()) + "," +
                                  std::to_string(size.width()) + "," +
                                  std::to_string(size.height()));
    w = open(t.action, t.name);
    EXPECT_EQ(w->pos(), moved);
    close(w);

    // A place no screen shows any more, or one the window would hang out of,
    // is not taken: the window opens as designed.
    for (const QPoint gone : {QPoint(5000, 4000), screen.bottomRight() - QPoint(20, 20),
                              screen.topLeft() - QPoint(40, 0)}) {
      store(t.name, std::to_string(gone.x()) + "," + std::to_string(gone.y()) + ",100,100");
      w = open(t.action, t.name);
      EXPECT_EQ(w->pos(), designed) << gone.x() << "," << gone.y();
      close(w);
    }
  }
}

// A window that can be resized gets its size back too, within its limits; a
// fixed one keeps its own, and a place that cannot be read is none.
TEST_F(WindowPlacesTest, AResizableWindowGetsItsSizeBack) {
  const auto make = [this](bool fixed) {
    auto w = std::make_unique<QWidget>(nullptr, Qt::Window);
    w->setObjectName(QStringLiteral("Probe"));
    ui::rememberPlace(w.get(), home.paths());
    if (fixed) {
      w->setFixedSize(300, 200);
    } else {
      w->resize(300, 200);
      w->setMinimumSize(150, 100);
    }
    return w;
  };
  auto w = make(false);
  w->show();
  w->move(30, 40);  // where its frame stands
  w->resize(420, 260);
  w->hide();
  EXPECT_EQ(stored("Probe"), "30,40,420,260");
  w = make(false);
  w->show();
  EXPECT_EQ(w->pos(), QPoint(30, 40));
  EXPECT_EQ(w->size(), QSize(420, 260));
  w.reset();

  store("Probe", "30,40,20,20");  // below its least size
  w = make(false);
  w->show();
  EXPECT_EQ(w->size(), QSize(150, 100));
  w.reset();
  w = make(true);
  w->show();
  EXPECT_EQ(w->pos(), QPoint(30, 40));
  EXPECT_EQ(w->size(), QSize(300, 200));
  w.reset();

  for (const char* bad : {"30,40", "x,40,300,200", "30,40,0,200", ""}) {
    store("Probe", bad);
    w = make(false);
    const QPoint before = w->pos();
    w->show();
    EXPECT_EQ(w->pos(), before) << bad;
    EXPECT_EQ(w->size(), QSize(300, 200)) << bad;
    w.reset();
  }
}

}  // namespace
}  // namespace quarvel::test
