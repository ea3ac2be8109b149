// The About window: product name, version line, version and licence, and a
// link to the user guide.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <filesystem>

namespace quarvel::ui {

// The revision part of the program's version number 1.00.0059.
constexpr int kVersionRevision = 59;

class FrmAbout : public QDialog {
  Q_OBJECT
 public:
  // Takes the icon of `owner` (the main window) as its own and shows it; the
  // link opens `guide`, the user guide "Quarvel.txt".
  explicit FrmAbout(QWidget* owner = nullptr, const std::filesystem::path& guide = {});

 private:
  QLabel* pIcon = nullptr;
  QLabel* lblver = nullptr;         // "Version: "
  QLabel* Label5 = nullptr;         // "<a href=\"%1\">%2</a>"
  QPushButton* Command1 = nullptr;  // "Okay"
};

}  // namespace quarvel::ui
