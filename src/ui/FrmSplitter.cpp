/*
 * Reads the image named in the hidden Text1, turns it into a listing and passes the checked ROMs
 * on for extraction. makeList and listWith both load through readImage and end in showListing,
 * which replaces roms_ and the rows of List1 together. extractSelected depends on that pairing,
 * because it finds a ROM by its row number. The image path is stored after a successful browse and
 * again on closing, and the constructor restores it.
 */
#include "ui/FrmSplitter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStyle>

#include "core/codepage.h"
#include "core/files.h"
#include "splitter/extract.h"
#include "ui/QtDialogs.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {

namespace fs = std::filesystem;

FrmSplitter::FrmSplitter(const Paths& paths, UserDialogs& dialogs, QWidget* parent,
                         const BigList* database)
    : QWidget(parent, Qt::Window | kTitleAndClose | Qt::MSWindowsFixedSizeDialogHint),
      paths_(paths),
      ui_(dialogs, static_cast<QWidget*>(this)),
      database_(database) {
  setObjectName("FrmSplitter");
  setWindowTitle(QStringLiteral("Dovrenn"));
  rememberPlace(this, paths_);
  useDesignFont(this);
  closeOnEscape(this);
  showFocusOnViews(this);

  // A deep path loses its middle rather than running off the window's edge.
  lblfile = elidedLabel(this, "lblfile", QString(), {8, 8, 344, 16}, Qt::ElideMiddle);
  Command4 = button(this, "Command4", QStringLiteral("..."), {8, 30, 28, 23});
  Command8 = button(this, "Command8", QStringLiteral("Make List"), {40, 30, 90, 23});
  lblver = place<QLabel>(this, "lblver", {138, 33, 214, 16});

  Frame1 = frame(this, "Frame1", QStringLiteral("What's inside"), {8, 60, 344, 236});
  List1 = place<QListWidget>(Frame1, "List1", {8, 20, 328, 176});
  // The warning mark of a doubtful ROM keeps to the height of a line of text.
  const int mark = List1->fontMetrics().height();
  List1->setIconSize(QSize(mark, mark));
  Command5 = button(Frame1, "Command5", QStringLiteral("Select All"), {8, 202, 100, 24});
  Command2 = button(Frame1, "Command2", QStringLiteral("Extract Selected"), {216, 202, 120, 24});
  Command3 = button(this, "Command3", QStringLiteral("Done"), {252, 304, 100, 24});

  // The path and the two listing methods stay out of sight, as the window was designed.
  Text1 = place<QLineEdit>(this, "Text1", {8, 304, 100, 20});
  Text1->hide();
  Command1 = button(this, "Command1", QStringLiteral("List v7-"), {8, 304, 60, 24});
  Command1->hide();
  Command7 = button(this, "Command7", QStringLiteral("List v7a+"), {72, 304, 60, 24});
  Command7->hide();

  // Connected before setImagePath runs at the end of the constructor; otherwise lblfile would miss
  // the restored path.
  connect(Text1, &QLineEdit::textChanged, this, [this](const QString& t) { lblfile->setText(t); });
  connect(Command4, &QPushButton::clicked, this, [this] { browse(); });
  connect(Command8, &QPushButton::clicked, this, [this] { makeList(); });
  connect(Command1, &QPushButton::clicked, this, [this] { listWith(splitter::Method::V7Minus); });
  connect(Command7, &QPushButton::clicked, this, [this] { listWith(splitter::Method::V7aPlus); });
  connect(Command5, &QPushButton::clicked, this, [this] { selectAll(); });
  connect(Command2, &QPushButton::clicked, this, [this] { extractSelected(); });
  connect(Command3, &QPushButton::clicked, this, [this] { close(); });

  setFixedSize(designSize(360, 336));
  centreOnScreen(this);

  setImagePath(fromPath(splitter::storedImagePath(paths_)));
}

// A window that is already open is reused with the paths, dialogs and database it was made with,
// and the arguments of this call are ignored. Deletion on close is set only here, so a FrmSplitter
// constructed directly stays with its creator.
FrmSplitter* FrmSplitter::showWindow(const Paths& paths, UserDialogs& dialogs,
                                     const BigList* database) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* open = qobject_cast<FrmSplitter*>(w)) {
      open->show();
      open->raise();
      open->activateWindow();
      return open;
    }
  }
  auto* w = new FrmSplitter(paths, dialogs, nullptr, database);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
  return w;
}

