// The value prompt of a build, "Enter in a Value": a number from 0 to a limit,
// chosen from a drop-down list or typed.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "core/dialogs.h"

namespace quarvel::ui {

class DlgEnterVal : public QDialog {
  Q_OBJECT
 public:
  // Refusals of Okay are shown through `messages`.
  DlgEnterVal(const UserDialogs::ValuePrompt& prompt, UserDialogs& messages,
              QWidget* parent = nullptr);

  // Shows the dialog modally: the number on Okay, nothing on Cancel.
  std::optional<int> run();
  // The number the last Okay accepted; empty until then.
  std::optional<int> answer() const { return answer_; }

 private:
  void onOkay();

  OwnedDialogs messages_;  // its messages stand over this dialog
  int limit_;
  std::optional<int> answer_;
  QLabel* lblDesc = nullptr;        // first line: "For the game <file>"
  QLabel* lblDesc2 = nullptr;       // second line: "Enter value for: <code>"
  QComboBox* cValue = nullptr;      // "Select": the values 0 to the limit
  QLineEdit* tValue = nullptr;      // "or Type": digits only
  QPushButton* Command1 = nullptr;  // Okay
  QPushButton* Command2 = nullptr;  // Cancel
};

}  // namespace quarvel::ui
