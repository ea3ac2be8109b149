#include "ui/DlgEnterVal.h"

#include <QRegularExpressionValidator>
#include <algorithm>

#include "core/value_prompt.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

DlgEnterVal::DlgEnterVal(const UserDialogs::ValuePrompt& p, UserDialogs& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kTitleOnly),
      messages_(messages, static_cast<QWidget*>(this)),
      limit_(p.limit) {
  setObjectName("DlgEnterVal");
  setWindowTitle(qs(kValuePromptTitle));
  setModal(true);

  lblDesc = label(this, "lblDesc", qs(p.line1), {8, 6, 264, 30});
  lblDesc2 = label(this, "lblDesc2", qs(p.line2), {8, 36, 264, 30});
  // Long game names and code descriptions wrap onto more lines than the two
  // designed ones; the lines then take what they need and push the rest down.
  const QRect line = designRect({8, 6, 264, 30});
  int y = line.y();
  for (QLabel* l : {lblDesc, lblDesc2}) {
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setGeometry(line.x(), y, line.width(),
                   std::max(line.height(), l->heightForWidth(line.width())));
    y += l->height();
  }
  const int down = y - designLength(66);  // in pixels
  const auto below = [down](QWidget* w) { w->move(w->x(), w->y() + down); };
  below(label(this, "lblSelect", QStringLiteral("Select"), {8, 68, 120, 16}));
  below(label(this, "lblType", QStringLiteral("or Type"), {144, 68, 128, 16}));
  cValue = place<QComboBox>(this, "cValue", {8, 84, 120, 22});
  tValue = place<QLineEdit>(this, "tValue", {144, 84, 128, 22});
  below(cValue);
  below(tValue);
  // Digits only: a typed or pasted letter never reaches the box.
  tValue->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), tValue));
  Command2 = button(this, "Command2", QStringLiteral("Cancel"), {8, 114, 120, 24});
  Command1 = button(this, "Command1", QStringLiteral("Okay"), {144, 114, 128, 24});
  below(Command2);
  below(Command1);
  Command1->setDefault(true);  // Enter; Escape cancels as in every dialog
  setFixedSize(designSize(280, 146) + QSize(0, down));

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
