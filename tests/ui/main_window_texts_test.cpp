// Texts of the main window that can outgrow their place: the totals of
// "Global Information" keep apart and show whole or elided, never cut.
#include <QGroupBox>

#include "window_fixture.h"

namespace quarvel::test {
namespace {

class TotalsTextTest : public WindowTest {};

TEST_F(TotalsTextTest, TheTwoTotalsKeepAGapAndALongTotalIsElidedWithItsToolTip) {
  startQuietly();
  auto* bits = dynamic_cast<ui::ElidedLabel*>(get<QLabel>("Label8"));
  auto* bytes = dynamic_cast<ui::ElidedLabel*>(get<QLabel>("lblgrbyte"));
  ASSERT_NE(bits, nullptr);
  ASSERT_NE(bytes, nullptr);
  EXPECT_LE(bytes->x() + bytes->width(), get<QGroupBox>("frameGlobalInformation")->width());

  // The totals of a large compilation, as calcstats writes them.
  bits->setText(QStringLiteral("114.09mBit"));
  bytes->setText(QStringLiteral("14.26mByte"));
  const int bitsEnd = bits->x() + bits->contentsRect().left() +
                      bits->fontMetrics().horizontalAdvance(bits->shownText());
  const int bytesStart = bytes->x() + bytes->contentsRect().right() + 1 -
                         bytes->fontMetrics().horizontalAdvance(bytes->shownText());
  EXPECT_GE(bytesStart - bitsEnd, 3);  // never one word
  for (auto* l : {bits, bytes}) {
    SCOPED_TRACE(l->objectName().toStdString());
    EXPECT_EQ(l->shownText(), l->text());
    EXPECT_EQ(l->toolTip(), QString());
  }
  // Past what the place holds, the text ends in "…" and the tool tip has it all.
  bits->setText(QStringLiteral("123456789.99mBit"));
  EXPECT_TRUE(bits->shownText().endsWith(QChar(0x2026)));
  EXPECT_EQ(bits->toolTip(), QStringLiteral("123456789.99mBit"));
}

// The largest totals a cart can have (256 Mbit, 32 MByte), here with every digit
// the font's widest, show whole with a visible gap inside the designed row: at
// the design font, at large desktop fonts, and in a wide face, whose two texts
// are then drawn a little smaller.
TEST_F(TotalsTextTest, TheLargestTotalsOfACartShowWholeWithAGapAtAnyFont) {
  const struct {
    const char* what;
    double points;
    int spacing;   // letter spacing in per cent: a face wider than the desktop's usual ones
    bool smaller;  // too wide for the row at its own size
  } cases[] = {{"8 pt", 8, 100, false},
               {"11 pt", 11, 100, false},
               {"16 pt", 16, 100, false},
               {"a wide face at 11 pt", 11, 112, true}};
  const QFont desktop = QApplication::font();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFont f = desktop;
    f.setPointSizeF(c.points);
    f.setLetterSpacing(QFont::PercentageSpacing, c.spacing);
    QApplication::setFont(f);
    startQuietly();
    auto* bits = dynamic_cast<ui::ElidedLabel*>(get<QLabel>("Label8"));
    auto* bytes = dynamic_cast<ui::ElidedLabel*>(get<QLabel>("lblgrbyte"));
    ASSERT_NE(bits, nullptr);
    ASSERT_NE(bytes, nullptr);
    const QFontMetrics full(bits->font());
    QChar widest(u'0');
    for (char16_t d = u'1'; d <= u'9'; ++d)
      if (full.horizontalAdvance(QChar(d)) > full.horizontalAdvance(widest)) widest = QChar(d);
    const QString mbit = QString(3, widest) + u'.' + QString(2, widest) + QStringLiteral("mBit");
    const QString mbyte = QString(2, widest) + u'.' + QString(2, widest) + QStringLiteral("mByte");
    bits->setText(mbit);
    bytes->setText(mbyte);
    for (auto* l : {bits, bytes}) {
      SCOPED_TRACE(l->objectName().toStdString());
      EXPECT_EQ(l->shownText(), l->text());
      EXPECT_EQ(l->toolTip(), QString());
    }
    const int bitsEnd = bits->x() + bits->contentsRect().left() +
                        QFontMetrics(bits->drawnFont()).horizontalAdvance(mbit);
    const int bytesStart = bytes->x() + bytes->contentsRect().right() + 1 -
                           QFontMetrics(bytes->drawnFont()).horizontalAdvance(mbyte);
    EXPECT_GE(bytesStart - bitsEnd, QFontMetrics(bits->drawnFont()).horizontalAdvance(u' '));
    // The row stays where the design puts it.
    EXPECT_EQ(bits->x(), ui::designRect({6, 33, 66, 16}).x());
    EXPECT_EQ(bytes->geometry().right(), ui::designRect({72, 33, 68, 16}).right());
    // Drawn smaller only as far as needed, both alike, never below four fifths.
    if (c.smaller) {
      EXPECT_LT(bits->drawnFont().pointSizeF(), bits->font().pointSizeF());
    }
    EXPECT_GE(bits->drawnFont().pointSizeF(), bits->font().pointSizeF() * 0.8 - 0.01);
    EXPECT_EQ(bytes->drawnFont(), bits->drawnFont());
    window.reset();
  }
  QApplication::setFont(desktop);
}

}  // namespace
}  // namespace quarvel::test
