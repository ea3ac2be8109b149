// "Renaming Script Editor": builds the renaming script from the nine script
// commands and saves it to the script file. Not modal.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "core/dialogs.h"
#include "core/paths.h"

namespace quarvel::ui {

class FrmRScript : public QDialog {
  Q_OBJECT
 public:
  // It opens where it was last left (its place is kept in the settings of `paths`).
  FrmRScript(std::filesystem::path scriptFile, const Paths& paths, UserDialogs& ui,
             QWidget* parent = nullptr);

 private:
  void onCommandChanged(int row);
  void onAdd();
  void onMove(int by);
  void onDelete();
  void onSave();

  std::filesystem::path file_;
  OwnedDialogs ui_;  // its questions stand over this window

  QListWidget* List1 = nullptr;     // the nine script commands
  QPushButton* Command1 = nullptr;  // "add"
  QListWidget* List2 = nullptr;     // the script's lines
  QPushButton* Command4 = nullptr;  // "up"
  QPushButton* Command5 = nullptr;  // "down"
  QPushButton* Command6 = nullptr;  // "del"
  QPushButton* Command3 = nullptr;  // "Cancel"
  QPushButton* Command2 = nullptr;  // "Save && Exit"
  QLabel* LblDescription = nullptr;
};

}  // namespace quarvel::ui
