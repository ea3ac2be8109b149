// The About window: product name, version line, author and home page.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace quarvel::ui {

// The revision part of the program's version number 1.00.0059.
constexpr int kVersionRevision = 59;

class FrmAbout : public QDialog {
  Q_OBJECT
 public:
  // Takes the icon of `owner` (the main window) as its own and shows it.
  explicit FrmAbout(QWidget* owner = nullptr);

 private:
  QLabel* pIcon = nullptr;
  QLabel* lblver = nullptr;
  QLabel* Label5 = nullptr;
  QPushButton* Command1 = nullptr;
};

}  // namespace quarvel::ui
