/*
 * Asks for two texts in a modal dialog and reports through accept or reject whether to go on; it
 * replaces nothing itself. The caller reads the texts while the dialog object still exists.
 */
#include "ui/FrmReplace.h"

#include "ui/QtDialogs.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

FrmReplace::FrmReplace(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | kTitleAndClose) {
  setObjectName("FrmReplace");
  setWindowTitle(QStringLiteral("User Defined Replace"));
  setModal(true);
  useOwnerIconAndFont(this, parent);

  label(this, "Label1", QStringLiteral("Find"), {8, 10, 74, 16});
  tFind = place<QLineEdit>(this, "tFind", {84, 8, 170, 20});
  label(this, "Label2", QStringLiteral("Replace with"), {8, 36, 74, 16});
  tRep = place<QLineEdit>(this, "tRep", {84, 34, 170, 20});

  Command1 = button(this, "Command1", QStringLiteral("Replace"), {84, 62, 82, 22});
  // Enter pressed in either field works as Replace.
  Command1->setDefault(true);
  Command2 = button(this, "Command2", QStringLiteral("Cancel"), {172, 62, 82, 22});
  connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

  setFixedSize(designSize(262, 92));
}

// Returned exactly as typed, untrimmed; an empty field is accepted too, so the caller has to deal
// with an empty search text.
std::string FrmReplace::findText() const { return tFind->text().toStdString(); }

std::string FrmReplace::replacementText() const { return tRep->text().toStdString(); }

}  // namespace quarvel::ui
