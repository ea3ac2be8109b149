// The extension renamer window: puts the last three characters of every listed
// file name into upper or lower case.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <filesystem>

#include "core/dialogs.h"
#include "core/session.h"
#include "ui/DirBrowser.h"

namespace quarvel::ui {

class FrmRenamer : public QWidget {
  Q_OBJECT
 public:
  FrmRenamer(Session& session, UserDialogs& dialogs, QWidget* owner = nullptr);
  ~FrmRenamer() override;

  std::filesystem::path directory() const { return dir_; }

 private:
  void onDriveChange();
  void setDirectory(const std::filesystem::path& dir);
  void onDirChange();
  void applyFilter();
  void fillList();
  void onRename();

  Session& s_;
  OwnedDialogs ui_;  // its questions stand over this window
  std::filesystem::path dir_;
  QString pattern_ = QStringLiteral("*.nes");  // the pattern File1 lists with
  FolderTree* tree_ = nullptr;                 // its tree is Dir1

  QComboBox* Drive1 = nullptr;
  QListWidget* File1 = nullptr;
  QLineEdit* tFilter = nullptr;     // which files: the file name pattern
  QRadioButton* oCap = nullptr;     // "Uppercase": extensions to upper case
  QRadioButton* oLCase = nullptr;   // "Lowercase": extensions to lower case
  QPushButton* Command1 = nullptr;  // "Rename all files"
  QPushButton* Command2 = nullptr;  // "Close"
};

}  // namespace quarvel::ui
