// The ROM separator window: copies the ".nes" files of a source directory into
// the "under 192kb" or the "over 192kb" directory by size.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>
#include <memory>

#include "core/dialogs.h"
#include "core/session.h"
#include "ui/DirBrowser.h"

namespace quarvel::ui {

class FrmSeperator : public QWidget {
  Q_OBJECT
 public:
  FrmSeperator(Session& session, UserDialogs& dialogs, QWidget* owner = nullptr);
  ~FrmSeperator() override;

  // The source directory File1 lists.
  QString sourceDir() const { return sourceDir_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void onDriveChange();
  void setSourceDir(const QString& dir);
  void onDirChange();
  void onChoose(QLineEdit* box, const std::string& tag, const char* key);
  void onCopy();

  Session& s_;
  UserDialogs& ui_;
  QString sourceDir_;
  bool copying_ = false;
  std::unique_ptr<DirTree> tree_;

  QComboBox* Drive1 = nullptr;
  QTreeView* Dir1 = nullptr;
  QListWidget* File1 = nullptr;
  QLineEdit* tUnder = nullptr;
  QLineEdit* tOver = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;
  QProgressBar* pStatus = nullptr;
};

}  // namespace quarvel::ui
