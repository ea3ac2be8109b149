// The modal directory picker: a folder tree, "New Dir", "Okay" and "Cancel".
// Its callers remember the answer per purpose tag (core/dir_picker.h).
#pragma once

#include <QDialog>
#include <QPushButton>
#include <filesystem>

#include "core/dialogs.h"
#include "ui/DirBrowser.h"

namespace quarvel::ui {

class DlgDir : public QDialog {
  Q_OBJECT
 public:
  // Opens at `initialDir` when it is a directory, else where the last picker of
  // this run was confirmed, else in the home directory. The "New Dir" question
  // goes through `dialogs`.
  DlgDir(UserDialogs& dialogs, const std::filesystem::path& initialDir, const std::string& tag,
         QWidget* parent = nullptr);
  ~DlgDir() override;

  // The tree's current directory: a full path without a trailing separator
  // except for the root.
  std::filesystem::path directory() const;
  const std::string& tag() const { return tag_; }

 private:
  void onNewDir();
  void onOkay();

  OwnedDialogs ui_;  // its questions stand over this window
  std::string tag_;
  FolderTree* tree_ = nullptr;      // its tree is Dir1
  QPushButton* Command1 = nullptr;  // "Cancel"
  QPushButton* Command2 = nullptr;  // "Okay"
  QPushButton* Command3 = nullptr;  // "New Dir"
};

}  // namespace quarvel::ui
