// "Add Game Genie code": a code of 6 or 8 letters for the selected ROM, what
// it decodes to, the kind of bank window its address is in for the ROM's
// mapper and the bytes of the ROM file it will patch, shown before the user
// says Okay.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "codes/game_genie.h"
#include "core/bytes.h"

namespace quarvel::ui {

class DlgGameGenie : public QDialog {
  Q_OBJECT
 public:
  // `rom` is the whole ROM file the code is for; `romName` names it and
  // `whereTo` says where the line will go.
  DlgGameGenie(Bytes rom, const QString& romName, const QString& whereTo,
               QWidget* parent = nullptr);

  // The code, its places and its line, as they stood when Okay was pressed.
  const codes::GameGeniePlan& plan() const { return plan_; }

 private:
  void onEdited();

  Bytes rom_;
  codes::GameGeniePlan plan_;
  QLineEdit* tGGCode = nullptr;     // the 6 or 8 letters
  QLineEdit* tGGDesc = nullptr;     // the code line's description
  QLabel* lblGGResult = nullptr;    // what the code becomes for this ROM, or why not
  QPushButton* Command1 = nullptr;  // Okay
  QPushButton* Command2 = nullptr;  // Cancel
};

}  // namespace quarvel::ui
