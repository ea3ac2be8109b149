// The drive list and directory tree the tool windows and the directory picker
// browse with. Mounted file systems stand for drives, the root first.
#pragma once

#include <QComboBox>
#include <QFileSystemModel>
#include <QString>
#include <QTreeView>

namespace quarvel::ui {

// Fills the box with the mounted file systems (item data: the mount point),
// keeping the chosen one when it is still there.
void fillDriveList(QComboBox* box);
// Selects the drive that holds `dir` (the longest mount point above it) without
// running the box's change handler.
void showDriveOf(QComboBox* box, const QString& dir);
// False for a drive that cannot be read now.
bool driveReadable(const QString& root);

// Makes `view` show `model` as a tree over the whole file system from the root,
// folders only, names only.
void showFolderTree(QTreeView* view, QFileSystemModel* model);

// A directory tree over the whole file system, folders only, names only.
class DirTree {
 public:
  explicit DirTree(QTreeView* view);
  // Makes `dir` the current directory, opened and in view; false when it is no directory.
  bool setDirectory(const QString& dir);
  // The current directory, a full path; empty when none is current.
  QString directory() const;
  QTreeView* view() const { return view_; }

 private:
  QTreeView* view_;
  QFileSystemModel* model_;
  // The directory made current whose rows the model is still reading in the
  // background; the tree scrolls to it as they arrive.
  QString pending_;
};

}  // namespace quarvel::ui
