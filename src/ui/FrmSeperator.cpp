/*
 * Gathers a source folder and two destination folders, hands them with the file names to
 * pogotools::separateRoms, and reports how the run ended. sourceDir_ changes only in onDirChange,
 * which also brings the drive box, the file list and the stored setting into line. The
 * destinations live in under_ and over_; the text boxes merely show them. While a copy runs,
 * copying_ keeps the window open and progress comes back through a relay.
 */
#include "ui/FrmSeperator.h"

#include <QCloseEvent>
#include <QSignalBlocker>

#include "core/dir_picker.h"
#include "pogotools/file_list.h"
#include "pogotools/separator.h"
#include "ui/ProgressRelay.h"
#include "ui/QtDialogs.h"
#include "ui/WidgetKit.h"
#include "ui/WorkProgress.h"

namespace quarvel::ui {
namespace {

// The constructor reads from the section the handlers write to, so a changed name would lose the
// remembered folders.
const char* const kSection = "sep_files";

}  // namespace

FrmSeperator::FrmSeperator(Session& session, UserDialogs& dialogs, QWidget* owner)
    : QWidget(owner, Qt::Window | kTitleMenuAndClose),
      s_(session),
      ui_(dialogs, static_cast<QWidget*>(this)) {
  setUpToolWindow(this, owner, "FrmSeperator", QStringLiteral("NES ROM Separator (For PogoNES)"),
                  session.paths);

  QGroupBox* source = frame(this, "Frame1", "Source Directory", {8, 4, 372, 200});
  Drive1 = place<QComboBox>(source, "Drive1", {8, 20, 170, 22});
  tree_ = new FolderTree(source, "Dir1");
  tree_->setGeometry(designRect({8, 46, 170, 146}));
  File1 = place<QListWidget>(source, "File1", {186, 20, 178, 172});
  File1->setSelectionMode(QAbstractItemView::ExtendedSelection);

  QGroupBox* under =
      frame(this, "Frame2", "Destination Directory for roms under 192kb", {8, 208, 372, 48});
  // Only the picker changes the destinations; typing would not be checked.
  tUnder = readOnlyEdit(under, "tUnder", {8, 18, 320, 22});
  Command1 = button(under, "Command1", "..", {332, 18, 32, 22}, AutoDefault::Off);
  QGroupBox* over =
      frame(this, "Frame3", "Destination Directory for roms over 192kb", {8, 260, 372, 48});
  tOver = readOnlyEdit(over, "tOver", {8, 18, 320, 22});
  Command2 = button(over, "Command2", "...", {332, 18, 32, 22}, AutoDefault::Off);

  auto* note = label(this, "Label1",
                     QStringLiteral("Note: Files are COPYED, they are not MOVED. In other words, "
                                    "the orignal source files are still there, as well as the "
                                    "copyed versions."),
                     {8, 312, 372, 30});
  note->setWordWrap(true);
  pStatus = place<QProgressBar>(this, "pStatus", {8, 348, 196, 24});
  pStatus->setTextVisible(false);
  pStatus->hide();
  lblDone = elidedLabel(this, "lblDone", QString(), {8, 348, 196, 24});
  lblDone->hide();
  Command4 = button(this, "Command4", "Copy", {212, 348, 80, 24}, AutoDefault::Off);
  Command3 = button(this, "Command3", "Done", {300, 348, 80, 24}, AutoDefault::Off);

  // activated fires only when the user picks an entry, so showDriveOf can move the box without
  // coming back to onDriveChange.
  connect(Drive1, &QComboBox::activated, this, [this] { onDriveChange(); });
  connect(tree_, &FolderTree::directoryChanged, this, [this] { onDirChange(); });
  connect(Command1, &QPushButton::clicked, this,
          [this] { onChoose(tUnder, under_, kDirTagUnder, "tUnder"); });
  connect(Command2, &QPushButton::clicked, this,
          [this] { onChoose(tOver, over_, kDirTagOver, "tOver"); });
  connect(Command4, &QPushButton::clicked, this, [this] { onCopy(); });
  connect(Command3, &QPushButton::clicked, this, [this] { close(); });
  setFixedSize(designSize(388, 380));
  centreOnOwner(this, owner);

  fillDriveList(Drive1);
  const std::string dir = s_.readSetting(kSection, "dir");
  std::error_code ec;
  // With the error_code overload a folder that cannot be examined counts as absent instead of
  // throwing. The connections above must already stand, since setSourceDir relies on
  // directoryChanged to fill the file list.
  if (!dir.empty() && std::filesystem::is_directory(dir, ec)) setSourceDir(dir);
  under_ = s_.readSetting(kSection, "tUnder");
  over_ = s_.readSetting(kSection, "tOver");
  tUnder->setText(fromPath(under_));
  tOver->setText(fromPath(over_));
}

FrmSeperator::~FrmSeperator() = default;

// An unreadable drive changes neither the source folder nor the stored settings.
void FrmSeperator::onDriveChange() {
  const QString root = Drive1->currentData().toString();
  if (!driveReadable(root)) {
    ui_.message("Drive appears to not be connected.");
    showDriveOf(Drive1, fromPath(sourceDir_));  // the tree stays on the drive it showed
    return;
  }
  s_.writeSetting(kSection, "drive", toPath(root).native());
  setSourceDir(toPath(root));
}

// Listing happens through the tree's signal when the folder really changed, and through the direct
// call otherwise. The direct call covers a folder the tree refused and one it already showed,
// whose files are then read again.
void FrmSeperator::setSourceDir(const std::filesystem::path& dir) {
  const std::filesystem::path before = tree_->directory();
  if (tree_->setDirectory(dir) && tree_->directory() != before) return;  // its handler follows
  onDirChange();
}

void FrmSeperator::onDirChange() {
  const std::filesystem::path dir = tree_->directory();
  // An empty answer from the tree keeps the previous source folder; with none so far, nothing is
  // listed or stored.
  if (!dir.empty()) sourceDir_ = dir;
  if (sourceDir_.empty()) return;
  showDriveOf(Drive1, fromPath(sourceDir_));
  showFileNames(File1, pogotools::listFiles(sourceDir_, "*.nes"));
  s_.writeSetting(kSection, "dir", sourceDir_.native());
}

// dir is under_ or over_, and box must be the line edit showing that same one. Without a choice
// both stay as they were and the old value is written again.
void FrmSeperator::onChoose(QLineEdit* box, std::filesystem::path& dir, const std::string& tag,
                            const char* key) {
  if (const auto chosen = chooseTaggedDirectory(s_, ui_, tag)) {
    dir = *chosen;
    box->setText(fromPath(dir));
  }
  s_.writeSetting(kSection, key, dir.native());
}

void FrmSeperator::onCopy() {
  pogotools::SeparateRequest request;
  request.source = sourceDir_;
  request.files = fileNames(File1);
  request.under = under_;
  request.over = over_;
  // QProgressBar shows a busy animation for the range 0 to 0, so an empty list starts with 0 to 1.
  pStatus->setRange(0, std::max(1, File1->count()));
  pStatus->setValue(0);
  pStatus->show();
  // One copy run at a time, and the window stays while events run between files.
  const FocusKeeper focus(this);
  copying_ = true;
  Command4->setEnabled(false);
  Command3->setEnabled(false);
  lblDone->hide();
  WorkProgress progress(this, QStringLiteral("Copying ROM files..."), File1->count());
  ProgressRelay relay(
      ui_,
      [&](int done, int total) {
        pStatus->setRange(0, total);
        pStatus->setValue(done);
        progress.step(done);
      },
      [&] { return progress.cancelled(); });
  ui_.pump();
  const pogotools::SeparateResult result = pogotools::separateRoms(relay, request);
  Command4->setEnabled(true);
  Command3->setEnabled(true);
  copying_ = false;
  pStatus->hide();
  // Where the progress strip stood: what the copy did.
  QString done = QStringLiteral("Copied %1 %2")
                     .arg(result.copied())
                     .arg(result.copied() == 1 ? QStringLiteral("file") : QStringLiteral("files"));
  // The endings add up: three files and then a cancel read "Copied 3 files; cancelled", and an
  // error would add its own ending after that.
  if (result.cancelled) done += QStringLiteral("; cancelled");
  if (!result.error.empty()) done += QStringLiteral("; stopped by an error");
  lblDone->setText(done);
  lblDone->show();
}

// Disabling Command3 does not stop the title bar's close button; ignoring the event does.
void FrmSeperator::closeEvent(QCloseEvent* event) {
  if (copying_)
    event->ignore();
  else
    QWidget::closeEvent(event);
}

}  // namespace quarvel::ui
