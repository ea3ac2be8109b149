#include "ui/DlgGameGenie.h"

#include <QFont>
#include <algorithm>

#include "core/codepage.h"
#include "romlist/nes_header.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

DlgGameGenie::DlgGameGenie(Bytes rom, const QString& romName, const QString& whereTo,
                           QWidget* parent)
    : QDialog(parent), rom_(std::move(rom)) {
  setObjectName("DlgGameGenie");
  setWindowTitle(QStringLiteral("Add Game Genie code"));
  setModal(true);

  // GoodNES file names run long; the line ends in "…" and the tip has it all.
  QLabel* caption =
      elidedLabel(this, "lblGGRom", QStringLiteral("For the ROM ") + romName, {8, 6, 344, 16});
  caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label(this, "lblGGCode", QStringLiteral("Code"), {8, 28, 80, 20})
      ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  tGGCode = place<QLineEdit>(this, "tGGCode", {92, 28, 260, 22});
  tGGCode->setMaxLength(16);
  tGGCode->setPlaceholderText(QStringLiteral("6 or 8 letters, e.g. SXIOPO"));
  label(this, "lblGGDesc", QStringLiteral("Description"), {8, 56, 80, 20})
      ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  tGGDesc = place<QLineEdit>(this, "tGGDesc", {92, 56, 260, 22});
  tGGDesc->setPlaceholderText(QStringLiteral("the code itself"));

  // Room for the address, the window (two lines when long), the count and eight places.
  lblGGResult = place<QLabel>(this, "lblGGResult", {8, 86, 344, 204});
  lblGGResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblGGResult->setWordWrap(true);
  lblGGResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblGGResult->setFrameShape(QFrame::StyledPanel);
  lblGGResult->setMargin(4);

  QLabel* where = label(this, "lblGGWhere", whereTo, {8, 294, 344, 30});
  where->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  where->setWordWrap(true);
  // A long game name or program folder needs more than two lines; the buttons
  // then move down rather than cover the end of the sentence.
  const int down = std::max(0, where->heightForWidth(344) - 30);
  where->resize(344, 30 + down);

  Command2 = button(this, "Command2", QStringLiteral("Cancel"), {8, 328 + down, 170, 24});
  Command1 = button(this, "Command1", QStringLiteral("Okay"), {182, 328 + down, 170, 24});
  Command1->setDefault(true);
  setFixedSize(designSize(360, 360) + QSize(0, down));

  connect(tGGCode, &QLineEdit::textChanged, this, [this] { onEdited(); });
  connect(tGGDesc, &QLineEdit::textChanged, this, [this] { onEdited(); });
  connect(Command1, &QPushButton::clicked, this, [this] {
    if (plan_.error.empty() && !plan_.line.empty()) accept();
  });
  connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
  onEdited();
  tGGCode->setFocus();
}

void DlgGameGenie::onEdited() {
  const std::string letters = tGGCode->text().toStdString();
  plan_ = codes::planGameGenie(letters, rom_, utf8ToCp1252(tGGDesc->text().toStdString()));
  const bool ok = plan_.error.empty();
  Command1->setEnabled(ok);
  if (letters.find_first_not_of(" \t") == std::string::npos) {
    lblGGResult->setText(QStringLiteral("Type the code's 6 or 8 letters."));
    Command1->setEnabled(false);
    return;
  }
  QString text;
  if (!plan_.code.letters.empty()) {
    const codes::GameGenieCode& c = plan_.code;
    text = QStringLiteral("Address %1, value %2")
               .arg(qs(codes::hexText(c.address, 4)), qs(codes::hexText(c.value, 2)));
    if (c.compare) text += QStringLiteral(", compare %1").arg(qs(codes::hexText(*c.compare, 2)));
    text += QStringLiteral("\n");
    // Whether the address shows one bank or many tells why a code needs its
    // 8-letter form and which banks its places are in.
    const codes::GameGenieMapping& m = plan_.mapping;
    if (!m.window.empty()) {
      const std::string mapper = "mapper " + std::to_string(m.mapper);
      const std::string named = mapper + " ";
      const std::string name = romlist::GetMapperName(m.mapper);
      text += QStringLiteral("Window: ") + qs(m.window);
      // The texts for a mapper whose banks are not known name it already.
      if (m.window.find(named) == std::string::npos)
        text += qs(" (" + mapper + (name.empty() ? "" : ", " + name) + ")");
      text += QStringLiteral("\n");
    }
  }
  if (!ok) {
    text += QStringLiteral("Cannot be added: ") + qs(plan_.error);
  } else {
    const auto& patches = plan_.mapping.patches;
    text += patches.size() == 1
                ? QStringLiteral("Patches 1 byte of the file:")
                : QStringLiteral("Patches %1 bytes of the file:").arg(patches.size());
    for (const codes::GameGeniePatch& p : patches)
      text += QStringLiteral("\n  offset %1: %2 -> %3")
                  .arg(qs(codes::hexText(p.offset, 4)), qs(codes::hexText(p.current, 2)),
                       qs(codes::hexText(plan_.code.value, 2)));
  }
  lblGGResult->setText(text);
}

}  // namespace quarvel::ui
