#include "ui/DlgEnterVal.h"

#include <QRegularExpressionValidator>

#include "core/value_prompt.h"

namespace quarvel::ui {
namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

template <typename W>
W* place(QWidget* parent, const char* name, QRect geometry) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(geometry);
  return w;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  auto* l = place<QLabel>(parent, name, geometry);
  l->setText(text);
  return l;
}

}  // namespace

DlgEnterVal::DlgEnterVal(const UserDialogs::ValuePrompt& p, UserDialogs& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      messages_(messages),
      limit_(p.limit) {
  setObjectName("DlgEnterVal");
  setWindowTitle(qs(kValuePromptTitle));
  setModal(true);

  lblDesc = label(this, "lblDesc", qs(p.line1), {8, 6, 264, 30});
  lblDesc2 = label(this, "lblDesc2", qs(p.line2), {8, 36, 264, 30});
  for (QLabel* l : {lblDesc, lblDesc2}) {
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  label(this, "lblSelect", QStringLiteral("Select"), {8, 68, 120, 16});
  label(this, "lblType", QStringLiteral("or Type"), {144, 68, 128, 16});
  cValue = place<QComboBox>(this, "cValue", {8, 84, 120, 22});
  tValue = place<QLineEdit>(this, "tValue", {144, 84, 128, 22});
  // Digits only: a typed or pasted letter never reaches the box.
  tValue->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), tValue));
  Command2 = place<QPushButton>(this, "Command2", {8, 114, 120, 24});
  Command2->setText(QStringLiteral("Cancel"));
  Command1 = place<QPushButton>(this, "Command1", {144, 114, 128, 24});
  Command1->setText(QStringLiteral("Okay"));
  Command1->setDefault(true);  // Enter; Escape cancels as in every dialog
  setFixedSize(280, 146);

  for (int i = 0; i <= limit_; ++i) cValue->addItem(QString::number(i));
  cValue->setCurrentIndex(-1);
  tValue->setFocus();

  connect(Command1, &QPushButton::clicked, this, [this] { onOkay(); });
  connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void DlgEnterVal::onOkay() {
  if (cValue->currentIndex() >= 0) {
    // A chosen entry wins over anything typed.
    answer_ = cValue->currentIndex();
    accept();
    return;
  }
  const ValueCheck c = checkValueAnswer(tValue->text().toStdString(), limit_);
  if (!c.value) {
    messages_.message(c.message);
    return;  // stays open until a valid value or Cancel
  }
  answer_ = c.value;
  accept();
}

std::optional<int> DlgEnterVal::run() {
  answer_.reset();
  if (exec() != QDialog::Accepted) return std::nullopt;
  return answer_;
}

}  // namespace quarvel::ui
