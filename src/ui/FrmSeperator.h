// The ROM separator window: copies the ".nes" files of a source directory into
// the "under 192kb" or the "over 192kb" directory by size.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <filesystem>

#include "core/dialogs.h"
#include "core/session.h"
#include "ui/DirBrowser.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

class FrmSeperator : public QWidget {
  Q_OBJECT
 public:
  FrmSeperator(Session& session, UserDialogs& dialogs, QWidget* owner = nullptr);
  ~FrmSeperator() override;

  // The source directory File1 lists.
  std::filesystem::path sourceDir() const { return sourceDir_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void onDriveChange();
  void setSourceDir(const std::filesystem::path& dir);
  void onDirChange();
  void onChoose(QLineEdit* box, std::filesystem::path& dir, const std::string& tag,
                const char* key);
  void onCopy();

  Session& s_;
  OwnedDialogs ui_;  // its questions stand over this window
  std::filesystem::path sourceDir_;
  // The destinations the boxes show, as their native paths.
  std::filesystem::path under_;
  std::filesystem::path over_;
  bool copying_ = false;
  FolderTree* tree_ = nullptr;  // its tree is Dir1

  QComboBox* Drive1 = nullptr;
  QListWidget* File1 = nullptr;
  QLineEdit* tUnder = nullptr;      // the folder for ROMs up to the size limit
  QLineEdit* tOver = nullptr;       // the folder for ROMs over it
  QPushButton* Command1 = nullptr;  // ".."
  QPushButton* Command2 = nullptr;  // "..."
  QPushButton* Command3 = nullptr;  // "Done"
  QPushButton* Command4 = nullptr;  // "Copy"
  QProgressBar* pStatus = nullptr;
  ElidedLabel* lblDone = nullptr;  // how the last copy ended
};

}  // namespace quarvel::ui