// Stores the path as it stands, whether or not a list was made from it.
void FrmSplitter::closeEvent(QCloseEvent* event) {
  splitter::storeImagePath(paths_, imagePath().native());
  event->accept();
}

fs::path FrmSplitter::imagePath() const { return toPath(Text1->text()); }

void FrmSplitter::setImagePath(const QString& path) { Text1->setText(path); }

// On a FileError the user has already seen the message when nullopt comes back, so callers just
// return.
std::optional<Bytes> FrmSplitter::readImage() {
  try {
    return ReadWholeFile(imagePath(), kSplitImageLimit);
  } catch (const FileError& e) {
    ui_.message(e.what());
    return std::nullopt;
  }
}

void FrmSplitter::browse() {
  FileDialogRequest req;
  req.kind = FileDialogRequest::Open;
  req.filter = splitter::kImageFilter;
  if (FileExists(imagePath()) == 1) req.initialDir = imagePath().parent_path();
  const auto chosen = ui_.chooseFile(req);
  // Checked before anything is changed: a cancelled dialog or a file that is not there leaves the
  // current path and the stored one alone.
  if (!chosen || FileExists(*chosen) == 0) return;
  setImagePath(fromPath(*chosen));
  splitter::storeImagePath(paths_, chosen->native());
}

void FrmSplitter::makeList() {
  if (FileExists(imagePath()) == 0) {
    browse();
    // The browse may have been cancelled, so the path is tested again before reading.
    if (FileExists(imagePath()) == 0) return;
  }
  auto image = readImage();
  if (!image) return;
  splitter::Listing listing = splitter::MakeList(splitter::ownedImage(std::move(*image)));
  // Taken before the next line moves the listing away.
  const std::string label = splitter::versionLabel(listing);
  showListing(std::move(listing));
  lblver->setText(qs(cp1252ToUtf8(label)));
}

// Unlike makeList, this neither asks for a missing file nor changes lblver.
void FrmSplitter::listWith(splitter::Method method) {
  if (FileExists(imagePath()) == 0) return;
  auto image = readImage();
  if (!image) return;
  const splitter::SplitImage held = splitter::ownedImage(std::move(*image));
  showListing(method == splitter::Method::V7Minus ? splitter::listV7Minus(held)
                                                  : splitter::listV7aPlus(held));
}

// When replacesList is false the old rows, roms_ and saveFolder_ all stay, so they still belong
// together. A problem is reported in either case, after any new rows are in place.
void FrmSplitter::showListing(splitter::Listing listing) {
  if (listing.replacesList) {
    roms_ = std::move(listing.roms);
    List1->clear();
    for (const auto& r : roms_) {
      auto* item = new QListWidgetItem(qs(cp1252ToUtf8(r.title)), List1);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      // Qt draws a check box only for an item that has a check state, so the flag above is not
      // enough.
      item->setCheckState(Qt::Unchecked);
      // A ROM the image does not hold whole says so where the user looks.
      if (const std::string note = splitter::romNote(r); !note.empty()) {
        item->setToolTip(qs(note));
        item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
      }
    }
    // Tied to the listing rather than to the path box: browsing to another image does not move the
    // save folder until that image is listed.
    saveFolder_ = imagePath().parent_path();
  }
  if (!listing.problem.empty()) ui_.message(listing.problem);
}

void FrmSplitter::selectAll() {
  // Sets the check marks, not the highlighted selection, because extractSelected looks only at the
  // marks.
  for (int i = 0; i < List1->count(); ++i) List1->item(i)->setCheckState(Qt::Checked);
}

void FrmSplitter::extractSelected() {
  splitter::ChosenRoms chosen;
  // Each checked row gives its number counted from 1 and a pointer into roms_. With rows 0 and 2
  // checked, chosen holds 1 with roms_[0] and 3 with roms_[2]. The pointers last only until
  // showListing replaces roms_, so chosen must not be kept beyond this call.
  for (int i = 0; i < List1->count() && i < int(roms_.size()); ++i)
    if (List1->item(i)->checkState() == Qt::Checked)
      chosen.emplace_back(size_t(i) + 1, &roms_[size_t(i)]);
  if (chosen.empty()) return;
  splitter::ExtractSelected(ui_, chosen, saveFolder_, database_);
}

}  // namespace quarvel::ui
