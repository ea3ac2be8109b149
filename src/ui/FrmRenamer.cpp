/*
 * Lists the files of one folder that match a pattern and hands the listed names to the extension
 * renamer. A choice of drive goes through setDirectory to the folder tree, and a change in the
 * tree comes back through onDirChange, which sets dir_, refills the list and stores the folder.
 * The list is built from dir_ and pattern_, so both must be up to date before fillList runs.
 * Drive, folder and pattern are kept in the settings, and the constructor restores them in that
 * order.
 */
#include "ui/FrmRenamer.h"

#include <QFileInfo>

#include "pogotools/ext_renamer.h"
#include "pogotools/file_list.h"
#include "ui/QtDialogs.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

const char* const kSection = "renamer_files";

}  // namespace

FrmRenamer::FrmRenamer(Session& session, UserDialogs& dialogs, QWidget* owner)
    : QWidget(owner, Qt::Window | kTitleMenuAndClose),
      s_(session),
      ui_(dialogs, static_cast<QWidget*>(this)) {
  setUpToolWindow(this, owner, "FrmRenamer", QStringLiteral("Mass Extention Renamer"),
                  session.paths);

  Drive1 = place<QComboBox>(this, "Drive1", {8, 8, 170, 22});
  tree_ = new FolderTree(this, "Dir1");
  tree_->setGeometry(designRect({8, 34, 170, 196}));
  tFilter = place<QLineEdit>(this, "tFilter", {186, 8, 178, 22});
  tFilter->setText(pattern_);
  File1 = place<QListWidget>(this, "File1", {186, 34, 178, 196});
  oCap = place<QRadioButton>(this, "oCap", {8, 236, 100, 20});
  oCap->setText(QStringLiteral("Uppercase"));
  oCap->setChecked(true);
  oLCase = place<QRadioButton>(this, "oLCase", {112, 236, 100, 20});
  oLCase->setText(QStringLiteral("Lowercase"));
  auto* note = label(this, "Label1",
                     QStringLiteral("This will change all extensions to .NES (not cased "
                                    "otherwise) so that they will be recognize by pogoshell."),
                     {8, 260, 356, 30});
  note->setWordWrap(true);
  Command1 = button(this, "Command1", "Rename all files", {160, 296, 116, 24}, AutoDefault::Off);
  Command2 = button(this, "Command2", "Close", {284, 296, 80, 24}, AutoDefault::Off);

  connect(Drive1, &QComboBox::activated, this, [this] { onDriveChange(); });
  connect(tree_, &FolderTree::directoryChanged, this, [this] { onDirChange(); });
  connect(tFilter, &QLineEdit::returnPressed, this, [this] { applyFilter(); });
  connect(Command1, &QPushButton::clicked, this, [this] { onRename(); });
  connect(Command2, &QPushButton::clicked, this, [this] { close(); });
  setFixedSize(designSize(372, 328));
  centreOnOwner(this, owner);

  fillDriveList(Drive1);
  // Both keys first: applying the drive stores a new "dir".
  const QString drive = fromPath(s_.readSetting(kSection, "drive"));
  const std::filesystem::path dir = s_.readSetting(kSection, "dir");
  if (!drive.isEmpty()) {
    // A stored drive that is no longer in the box gives -1 and is passed over; the stored folder
    // is still tried below.
    const int i = Drive1->findData(drive);
    if (i >= 0) {
      Drive1->setCurrentIndex(i);
      // The activated signal comes only from the user's own choice, not from setCurrentIndex, so
      // the handler is called directly.
      onDriveChange();
    }
  }
  std::error_code ec;
  // This comes after the drive, since applying a drive moves to its root. With the error code, a
  // folder that is gone or cannot be read is skipped without an exception.
  if (!dir.empty() && std::filesystem::is_directory(dir, ec)) setDirectory(dir);
  const std::string filter = s_.readSetting(kSection, "filter");
  if (!filter.empty()) {
    tFilter->setText(fromPath(filter));
    applyFilter();
  }
}

FrmRenamer::~FrmRenamer() = default;

// An unreadable drive changes neither dir_ nor the settings, and the box is set back to match the
// folder still in use.
void FrmRenamer::onDriveChange() {
  const QString root = Drive1->currentData().toString();
  if (!driveReadable(root)) {
    ui_.message("Drive appears to not be connected.");
    showDriveOf(Drive1, fromPath(dir_));
    return;
  }
  s_.writeSetting(kSection, "drive", toPath(root).native());
  setDirectory(toPath(root));
}

// The tree is expected to signal only a real change. When it refuses the folder or already stands
// on it, as when the current root is picked again, onDirChange is called here so that the list and
// settings are still refreshed.
void FrmRenamer::setDirectory(const std::filesystem::path& dir) {
  const std::filesystem::path before = tree_->directory();
  if (tree_->setDirectory(dir) && tree_->directory() != before) return;  // its handler follows
  onDirChange();
}

void FrmRenamer::onDirChange() {
  const std::filesystem::path dir = tree_->directory();
  // A tree without a folder does not wipe dir_; the last known folder stays in use.
  if (!dir.empty()) dir_ = dir;
  if (dir_.empty()) return;
  showDriveOf(Drive1, fromPath(dir_));
  fillList();
  s_.writeSetting(kSection, "dir", dir_.native());
}

// Runs when Return is pressed in the box. Until then fillList keeps using the earlier pattern_,
// whatever has been typed.
void FrmRenamer::applyFilter() {
  pattern_ = tFilter->text();
  // Kept, so the window opens with the pattern last used.
  s_.writeSetting(kSection, "filter", toPath(pattern_).native());
  fillList();
}

void FrmRenamer::fillList() {
  File1->clear();
  if (dir_.empty()) return;
  showFileNames(File1, pogotools::listFiles(dir_, toPath(pattern_).native()));
}

// Works on the names File1 shows, not on a fresh scan of the folder, then lists again to show the
// names as they now are. Only oCap is read: unticked means lower case.
void FrmRenamer::onRename() {
  if (dir_.empty()) return;
  pogotools::renameExtensions(ui_, dir_, fileNames(File1), oCap->isChecked());
  fillList();
}

}  // namespace quarvel::ui
