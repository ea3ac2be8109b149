// The local-files browser of the main window and the commands that add its
// files (and files dropped on the window) to the ROM list.
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QUrl>

#include "pogotools/file_list.h"
#include "romlist/intake.h"
#include "romlist/project.h"
#include "ui/DirBrowser.h"
#include "ui/FrmMain.h"
#include "ui/QtDialogs.h"
#include "ui/WorkProgress.h"

namespace quarvel::ui {

void FrmMain::onDirButton() {
  const bool showFiles = Command2->text() == QStringLiteral("Files");
  if (!showFiles) {
    fillDriveList(Drive1);  // a stick plugged in since the last look shows up
    // The drive the start restored, the first time the list is read.
    if (!startDrive_.isEmpty()) {
      const int i = Drive1->findData(startDrive_);
      if (i >= 0) Drive1->setCurrentIndex(i);
      startDrive_.clear();
    }
  }
  File1->setVisible(showFiles);
  Dir1->setVisible(!showFiles);
  Drive1->setVisible(!showFiles);
  Command2->setText(showFiles ? QStringLiteral("Dir") : QStringLiteral("Files"));
}

void FrmMain::restoreBrowser(const std::string& drive, const std::string& path) {
  // Only the folder the browser ends at counts: the start lists its files and
  // stores it once after this, not for every folder on the way there.
  const QScopedValueRollback quiet(restoringBrowser_, true);
  std::error_code ec;
  if (browserDir_.empty()) setBrowserDir(std::filesystem::current_path(ec));
  if (!drive.empty()) {
    const QString root = fromPath(drive);
    // The drive list asks every mounted file system about itself, which the
    // start need not wait for: it is read, and this drive chosen in it, when
    // the folders are first shown.
    startDrive_ = root;
    onDriveChange(root);
  }
  if (!path.empty() && std::filesystem::is_directory(path, ec)) setBrowserDir(path);
}

QString FrmMain::browserFolder() const { return fromPath(browserDir_); }

void FrmMain::setFilePattern(const std::string& pattern) { filePattern_ = fromPath(pattern); }

void FrmMain::refreshBrowser() { onDirChange(); }

void FrmMain::onDriveChange(const QString& root) {
  if (!driveReadable(root)) {
    ui_.message("Drive appears to not be connected.");
    return;
  }
  setBrowserDir(toPath(root));
  s_.writeSetting("files", "drive", toPath(root).native());
}

void FrmMain::setBrowserDir(const std::filesystem::path& dir) {
  const std::filesystem::path before = Dir1->directory();
  if (Dir1->setDirectory(dir) && Dir1->directory() != before) return;  // its handler follows
  if (Dir1->directory().empty()) browserDir_ = dir;
  onDirChange();
}

void FrmMain::onDirChange() {
  const std::filesystem::path dir = Dir1->directory();
  if (!dir.empty()) browserDir_ = dir;
  if (browserDir_.empty() || restoringBrowser_) return;
  fillFileList();
  s_.writeSetting("files", "path", browserDir_.native());
}

void FrmMain::fillFileList() {
  // Listed by their bytes, so a name that is no UTF-8 shows and can be added.
  showFileNames(File1, pogotools::listFiles(browserDir_, toPath(filePattern_).native()));
  Label1->setText(QStringLiteral("Local Files: ") + QString::number(File1->count()));
}

void FrmMain::addBrowserSelection() {
  if (busy()) return;
  if (File1->isHidden()) {
    onDirChange();
    File1->selectAll();
  }
  std::vector<int> rows;
  for (const QModelIndex& i : File1->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  std::vector<std::filesystem::path> files;
  for (int row : rows) files.push_back(browserDir_ / fileNameOf(File1->item(row)));
  addFiles(files, true);
}

void FrmMain::dropFiles(const QList<QUrl>& urls) {
  if (busy()) return;
  std::vector<std::filesystem::path> files;
  std::optional<std::filesystem::path> project;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const auto p = toPath(url.toLocalFile());
    // A project opens, the first of them; it is no ROM to add.
    if (QFileInfo(url.toLocalFile()).suffix().compare(QLatin1String("qvr"), Qt::CaseInsensitive) ==
        0) {
      if (!project) project = p;
    } else {
      files.push_back(p);
    }
  }
  if (project) {
    if (!romlist::keepOrDiscardChanges(s_, ui_)) return;
    if (!romlist::openProject(s_, ui_, *project)) return;
    showOpenedProject();
  }
  addFiles(files, false);
}

void FrmMain::addFiles(const std::vector<std::filesystem::path>& files, bool statsAfterEach) {
  if (busy() || files.empty()) return;
  const BusyGuard busy(*this);
  // The whole batch is one step: Undo takes back what it added.
  const ListEdit edit(s_.history, s_.roms, "Add");
  romlist::AddBatch batch(s_, ui_);
  WorkProgress progress(this, QStringLiteral("Adding ROMs..."), static_cast<int>(files.size()));
  size_t read = 0;
  for (const auto& file : files) {
    // Cancel keeps what was added; the rest is not read.
    if (progress.cancelled()) break;
    progress.step(static_cast<int>(read), fromPath(file.filename()));
    ++read;
    const auto slot = batch.add(file);
    if (slot) appendRow(*slot);
    // A file left out for room changes nothing on screen.
    if (!slot && batch.noRoom() > 0) continue;
    setRomCount();
    if (statsAfterEach) calcstats();
    ui_.pump();
  }
  batch.finish();
  // After each file the totals are current already; once more would only repeat the
  // over-size warning for the same list.
  if (!statsAfterEach) calcstats();
  showDone(romlist::addedLine(batch.added(), batch.refused(), files.size() - read));
}

}  // namespace quarvel::ui
