#include "ui/FrmReplace.h"

#include <QLabel>

#include "ui/QtDialogs.h"

namespace quarvel::ui {

FrmReplace::FrmReplace(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("FrmReplace");
  setWindowTitle(QStringLiteral("User Defined Replace"));
  setModal(true);
  if (parent) {
    setWindowIcon(parent->windowIcon());
    setFont(parent->font());
  }

  auto* findLabel = new QLabel(QStringLiteral("Find"), this);
  findLabel->setObjectName("Label1");
  findLabel->setGeometry(8, 10, 70, 16);
  tFind = new QLineEdit(this);
  tFind->setObjectName("tFind");
  tFind->setGeometry(84, 8, 170, 20);

  auto* repLabel = new QLabel(QStringLiteral("Replace with"), this);
  repLabel->setObjectName("Label2");
  repLabel->setGeometry(8, 36, 70, 16);
  tRep = new QLineEdit(this);
  tRep->setObjectName("tRep");
  tRep->setGeometry(84, 34, 170, 20);

  Command1 = new QPushButton(QStringLiteral("Replace"), this);
  Command1->setObjectName("Command1");
  Command1->setGeometry(84, 62, 82, 22);
  Command1->setDefault(true);
  Command2 = new QPushButton(QStringLiteral("Cancel"), this);
  Command2->setObjectName("Command2");
  Command2->setGeometry(172, 62, 82, 22);
  connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

  setFixedSize(262, 92);
}

std::string FrmReplace::findText() const { return tFind->text().toStdString(); }

std::string FrmReplace::replacementText() const { return tRep->text().toStdString(); }

// The desktop's answer to the replace question is this window.
std::optional<UserDialogs::ReplaceTexts> QtDialogs::replaceTexts() {
  FrmReplace dlg(owner());
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return ReplaceTexts{dlg.findText(), dlg.replacementText()};
}

}  // namespace quarvel::ui
