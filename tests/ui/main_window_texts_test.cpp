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

}  // namespace
}  // namespace quarvel::test
