#include "ui/FrmAbout.h"

#include <QApplication>

#include "core/startup.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

const QString kHomepage = QStringLiteral("https://quarvel.example.org/");

}  // namespace

FrmAbout::FrmAbout(QWidget* owner) : QDialog(owner, Qt::Dialog | kTitleAndClose) {
  setObjectName("FrmAbout");
  setWindowTitle(QStringLiteral("About"));
  setModal(true);
  const QFont f = useCompactFont(this);
  const QIcon icon = owner ? owner->windowIcon() : QApplication::windowIcon();
  setWindowIcon(icon);

  pIcon = label(this, "pIcon", {}, {12, 12, 32, 32});
  pIcon->setPixmap(icon.pixmap(32, 32));
  QLabel* product = label(this, "Label1", QStringLiteral("Quarvel"), {56, 10, 260, 20});
  QFont big = f;
  big.setPointSize(12);
  big.setBold(true);
  product->setFont(big);
  lblver =
      label(this, "lblver",
            QStringLiteral("Version: ") + QString::fromStdString(kVersionText) +
                QStringLiteral(" (Build: ") + QString::number(kVersionRevision) + QLatin1Char(')'),
            {56, 32, 260, 16});
  label(this, "Label3", QStringLiteral("Author: The Quarvel developers <quarvel@example.org>"),
        {12, 56, 336, 16});
  QLabel* home = label(this, "Label4", QStringLiteral("Homepage: "), {12, 74, 60, 16});
  home->adjustSize();
  Label5 = label(this, "Label5",
                 QStringLiteral("<a href=\"%1\" style=\"color:#0000ff\">%1</a>").arg(kHomepage),
                 {12 + home->width(), 74, 240, 16});
  // A link: blue, underlined, the hand cursor, opened by the desktop's own handler.
  Label5->setTextFormat(Qt::RichText);
  Label5->setOpenExternalLinks(true);
  Label5->setCursor(Qt::PointingHandCursor);
  QLabel* read = label(this, "Label6",
                       QStringLiteral("Read 'Quarvel.txt' included in this zip for extensive "
                                      "information about the program, it's usage, and the "
                                      "contributing authors."),
                       {12, 96, 336, 44});
  read->setWordWrap(true);
  Command1 = button(this, "Command1", QStringLiteral("Okay"), {268, 148, 80, 24});
  Command1->setDefault(true);
  connect(Command1, &QPushButton::clicked, this, [this] { accept(); });

  setFixedSize(360, 180);
  centreOnScreen(this);
}

}  // namespace quarvel::ui
