/*
 * Builds the start-up window: two raised captions for name and version, and a line of text that
 * setProgressText replaces as loading advances. Closing the window emits closed(), on which the
 * main window shows itself, so the signal fires whether the program or the user closes it. Merely
 * hiding it emits nothing.
 */
#include "ui/FrmLoading.h"

#include <QCloseEvent>

#include "program/startup.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

// A caption drawn twice: a dark grey copy behind, offset down and right, and the
// text itself in the button-face colour on top, so it looks raised.
void shadowedText(QWidget* parent, const char* front, const char* back, const QString& text,
                  const QFont& font, QPoint at) {
  // The shadow is created first because later siblings are stacked above earlier ones; swapping
  // the two blocks would put the grey copy over the text.
  auto* shadow = new QLabel(text, parent);
  shadow->setObjectName(back);
  shadow->setFont(font);
  QPalette sp = shadow->palette();
  sp.setColor(QPalette::WindowText, Qt::darkGray);
  shadow->setPalette(sp);
  shadow->move(at + QPoint(2, 2));
  // No layout manages these labels, so each must take the size of its text itself.
  shadow->adjustSize();

  auto* label = new QLabel(text, parent);
  label->setObjectName(front);
  label->setFont(font);
  QPalette lp = label->palette();
  lp.setColor(QPalette::WindowText, lp.color(QPalette::Button));
  label->setPalette(lp);
  label->move(at);
  label->adjustSize();
}

}  // namespace

FrmLoading::FrmLoading() : QWidget(nullptr, Qt::Window | kTitleOnly) {
  setObjectName("FrmLoading");
  setWindowTitle(QStringLiteral("Quarvel"));
  setFixedSize(designSize(292, 69));

  QFont product = font();
  product.setBold(true);
  product.setPointSizeF(16 * designScale());
  // Only the top-left corner of the rectangle is used, hence the zero width and height.
  shadowedText(this, "Label2", "Label3", QStringLiteral("Quarvel "), product,
               designRect({10, 4, 0, 0}).topLeft());

  QFont version = font();
  version.setBold(true);
  version.setPointSizeF(9 * designScale());
  shadowedText(this, "Label1", "Label4",
               QStringLiteral("(") + QString::fromStdString(kVersionText) + QStringLiteral(")"),
               version, designRect({150, 14, 0, 0}).topLeft());

  lblloading_ = label(this, "lblloading", QStringLiteral("Loading..."), {10, 42, 272, 18});

  centreOnScreen(this);
}

void FrmLoading::setProgressText(const QString& text) { lblloading_->setText(text); }

void FrmLoading::closeEvent(QCloseEvent* event) {
  // The base handler runs first, so listeners hear of the close after it has been handled.
  QWidget::closeEvent(event);
  emit closed();
}

}  // namespace quarvel::ui
