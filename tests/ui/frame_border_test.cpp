// The controls a window places in a titled frame stay inside the frame's
// border and off its title.
#include <QApplication>
#include <QGroupBox>
#include <QTest>

#include "ui/WidgetKit.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {

// Checks the geometry of controls placed by hand in titled group boxes, in the main window and in
// the FrmSeperator window opened from its menu. A frame's direct children must lie within
// contentsRect() and clear of titleRect(). Nested frames get their own turn, since the search for
// group boxes is recursive.
class FrameBorderTest : public WindowTest {};

TEST_F(FrameBorderTest, PlacedControlsLieWithinTheirFrames) {
  startQuietly();
  window->show();
  get<QAction>("m_seperator")->trigger();
  std::vector<QWidget*> windows{window.get()};
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("FrmSeperator")) windows.push_back(w);
  ASSERT_EQ(windows.size(), 2u);
  int checked = 0;
  for (QWidget* top : windows) {
    for (QGroupBox* g : top->findChildren<QGroupBox*>()) {
      if (g->title().isEmpty() || g->layout()) continue;  // laid-out frames place themselves
      const auto* placed = dynamic_cast<const ui::PlacedFrame*>(g);
      ASSERT_NE(placed, nullptr) << g->objectName().toStdString();
      const QRect title = placed->titleRect();
      // A null rectangle intersects nothing, so without this the title check below could pass
      // without testing anything.
      EXPECT_FALSE(title.isEmpty());
      const QRect inside = g->contentsRect();
      for (QWidget* c : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isHidden() is true of a control that is itself hidden; one whose page is merely not
        // showing is still checked.
        if (c->isHidden()) continue;
        SCOPED_TRACE(g->objectName().toStdString() + " / " + c->objectName().toStdString());
        EXPECT_TRUE(inside.contains(c->geometry()))
            << "at " << c->y() << ".." << c->geometry().bottom() << ", inside " << inside.top()
            << ".." << inside.bottom();
        EXPECT_FALSE(title.intersects(c->geometry()));
        ++checked;
      }
    }
  }
  // Keeps the test from passing with hardly anything compared.
  EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace quarvel::test
