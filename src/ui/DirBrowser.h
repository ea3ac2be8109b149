// The drive list, the folder tree and the file lists the main window, the tool
// windows and the directory picker browse with. Mounted file systems stand for
// drives, the root first. Every folder and file keeps the native bytes of its
// name beside the text shown, so a name that is no UTF-8 is found again.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QString>
#include <QTreeView>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

namespace quarvel::ui {

// Fills the box with the mounted file systems (item data: the mount point),
// keeping the chosen one when it is still there.
void fillDriveList(QComboBox* box);
// Selects the drive that holds `dir` (the longest mount point above it) without
// running the box's change handler.
void showDriveOf(QComboBox* box, const QString& dir);
// False for a drive that cannot be read now.
bool driveReadable(const QString& root);

// A file list's rows: each shows the name and keeps its native bytes.
void showFileNames(QListWidget* list, const std::vector<std::string>& names);
std::string fileNameOf(const QListWidgetItem* item);
std::vector<std::string> fileNames(const QListWidget* list);

// A folder tree over the whole file system with a path box above it: Ctrl+L
// focuses the box, Enter goes to the folder typed (a hidden one too, which then
// shows in the tree), Tab completes folder names. Folders whose names begin
// with "." are left out otherwise. The tree reads each folder when it is first
// opened, so it stands at a folder as soon as it is told to.
class FolderTree : public QWidget {
  Q_OBJECT
 public:
  // The tree's object name is `treeName`, the path box's `treeName` + "Path".
  FolderTree(QWidget* parent, const char* treeName);

  // Makes `dir` the current folder, opened and in view; false when it is no folder.
  bool setDirectory(const std::filesystem::path& dir);
  // The current folder, a full native path; empty when none is current.
  std::filesystem::path directory() const;
  // Reads the folders of the current folder again (one was made there).
  void rereadCurrent();
  // Puts the focus into the path box with its text selected.
  void focusPathBox();

  QTreeView* view() const { return view_; }
  QLineEdit* pathBox() const { return path_; }

 signals:
  // The current folder changed, by the user or by setDirectory.
  void directoryChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QStandardItem* folderItem(const std::filesystem::path& path, const std::string& name);
  void populate(QStandardItem* item, bool again);
  bool shown(const std::filesystem::path& folder) const;
  void bringCurrentIntoView();
  bool goToTyped();
  bool completeTyped();
  std::filesystem::path typedPath() const;

  QTreeView* view_;
  QLineEdit* path_;
  QStandardItemModel* model_;
  QStandardItem* top_;  // the root folder, the tree's one first row
  // Hidden folders typed into the path box: these and the folders above them show.
  std::vector<std::filesystem::path> revealed_;
};

}  // namespace quarvel::ui
