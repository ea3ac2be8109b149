/*
 * Lays out the fixed-size, modal About window in its constructor: icon, product name, version,
 * licence, a link to the guide and an Okay button. Positions are given in design units and scaled
 * by the widget helpers, so the window follows the design font. After construction it only reacts
 * to the link, which Qt opens itself, and to Okay, which closes the dialog.
 */
#include "ui/FrmAbout.h"

#include <QApplication>
#include <QUrl>

#include "program/startup.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

FrmAbout::FrmAbout(QWidget* owner, const std::filesystem::path& guide)
    : QDialog(owner, Qt::Dialog | kTitleAndClose) {
  setObjectName("FrmAbout");
  setWindowTitle(QStringLiteral("About"));
  setModal(true);
  const QFont f = useDesignFont(this);
  // Without an owner there is no window icon to borrow, so the program's own is used for both the
  // title bar and the picture.
  const QIcon icon = owner ? owner->windowIcon() : programIcon();
  setWindowIcon(icon);

  pIcon = label(this, "pIcon", {}, {12, 12, 32, 32});
  pIcon->setPixmap(icon.pixmap(32, 32));
  QLabel* product = label(this, "Label1", QStringLiteral("Quarvel"), {56, 10, 260, 20});
  // Enlarged relative to the design font, so the name keeps its proportion: a 10 point font gives
  // 15 points.
  QFont big = f;
  big.setPointSizeF(f.pointSizeF() * 1.5);
  big.setBold(true);
  product->setFont(big);
  lblver =
      label(this, "lblver",
            QStringLiteral("Version: ") + QString::fromStdString(kVersionText) +
                QStringLiteral(" (Build: ") + QString::number(kVersionRevision) + QLatin1Char(')'),
            {56, 32, 260, 16});
  // There is no author's address or home page to give: the program comes with
  // its guide, and its version and licence say the rest.
  label(this, "Label3",
        QStringLiteral("Quarvel %1, by the Quarvel developers. Licence: GNU General Public "
                       "License, version 3 or later.")
            .arg(QStringLiteral(QUARVEL_VERSION)),
        {12, 56, 336, 30})
      ->setWordWrap(true);
  QLabel* home = label(this, "Label4", QStringLiteral("Guide: "), {12, 88, 60, 16});
  home->adjustSize();
  const QString guideText = QString::fromStdString(guide.string());
  // Both values go into one arg call, which substitutes in a single pass, so a percent sign in the
  // path is not taken for a place marker.
  Label5 = label(this, "Label5",
                 QStringLiteral("<a href=\"%1\">%2</a>")
                     .arg(QUrl::fromLocalFile(guideText).toString(), guideText.toHtmlEscaped()),
                 {12, 88, 336, 16});
  // The link starts one pixel past the shrunken caption and gives up the caption's width, keeping
  // its right edge. Unscaled, a 40 pixel caption at 12 puts the link at 52 with width 296, ending
  // at 348 as before.
  Label5->setGeometry(home->geometry().right() + 1, Label5->y(), Label5->width() - home->width(),
                      Label5->height());
  // A link: in the palette's link colour, underlined, the hand cursor, opened by
  // the desktop's own handler.
  Label5->setTextFormat(Qt::RichText);
  Label5->setOpenExternalLinks(true);
  Label5->setCursor(Qt::PointingHandCursor);
  Label5->setToolTip(guideText);
  QLabel* read = label(this, "Label6",
                       QStringLiteral("Read 'Quarvel.txt' shipped with the program for extensive "
                                      "information about the program, it's usage, and the "
                                      "contributing authors."),
                       {12, 108, 336, 44});
  read->setWordWrap(true);
  Command1 = button(this, "Command1", QStringLiteral("Okay"), {268, 158, 80, 24});
  Command1->setDefault(true);
  connect(Command1, &QPushButton::clicked, this, [this] { accept(); });

  setFixedSize(designSize(360, 192));
  centreOnScreen(this);
}

}  // namespace quarvel::ui
