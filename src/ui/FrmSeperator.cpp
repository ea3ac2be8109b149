#include "ui/FrmSeperator.h"

#include <QCloseEvent>
#include <QSignalBlocker>

#include "core/dir_picker.h"
#include "pogotools/file_list.h"
#include "pogotools/separator.h"
#include "ui/ProgressRelay.h"
#include "ui/QtDialogs.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

const char* const kSection = "sep_files";

}  // namespace

FrmSeperator::FrmSeperator(Session& session, UserDialogs& dialogs, QWidget* owner)
    : QWidget(owner, Qt::Window | kTitleMenuAndClose), s_(session), ui_(dialogs) {
  setUpToolWindow(this, owner, "FrmSeperator", QStringLiteral("NES ROM Separator (For PogoNES)"));

  QGroupBox* source = frame(this, "Frame1", "Source Directory", {8, 4, 372, 200});
  Drive1 = place<QComboBox>(source, "Drive1", {8, 20, 170, 22});
  Dir1 = place<QTreeView>(source, "Dir1", {8, 46, 170, 146});
  tree_ = std::make_unique<DirTree>(Dir1);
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
  Command4 = button(this, "Command4", "Copy", {212, 348, 80, 24}, AutoDefault::Off);
  Command3 = button(this, "Command3", "Done", {300, 348, 80, 24}, AutoDefault::Off);

  connect(Drive1, &QComboBox::activated, this, [this] { onDriveChange(); });
  connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { onDirChange(); });
  connect(Command1, &QPushButton::clicked, this,
          [this] { onChoose(tUnder, kDirTagUnder, "tUnder"); });
  connect(Command2, &QPushButton::clicked, this, [this] { onChoose(tOver, kDirTagOver, "tOver"); });
  connect(Command4, &QPushButton::clicked, this, [this] { onCopy(); });
  connect(Command3, &QPushButton::clicked, this, [this] { close(); });
  setFixedSize(388, 380);
  centreOnOwner(this, owner);

  fillDriveList(Drive1);
  const std::string dir = s_.readSetting(kSection, "dir");
  if (!dir.empty() && QFileInfo(fromPath(dir)).isDir()) setSourceDir(fromPath(dir));
  tUnder->setText(fromPath(s_.readSetting(kSection, "tUnder")));
  tOver->setText(fromPath(s_.readSetting(kSection, "tOver")));
}

FrmSeperator::~FrmSeperator() = default;

void FrmSeperator::onDriveChange() {
  const QString root = Drive1->currentData().toString();
  if (!driveReadable(root)) {
    ui_.message("Drive appears to not be connected.");
    showDriveOf(Drive1, sourceDir_);  // the tree stays on the drive it showed
    return;
  }
  s_.writeSetting(kSection, "drive", toPath(root).native());
  setSourceDir(root);
}

void FrmSeperator::setSourceDir(const QString& dir) {
  const QString before = tree_->directory();
  if (tree_->setDirectory(dir) && tree_->directory() != before) return;  // its handler follows
  onDirChange();
}

void FrmSeperator::onDirChange() {
  const QString dir = tree_->directory();
  if (!dir.isEmpty()) sourceDir_ = dir;
  if (sourceDir_.isEmpty()) return;
  showDriveOf(Drive1, sourceDir_);
  File1->clear();
  for (const auto& name : pogotools::listFiles(toPath(sourceDir_), "*.nes"))
    File1->addItem(fromPath(name));
  s_.writeSetting(kSection, "dir", toPath(sourceDir_).native());
}

void FrmSeperator::onChoose(QLineEdit* box, const std::string& tag, const char* key) {
  if (const auto dir = chooseTaggedDirectory(s_, ui_, tag)) box->setText(fromPath(*dir));
  s_.writeSetting(kSection, key, toPath(box->text()).native());
}

void FrmSeperator::onCopy() {
  pogotools::SeparateRequest request;
  request.source = toPath(sourceDir_);
  for (int i = 0; i < File1->count(); ++i)
    request.files.push_back(toPath(File1->item(i)->text()).native());
  request.under = toPath(tUnder->text());
  request.over = toPath(tOver->text());
  pStatus->setRange(0, std::max(1, File1->count()));
  pStatus->setValue(0);
  pStatus->show();
  // One copy run at a time, and the window stays while events run between files.
  copying_ = true;
  Command4->setEnabled(false);
  Command3->setEnabled(false);
  ProgressRelay relay(ui_, [this](int done, int total) {
    pStatus->setRange(0, total);
    pStatus->setValue(done);
  });
  ui_.pump();
  pogotools::separateRoms(relay, request);
  Command4->setEnabled(true);
  Command3->setEnabled(true);
  copying_ = false;
  pStatus->hide();
}

void FrmSeperator::closeEvent(QCloseEvent* event) {
  if (copying_)
    event->ignore();
  else
    QWidget::closeEvent(event);
}

}  // namespace quarvel::ui
