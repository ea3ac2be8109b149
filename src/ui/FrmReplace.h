// "User Defined Replace": the small modal dialog that asks the renaming
// command for the text to find in every title and the text to put instead.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <string>

namespace quarvel::ui {

class FrmReplace : public QDialog {
  Q_OBJECT
 public:
  explicit FrmReplace(QWidget* parent = nullptr);

  // The two texts as typed, UTF-8.
  std::string findText() const;
  std::string replacementText() const;

 private:
  QLineEdit* tFind = nullptr;       // the text to find
  QLineEdit* tRep = nullptr;        // "Replace with"
  QPushButton* Command1 = nullptr;  // "Replace"
  QPushButton* Command2 = nullptr;  // "Cancel"
};

}  // namespace quarvel::ui
