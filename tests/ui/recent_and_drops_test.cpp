// Recent projects in the File menu, projects dropped on the window, and rows
// dragged to a new place.
#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "core/files.h"
#include "romlist/project.h"
#include "romlist/recent.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// Opens projects from the recent menu and by drops, and moves rows by drops, using hand-made
// events in place of a real mouse drag. project() writes a project file through a session of its
// own, so the window knows nothing of it until the test notes it as recent or drops it. drop()
// sends the enter event and then the drop, and expects both to be accepted. Results are read from
// the stored titles, the list and the recorded dialogs, with answers queued before the action that
// asks for them.
class RecentTest : public WindowTest {
 protected:
  fs::path project(const std::string& name, const std::vector<std::string>& titles) {
    Session other(home.paths());
    for (size_t i = 0; i < titles.size(); ++i) {
      other.roms[int(i)].FileDir = "/roms";
      other.roms[int(i)].FileName = titles[i] + ".nes";
      other.roms[int(i)].Title = titles[i];
    }
    const fs::path p = home.root() / name;
    romlist::SaveProject(other, p);
    return p;
  }
  QStringList recentEntries() {
    // The menu is never really opened here, so its signal is emitted by hand to bring the entries
    // up to date before they are read.
    emit get<QMenu>("m_file")->aboutToShow();
    QStringList t;
    for (QAction* a : get<QMenu>("m_recent")->actions())
      if (!a->isSeparator()) t << a->text();
    return t;
  }
  void drop(QWidget* on, const QList<QUrl>& urls, QPoint at = {5, 5}) {
    QMimeData mime;
    mime.setUrls(urls);
    // sendEvent delivers at once, so the mime data may live on the stack. A drag enter goes first,
    // as in a real drag, where a widget that refuses it gets no drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent d(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &d);
    EXPECT_TRUE(d.isAccepted());
    // Lets work that the drop has put in the event queue run before the caller looks at the
    // result.
    QCoreApplication::processEvents();
  }
  static QUrl url(const fs::path& p) { return QUrl::fromLocalFile(QString::fromStdString(p)); }
};

TEST_F(RecentTest, TheMenuListsOpenedProjectsAndOpensThem) {
  const auto a = project("a.qvr", {"Alpha"});
  const auto b = project("b.qvr", {"Beta", "Bravo"});
  romlist::noteRecentProject(home.paths(), a);
  // Noted last, so b.qvr stands first in the menu and a.qvr second.
  romlist::noteRecentProject(home.paths(), b);
  startQuietly();
  EXPECT_EQ(recentEntries(),
            (QStringList{QStringLiteral("&1 ") + QString::fromStdString(b.string()),
                         QStringLiteral("&2 ") + QString::fromStdString(a.string()),
                         QStringLiteral("&Clear Menu")}));
  get<QAction>("m_recent2")->trigger();
  EXPECT_EQ(storedTitles(), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(listRows(), std::vector<std::string>{row32("Alpha")});
  // Opened: first in the menu now.
  EXPECT_TRUE(recentEntries()[0].endsWith(QStringLiteral("a.qvr")));

  fs::remove(b);
  // Opening a.qvr pushed b.qvr down to second place, so the same action now names the removed
  // file. The failure gives one message, takes the entry off the menu and leaves the open project
  // alone.
  get<QAction>("m_recent2")->trigger();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(recentEntries().size(), 2);  // a.qvr and Clear Menu
  EXPECT_EQ(storedTitles(), std::vector<std::string>{"Alpha"});

  get<QAction>("m_recentclear")->trigger();
  EXPECT_EQ(recentEntries(), QStringList{QStringLiteral("&Clear Menu")});
  EXPECT_FALSE(get<QAction>("m_recentclear")->isEnabled());
}

TEST_F(RecentTest, AProjectDroppedOnTheWindowOpensAfterTheQuestion) {
  // The capital extension checks that a project is recognised whatever the case of its letters.
  const auto p = project("dropped.QVR", {"One", "Two"});
  startQuietly();
  fill({"Unsaved"});
  dialogs.queueAnswer(Answer::Cancel);
  drop(window.get(), {url(p)});
  EXPECT_EQ(dialogs.questions(), std::vector<std::string>{"Save changes to Untitled?"});
  EXPECT_EQ(storedTitles(), std::vector<std::string>{"Unsaved"});

  dialogs.queueAnswer(Answer::No);
  // In a scroll area the viewport is the widget under the mouse, so a drop on the list arrives
  // there and not at List1 itself.
  drop(get<QWidget>("List1")->findChild<QWidget*>("qt_scrollarea_viewport"), {url(p)});
  EXPECT_EQ(storedTitles(), (std::vector<std::string>{"One", "Two"}));
  EXPECT_TRUE(dialogs.messages().empty());  // not refused as "not a NES rom"

  // ROMs dropped on the window outside the list are added as on the list.
  drop(window.get(), {url(rom("Three.nes"))});
  EXPECT_EQ(storedTitles(), (std::vector<std::string>{"One", "Two", "Three"}));
}

TEST_F(RecentTest, ARowDraggedToAnotherPlaceMovesAsOneUndoStep) {
  startQuietly();
  fill({"A", "B", "C", "D"});
  auto* list = get<QListWidget>("List1");
  window->show();
  const struct {
    int from;
    int onto;
    bool lowerHalf;
    std::vector<std::string> after;
  } cases[] = {
      {0, 2, true, {"B", "C", "A", "D"}},   // after C
      {3, 0, false, {"D", "A", "B", "C"}},  // before A
      {1, 1, false, {"A", "B", "C", "D"}},  // onto itself: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    fill({"A", "B", "C", "D"});
    // Filling the list may leave steps of its own; after this the history can hold nothing but the
    // move.
    session->history.clear();
    list->setCurrentRow(c.from);
    // mimeData() returns a new object that belongs to the caller.
    std::unique_ptr<QMimeData> mime(list->model()->mimeData({list->model()->index(c.from, 0)}));
    const QRect r = list->visualRect(list->model()->index(c.onto, 0));
    // One pixel inside the row's lower or upper edge: the lower half means after the row, the
    // upper half before it.
    const QPoint at(r.center().x(), c.lowerHalf ? r.bottom() - 1 : r.top() + 1);
    QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QDropEvent d(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &d);
    QCoreApplication::processEvents();
    EXPECT_EQ(storedTitles(), c.after);
    EXPECT_EQ(list->count(), 4);
    // Only the drop onto itself leaves A and B in front, and it must not leave an empty undo step.
    if (c.after[0] == "A" && c.after[1] == "B") {
      EXPECT_FALSE(session->history.canUndo());
      continue;
    }
    // The moved row stays current. A taken from 0 and put after C lands at 2, since B and C each
    // move up by one; D put before A lands at 0.
    EXPECT_EQ(list->currentRow(), c.from == 0 ? 2 : 0);
    EXPECT_EQ(session->history.undoName(), "Move");
    session->history.undo(session->roms);
    EXPECT_EQ(storedTitles(), (std::vector<std::string>{"A", "B", "C", "D"}));
  }
}

}  // namespace
}  // namespace quarvel::test
