#include "ui/FrmRAWView.h"

#include <QPixmap>
#include <QShortcut>

#include "splash/viewer.h"
#include "ui/PictureLoader.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

FrmRAWView::FrmRAWView(const Paths& paths, UserDialogs& dialogs, QWidget* owner)
    : QWidget(owner, Qt::Window | kTitleOnly), ui_(dialogs, static_cast<QWidget*>(this)) {
  setObjectName("FrmRAWView");
  rememberPlace(this, paths);
  setWindowTitle(QStringLiteral("240x160 .RAW viewer"));
  setAttribute(Qt::WA_DeleteOnClose);
  useOwnerIcon(this, owner);
  // The designed layout, grown with the desktop's font, as the main window's.
  useDesignFont(this, font());
  closeOnEscape(this);

  pRaw = place<QLabel>(this, "pRaw", {8, 8, splash::kWidth, splash::kHeight});
  pRaw->setStyleSheet(QStringLiteral("background: black;"));

  Command1 = button(this, "Command1", QStringLiteral("Open File"), {8, 174, 78, 23});
  Command3 = button(this, "Command3", QStringLiteral("Save as .bmp"), {89, 174, 78, 23});
  Command2 = button(this, "Command2", QStringLiteral("Cancel"), {170, 174, 78, 23});
  // Nothing to save until a file has been opened.
  Command3->setEnabled(false);

  lblloading = place<QLabel>(this, "lblloading", {8, 202, 240, 18});
  lblloading->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  QFont bold = lblloading->font();
  bold.setBold(true);
  lblloading->setFont(bold);
  // The status stands out by its weight, in the palette's text colour: a fixed
  // dark red could not be read on a dark palette.

  connect(Command1, &QPushButton::clicked, this, &FrmRAWView::onOpen);
  connect(Command3, &QPushButton::clicked, this, &FrmRAWView::onSave);
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);
  // The window has no close box; Escape is the keyboard's Cancel.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);

  setFixedSize(designSize(256, 228));
}

void FrmRAWView::setStatus(const std::string& text) { lblloading->setText(qs(text)); }

void FrmRAWView::onOpen() {
  splash::openRawView(
      ui_, [this](const std::string& s) { setStatus(s); },
      [this](const splash::Picture& p) {
        shown_ = p;
        pRaw->setPixmap(QPixmap::fromImage(toQImage(p)));
        Command3->setEnabled(true);
      },
      &rawFile_);
}

void FrmRAWView::onSave() {
  if (!shown_) return;
  splash::saveBmpView(
      ui_, *shown_, [this](const std::string& s) { setStatus(s); }, rawFile_);
}

}  // namespace quarvel::ui
