#include "ui/FrmPicConvert.h"

#include <QCloseEvent>
#include <QPixmap>
#include <QShowEvent>

#include "ui/PictureLoader.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

FrmPicConvert::FrmPicConvert(UserDialogs& dialogs, std::filesystem::path source, QWidget* owner)
    : QWidget(owner, Qt::Window | kTitleOnly),
      ui_(dialogs, static_cast<QWidget*>(this)),
      PicConvertSource(std::move(source)) {
  setObjectName("FrmPicConvert");
  setWindowTitle(QStringLiteral("Picture is Converting..."));
  useOwnerIcon(this, owner);
  // The designed layout, grown with the desktop's font, as the main window's.
  useDesignFont(this, font());

  pic = place<QLabel>(this, "pic", {8, 8, splash::kWidth, splash::kHeight});
  pic->setStyleSheet(QStringLiteral("background: black;"));

  // Only its size matters: the loaded picture's natural size in pixels.
  Bpic = named<QLabel>(this, "Bpic");
  Bpic->setStyleSheet(QStringLiteral("background: black;"));
  Bpic->hide();

  Label1 = label(this, "Label1", QStringLiteral("Currently Converting:"), {8, 172, 200, 16});
  lblfname = place<QLabel>(this, "lblfname", {8, 188, 240, 16});
  lblper = label(this, "lblper", QStringLiteral("0%"), {188, 172, 60, 16});
  lblper->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  setFixedSize(designSize(256, 210));
}

void FrmPicConvert::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The work starts once the window is on screen, from the event loop, so the
  // code that showed it goes on first.
  if (!started_) QMetaObject::invokeMethod(this, &FrmPicConvert::run, Qt::QueuedConnection);
}

void FrmPicConvert::closeEvent(QCloseEvent* event) {
  // Closed from outside (the program is ending): stop at the next step.
  if (running_) abandoned_ = true;
  event->accept();
}

void FrmPicConvert::run() {
  if (started_) return;
  started_ = true;
  running_ = true;
  if (!isVisible()) show();
  const std::optional<std::filesystem::path> written =
      splash::PicConvert(ui_, PicConvertSource, loadPictureForConverter, *this);
  running_ = false;
  if (written && !abandoned_)
    emit converted(QFile::decodeName(QByteArray::fromStdString(written->native())));
  close();
  deleteLater();
}

void FrmPicConvert::showSource(const std::filesystem::path& source) {
  const QString path = QFile::decodeName(QByteArray::fromStdString(source.native()));
  lblfname->setToolTip(path);
  // A long path keeps its beginning and its file name.
  lblfname->setText(lblfname->fontMetrics().elidedText(path, Qt::ElideMiddle, lblfname->width()));
}

void FrmPicConvert::showLoaded(const splash::Picture& picture) {
  // The holder takes the picture's size in its file, also when it was decoded smaller.
  if (picture.fileWidth > 0)
    Bpic->resize(picture.fileWidth, picture.fileHeight);
  else
    Bpic->resize(picture.width, picture.height);
}

void FrmPicConvert::showCanvas(const splash::Picture& canvas) {
  pic->setPixmap(QPixmap::fromImage(toQImage(canvas)));
  pic->repaint();
}

void FrmPicConvert::showPercent(int percent) {
  lblper->setText(QString::number(percent) + QLatin1Char('%'));
}

}  // namespace quarvel::ui
