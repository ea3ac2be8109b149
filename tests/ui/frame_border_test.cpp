// The controls a window places in a titled frame stay inside the frame's
// border and off its title, whatever height the style gives the title.
#include <QApplication>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include "window_fixture.h"

namespace quarvel::test {
namespace {

// Where the style draws the title of `g`.
QRect titleOf(const QGroupBox* g) {
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.textAlignment = g->alignment();
  opt.lineWidth = 1;
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  QStyle* s = g->style();
  return s->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
}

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
      const QRect title = titleOf(g);
      const QRect inside = g->contentsRect();
      for (QWidget* c : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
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
  EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace quarvel::test
