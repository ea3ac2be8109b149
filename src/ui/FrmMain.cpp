#include "ui/FrmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QValidator>
#include <algorithm>

#include "compilation/emulator.h"
#include "core/codepage.h"
#include "core/files.h"
#include "core/user_guide.h"
#include "romlist/project.h"
#include "ui/CartUsageBar.h"
#include "ui/DirBrowser.h"
#include "ui/FrmLoading.h"
#include "ui/FrmPreview.h"
#include "ui/FrmSplitter.h"
#include "ui/QtDialogs.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

// A caption at the rectangle's left and the named control right after it.
template <typename W>
W* captioned(QWidget* parent, const char* captionName, const QString& caption, const char* name,
             QRect control) {
  control = designRect(control);
  auto* l = named<QLabel>(parent, captionName);
  l->setText(caption);
  l->adjustSize();
  l->move(control.x(), control.y() + (control.height() - l->height()) / 2);
  control.moveLeft(control.x() + l->width() + 3);
  // A wide caption font must not push the value over the frame's border.
  control.setRight(std::min(control.right(), parent->contentsRect().right()));
  W* w = named<W>(parent, name);
  w->setGeometry(control);
  // The caption names its field for the keyboard and for screen readers.
  if constexpr (!std::is_same_v<W, QLabel>) l->setBuddy(w);
  w->setAccessibleName(caption.chopped(caption.endsWith(QLatin1Char(':')) ? 1 : 0));
  return w;
}

// The follow box takes decimal digits only; anything else typed or pasted is dropped.
class DigitsValidator : public QValidator {
 public:
  DigitsValidator(int maxDigits, QObject* parent) : QValidator(parent), max_(maxDigits) {}
  State validate(QString& input, int& pos) const override {
    QString digits;
    int newPos = 0;
    for (int i = 0; i < input.size(); ++i) {
      if (!input[i].isDigit() || input[i].unicode() > 127) continue;
      if (digits.size() == max_) break;
      digits += input[i];
      if (i < pos) ++newPos;
    }
    input = digits;
    pos = newPos;
    return Acceptable;
  }

 private:
  int max_;
};

}  // namespace

FrmMain::FrmMain(Session& session, UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | kTitleMenuAndClose),
      s_(session),
      ui_(dialogs, static_cast<QWidget*>(this)) {
  setObjectName("FrmMain");
  setWindowTitle(QStringLiteral("Quarvel, "));
  setWindowIcon(programIcon());
  // The designed layout, grown with the desktop's font.
  useDesignFont(this);

  buildMenus();
  auto* c = named<QWidget>(this, "centralWidget");
  setCentralWidget(c);
  buildBrowser(c);
  buildList(c);
  // Ctrl+L in the file list turns to the folders with the path box in hand (made
  // once List1 exists, which the file list's event filter looks at).
  auto* typePath = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), File1);
  typePath->setContext(Qt::WindowShortcut);
  connect(typePath, &QShortcut::activated, this, [this] {
    onDirButton();
    Dir1->focusPathBox();
  });
  buildTabs(c);
  buildFrames(c);

  showFocusOnViews(this);
  // A project dropped anywhere on the window opens; ROMs are added.
  setAcceptDrops(true);

  // Beside the design, under it: how the last long job ended.
  statusBar()->setObjectName("statusDone");
  statusBar()->setSizeGripEnabled(false);
  // The menu bar is made last: making it asks the session bus whether the
  // desktop shows the menus itself, and the connection to the bus, begun at
  // start (runMainWindow), is ready by now.
  for (QMenu* m : {m_file, m_edit, m_tools, m_help}) menuBar()->addMenu(m);
  setFixedSize(designSize(644, 325) + QSize(0, statusBar()->sizeHint().height()));
  centreOnScreen(this);
}

QMenu* FrmMain::topMenu(const char* name, const QString& title) {
  return popupMenu(this, name, title, ToolTips::Shown);
}

void FrmMain::showDone(const std::string& line) { statusBar()->showMessage(qs(line)); }

FrmMain::~FrmMain() { s_.history.setListener({}); }

void FrmMain::buildMenus() {
  m_file = topMenu("m_file", QStringLiteral("&File"));
  m_new = action(m_file, "m_new", QStringLiteral("&New Project"));
  connect(m_new, &QAction::triggered, this, [this] { guarded([this] { onNewProject(); }); });
  m_load = action(m_file, "m_load", QStringLiteral("&Load Project"));
  m_save = action(m_file, "m_save", QStringLiteral("&Save Project"));
  m_saveas = action(m_file, "m_saveas", QStringLiteral("Save Project &As..."));
  connect(m_saveas, &QAction::triggered, this, [this] { guarded([this] { onSaveProjectAs(); }); });
  m_recent = submenu(m_file, "m_recent", QStringLiteral("Recent &Projects"), ToolTips::Shown);
  // Filled each time the File menu opens, so it is current and costs the start nothing.
  connect(m_file, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
  m_file->addSeparator();
  m_about = action(m_file, "m_about", QStringLiteral("&About..."));
  QAction* options = action(m_file, "m_options", QStringLiteral("&Options..."));
  connect(options, &QAction::triggered, this, [this] { guarded([this] { onOptions(); }); });
  m_file->addSeparator();
  m_exit = action(m_file, "m_exit", QStringLiteral("&Exit"));
  // The keys every desktop program answers, shown beside the entries.
  m_new->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  m_load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  m_saveas->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  m_exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(m_load, &QAction::triggered, this, [this] { guarded([this] { onLoadProject(); }); });
  connect(m_save, &QAction::triggered, this, [this] { guarded([this] { onSaveProject(); }); });
  connect(m_exit, &QAction::triggered, this, [this] { close(); });

  buildEditMenu();

  m_tools = topMenu("m_tools", QStringLiteral("&Tools"));
  m_raw2bmp = action(m_tools, "m_raw2bmp", QStringLiteral("&RAW to BMP viewer/converter"));
  QAction* romsplit = action(m_tools, "m_romsplit", QStringLiteral("R&OM Splitter"));
  connect(romsplit, &QAction::triggered, this,
          [this] { guarded([this] { FrmSplitter::showWindow(s_.paths, ui_, &s_.bigList); }); });
  connect(action(m_tools, "m_ss8", QStringLiteral("Save State/SRAM Manager")), &QAction::triggered,
          this, [this] { guarded([this] { showSaveManager(); }); });
  QMenu* pogo = submenu(m_tools, "m_pogo", QStringLiteral("PogoNES"), ToolTips::Shown);
  m_seperator = action(pogo, "m_seperator", QStringLiteral("ROM Separator"));
  m_extrenamer = action(pogo, "m_extrenamer", QStringLiteral("Extension Renamer"));
  QMenu* qrun = submenu(m_tools, "m_qrun", QStringLiteral("Quick Run"), ToolTips::Shown);
  m_preview = action(m_tools, "m_preview", QStringLiteral("&Preview Image..."));
  m_previewrom = action(m_tools, "m_previewrom", QStringLiteral("Preview this &ROM"));
  m_runemu = action(qrun, "m_runemu", QStringLiteral("Run Emulator"));
  m_runflash = action(qrun, "m_runflash", QStringLiteral("Run Flashing Program"));

  // The three pop-up menus never join the menu bar.
  m_list1 = popupMenu(this, "m_list1", QString(), ToolTips::Shown);
  m_selectedall = action(m_list1, "m_selectedall", QStringLiteral("Select All"));
  m_runrenamingscript =
      action(m_list1, "m_runrenamingscript", QStringLiteral("Run renaming script"));
  m_delete = action(m_list1, "m_delete", QStringLiteral("Delete"));
  m_list1->addAction(m_previewrom);
  QMenu* move = submenu(m_list1, "m_move", QStringLiteral("Move"), ToolTips::Shown);
  m_move_up = action(move, "m_move_up", QStringLiteral("Up"));
  m_move_down = action(move, "m_move_down", QStringLiteral("Down"));
  connect(m_selectedall, &QAction::triggered, this, [this] { selectAll(); });
  connect(m_delete, &QAction::triggered, this, [this] { guarded([this] { deleteSelected(); }); });
  connect(m_move_up, &QAction::triggered, this, [this] { guarded([this] { moveCurrent(-1); }); });
  connect(m_move_down, &QAction::triggered, this, [this] { guarded([this] { moveCurrent(1); }); });

  buildRenamingMenu();

  m_build = popupMenu(this, "m_build", QStringLiteral("Build"), ToolTips::Shown);
  m_buildv8 = action(m_build, "m_buildv8", QStringLiteral("Build PocketNES ROM (v8)"));
  m_buildpogones = action(m_build, "m_buildpogones", QStringLiteral("Build PogoNES Directory"));
  connect(m_buildv8, &QAction::triggered, this, [this] { Command6->click(); });
  // Ctrl+B builds without opening the pop-up menu: the window holds the entry too.
  m_buildv8->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  addAction(m_buildv8);

  // Help: the guide, and About once more where users look for it.
  m_help = topMenu("m_help", QStringLiteral("&Help"));
  m_userguide = action(m_help, "m_userguide", QStringLiteral("&User Guide"));
  m_userguide->setShortcut(QKeySequence(Qt::Key_F1));
  connect(m_userguide, &QAction::triggered, this,
          [this] { guarded([this] { openUserGuide(s_, ui_); }); });
  QAction* about = action(m_help, "m_helpabout", QStringLiteral("&About..."));
  connect(about, &QAction::triggered, m_about, &QAction::trigger);
  connectTools();
}

void FrmMain::buildBrowser(QWidget* c) {
  Label1 = label(c, "Label1", QStringLiteral("Local Files"), {4, 2, 140, 16});
  File1 = place<QListWidget>(c, "File1", {4, 18, 140, 230});
  File1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  File1->installEventFilter(this);
  Label1->setBuddy(File1);
  connect(File1, &QListWidget::itemDoubleClicked, this, [this] {
    if (File1->currentRow() >= 0) guarded([this] { addBrowserSelection(); });
  });

  Drive1 = place<QComboBox>(c, "Drive1", {4, 18, 140, 22});
  Drive1->hide();
  connect(Drive1, &QComboBox::activated, this,
          [this](int i) { guarded([&] { onDriveChange(Drive1->itemData(i).toString()); }); });

  // The folder tree of the tool windows and the picker, with its path box.
  Dir1 = new FolderTree(c, "Dir1");
  Dir1->setGeometry(designRect({4, 42, 140, 206}));
  Dir1->hide();
  connect(Dir1, &FolderTree::directoryChanged, this,
          [this] { guarded([this] { onDirChange(); }); });

  Command2 = button(c, "Command2", QStringLiteral("Dir"), {4, 252, 45, 23});
  Command1 = button(c, "Command1", QStringLiteral("Add"), {51, 252, 46, 23});
  Command5 = button(c, "Command5", QStringLiteral("Del"), {99, 252, 45, 23});
  Command3 = button(c, "Command3", QStringLiteral("Up"), {4, 277, 69, 23});
  Command4 = button(c, "Command4", QStringLiteral("Down"), {75, 277, 69, 23});
  Command6 = button(c, "Command6", QStringLiteral("Build"), {4, 252, 45, 23});
  Command6->hide();
  Command2->setToolTip(QStringLiteral("Show the folders to browse; again, the files"));
  Command1->setToolTip(QStringLiteral("Add the selected files to the ROM list (+)"));
  connect(Command2, &QPushButton::clicked, this, [this] { onDirButton(); });
  connect(Command1, &QPushButton::clicked, this,
          [this] { guarded([this] { addBrowserSelection(); }); });
  connect(Command3, &QPushButton::clicked, this, [this] { guarded([this] { moveCurrent(-1); }); });
  connect(Command4, &QPushButton::clicked, this, [this] { guarded([this] { moveCurrent(1); }); });
  connect(Command5, &QPushButton::clicked, this, [this] { guarded([this] { deleteSelected(); }); });
  connect(Command6, &QPushButton::clicked, this, [this] { guarded([this] { onBuild(); }); });
}

void FrmMain::buildList(QWidget* c) {
  Label2 = label(c, "Label2", QStringLiteral("ROMs"), {148, 2, 192, 16});
  List1 = place<QListWidget>(c, "List1", {148, 18, 192, 282});
  List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Every row is one line of one font: the list need not measure each row again
  // for every row added, which made adding n ROMs cost n * n.
  List1->setUniformItemSizes(true);
  List1->setAcceptDrops(true);
  List1->viewport()->setAcceptDrops(true);
  // Files come in from the desktop, and a row can be dragged to another place.
  List1->setDragEnabled(true);
  List1->setDragDropMode(QAbstractItemView::DragDrop);
  List1->setDefaultDropAction(Qt::MoveAction);
  List1->setDropIndicatorShown(true);
  List1->installEventFilter(this);
  Label2->setBuddy(List1);
  List1->viewport()->installEventFilter(this);
  connect(List1, &QListWidget::currentRowChanged, this,
          [this] { guarded([this] { onListClick(); }); });
}

void FrmMain::buildTabs(QWidget* c) {
  SSTab1 = place<QTabWidget>(c, "SSTab1", {344, 2, 296, 166});

  // "ROM Options Editor": the current entry's title, flags, follow value and facts.
  auto* p = new QWidget;
  p->setObjectName("romOptionsPage");
  romOptionsPage_ = p;
  SSTab1->addTab(p, QStringLiteral("ROM Options Editor"));
  Text1 = place<QLineEdit>(p, "Text1", {4, 3, 284, 20});
  Text1->setMaxLength(32);
  Text1->setAccessibleName(QStringLiteral("Title"));
  Text1->setToolTip(QStringLiteral("Title in the menu of the compilation"));
  cflag0 = checkBox(p, "cflag0", QStringLiteral("Enable PPU speed sack"), {4, 26, 200, 16});
  cflag1 = checkBox(p, "cflag1", QStringLiteral("Disable CPU speed hack"), {4, 42, 200, 16});
  cflag2 = checkBox(p, "cflag2", QStringLiteral("Use PAL timing"), {4, 58, 200, 16});
  cflag5 =
      checkBox(p, "cflag5", QStringLiteral("Screen follows sprite     (16)"), {4, 74, 200, 16});
  cflag5b = checkBox(p, "cflag5b", QStringLiteral("Screen follows address (32)"), {4, 90, 200, 16});
  cflag5->setChecked(true);
  tFol = captioned<QLineEdit>(p, "lblFollowCaption", QStringLiteral("Follow:"), "tFol",
                              {4, 106, 50, 19});
  tFol->setValidator(new DigitsValidator(5, tFol));
  tFol->setText(QStringLiteral("0"));
  lblcrc32 = captioned<QLabel>(p, "lblCrcCaption", QStringLiteral("CRC32:"), "lblcrc32",
                               {112, 107, 70, 16});

  // The facts of the file, beside the flags.
  rsize =
      captioned<QLabel>(p, "lblSizeCaption", QStringLiteral("Size:"), "rsize", {206, 26, 50, 16});
  rbitsize = place<QLabel>(p, "rbitsize", {206, 42, 50, 16});
  rbitsize->move(rsize->x(), rbitsize->y());  // under the size, after its caption
  lblmap =
      captioned<QLabel>(p, "lblMapCaption", QStringLiteral("Mapper:"), "lblmap", {206, 58, 30, 16});
  lblMapName = place<QLabel>(p, "lblMapName", {206, 74, 86, 16});
  lblsram =
      captioned<QLabel>(p, "lblSramCaption", QStringLiteral("SRAM:"), "lblsram", {206, 90, 40, 16});
  lblfname = place<QLabel>(p, "lblfname", {4, 125, 286, 13});
  cSave = checkBox(p, "cSave", QStringLiteral("SRAM Save Slot"), {190, 108, 60, 16});
  cSave->hide();
  cSaveSlot = place<QComboBox>(p, "cSaveSlot", {250, 106, 40, 20});
  cSaveSlot->hide();

  connect(Text1, &QLineEdit::textChanged, this,
          [this](const QString& t) { guarded([&] { onTitleChanged(t); }); });
  connect(Text1, &QLineEdit::returnPressed, this, [this] { guarded([this] { RefreshList(); }); });
  connect(tFol, &QLineEdit::textChanged, this,
          [this](const QString& t) { guarded([&] { onFollowChanged(t); }); });
  for (QCheckBox* box : {cflag0, cflag1, cflag2})
    connect(box, &QCheckBox::toggled, this, [this] { guarded([this] { onFlagClick(); }); });
  connect(cflag5, &QCheckBox::toggled, this,
          [this](bool on) { guarded([&] { onFollowPairClick(cflag5, cflag5b, on); }); });
  connect(cflag5b, &QCheckBox::toggled, this,
          [this](bool on) { guarded([&] { onFollowPairClick(cflag5b, cflag5, on); }); });
  connect(cSave, &QCheckBox::toggled, this, [this] { guarded([this] { onSaveClick(); }); });

  // "Hacks": the games of the hacks database and the codes tree of the ROM's game.
  auto* h = new QWidget;
  h->setObjectName("hacksPage");
  SSTab1->addTab(h, QStringLiteral("Hacks"));
  buildHacksPage(h);

  // "Information": what the ROM database says about the current entry.
  auto* i = new QWidget;
  i->setObjectName("informationPage");
  SSTab1->addTab(i, QStringLiteral("Information"));
  lblrinfo = label(i, "lblrinfo", QString(), {4, 4, 284, 136});
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSizeF(font().pointSizeF() * 7 / 8);  // a point below the window's, as designed
  lblrinfo->setFont(mono);
  lblrinfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblrinfo->setWordWrap(true);
  lblrinfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void FrmMain::buildFrames(QWidget* c) {
  QGroupBox* info =
      frame(c, "frameGlobalInformation", QStringLiteral("Global Information"), {344, 170, 146, 70});
  lnum =
      captioned<QLabel>(info, "lblRomsCaption", QStringLiteral("ROMs:"), "lnum", {6, 17, 30, 16});
  pnesv = captioned<QLabel>(info, "lblVersionCaption", QStringLiteral("Version:"), "pnesv",
                            {70, 17, 28, 16});
  pnesv->setText(QStringLiteral("0"));
  lnum->setText(QStringLiteral("0"));
  // The megabytes lean on the right edge and the two totals share the row, so a
  // gap stays between them and the largest a cart holds show whole at any font.
  Label8 = elidedLabel(info, "Label8", QStringLiteral("0mBit"), {6, 33, 66, 16});
  lblgrbyte = elidedLabel(info, "lblgrbyte", QStringLiteral("0mByte"), {72, 33, 68, 16});
  lblgrbyte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ElidedLabel::shareRow(Label8, lblgrbyte);
  pCart = place<CartUsageBar>(info, "pCart", {6, 52, 134, 12});
  pCart->setToolTip(QStringLiteral("Used Cart Space"));

  QGroupBox* opts = frame(c, "frameGlobalOptionEditor", QStringLiteral("Global Option Editor"),
                          {494, 170, 146, 70});
  cSplash = checkBox(opts, "cSplash", QStringLiteral("Splash Screen"), {6, 16, 104, 16});
  bSplash = button(opts, "bSplash", QStringLiteral("..."), {118, 15, 22, 18});
  tSplash = place<QLineEdit>(opts, "tSplash", {6, 33, 134, 16});
  tSplash->setEnabled(false);
  tSplash->setToolTip(QStringLiteral("Path of a RAW splash file (240x160)"));
  bSplash->setToolTip(
      QStringLiteral("Choose a splash picture: a RAW file, or a picture to convert"));
  Command22 = button(opts, "Command22", QStringLiteral("Renaming Tools"), {6, 50, 134, 18});
  Command22->setToolTip(QStringLiteral("Rename every title at once: case, numbers, GoodNES names"));
  connect(Command22, &QPushButton::clicked, this, [this] { onRenamingTools(); });
  connectSplash();

  QGroupBox* rom =
      frame(c, "framePocketNESROMFile", QStringLiteral("PocketNES ROM File"), {344, 242, 296, 34});
  fpnes = readOnlyEdit(rom, "fpnes", {6, 14, 260, 17});
  Command15 = button(rom, "Command15", QStringLiteral("..."), {268, 13, 22, 19});
  Command15->setToolTip(QStringLiteral("Choose the PocketNES emulator image"));
  pStatus = new SolidProgressBar(rom, Qt::red);
  pStatus->setObjectName(QStringLiteral("pStatus"));
  pStatus->setGeometry(designRect({6, 14, 260, 17}));
  pStatus->setTextVisible(false);
  pStatus->hide();
  connect(fpnes, &QLineEdit::textChanged, this, [this] { guarded([this] { calcstats(); }); });
  connect(Command15, &QPushButton::clicked, this,
          [this] { guarded([this] { onChooseEmulator(); }); });

  // The command buttons of the lower right share one holder.
  auto* holder = place<QWidget>(c, "CmdHolder1", {344, 279, 296, 22});
  Command7 = button(holder, "Command7", QStringLiteral("Build"), {0, 0, 96, 22});
  Command7->setToolTip(
      QStringLiteral("Build the compilation image (Ctrl+B) or a PogoNES directory"));
  Command18 = button(holder, "Command18", QStringLiteral("Options"), {100, 0, 96, 22});
  connect(Command18, &QPushButton::clicked, this, [this] { guarded([this] { onOptions(); }); });
  Command16 = button(holder, "Command16", QStringLiteral("Exit"), {200, 0, 96, 22});
  connect(Command7, &QPushButton::clicked, this, [this] { onBuildButton(); });
  connect(Command16, &QPushButton::clicked, this, [this] { close(); });

  // Kept hidden as designed; the alphabetical order itself comes from the core.
  sortlist = place<QListWidget>(c, "sortlist", {0, 0, 10, 10});
  sortlist->setSortingEnabled(true);
  sortlist->hide();
  lblcodeval = label(c, "lblcodeval", QString(), {0, 0, 10, 10});
  lblcodeval->hide();
  lblpogodir = label(c, "lblpogodir", QString(), {0, 0, 10, 10});
  lblpogodir->hide();
}

void FrmMain::guarded(const std::function<void()>& f) {
  // A handler must never let an exception into Qt's event loop: say what went wrong instead.
  try {
    f();
  } catch (const std::exception& e) {
    ui_.message(e.what());
  }
}

// ---- The load step -------------------------------------------------------

void FrmMain::load(const std::string& commandLine) {
  runStartup(s_, ui_, *this, commandLine);
  if (!isVisible()) show();
}

void FrmMain::hideMenus() {
  // The pop-up menus were never put into the menu bar; nothing to take out.
}

void FrmMain::showLoading() {
  loading_ = std::make_unique<FrmLoading>();
  connect(loading_.get(), &FrmLoading::closed, this, [this] { show(); });
  loading_->show();
}

void FrmMain::appendVersionToCaption() { setWindowTitle(windowTitle() + qs(kVersionText)); }

void FrmMain::setLoadingText(const std::string& text) {
  if (loading_) loading_->setProgressText(qs(text));
}

void FrmMain::fillSaveSlots() {
  cSaveSlot->clear();
  for (int i = 1; i <= 8; ++i) cSaveSlot->addItem(QString::number(i));
  cSaveSlot->setCurrentIndex(0);
}

void FrmMain::restoreEmulator(const std::string& storedPath) {
  const compilation::EmulatorState state = compilation::restoreEmulator(s_, ui_, storedPath);
  showEmulator(state.path, state.version);
}

void FrmMain::closeLoading() {
  // The list opens drawn from the buffer, so its caption reads "ROMs: 0" from the start.
  RefreshList();
  if (loading_) loading_->close();
}

void FrmMain::closeEvent(QCloseEvent* event) {
  // A changed list is not lost without a word; Cancel keeps the program running.
  bool mayClose = false;
  guarded([&] { mayClose = busy() ? false : romlist::keepOrDiscardChanges(s_, ui_); });
  // A preview asks about the save its run made; Cancel there keeps the program too.
  auto* preview = findChild<FrmPreview*>(QStringLiteral("FrmPreview"), Qt::FindDirectChildrenOnly);
  if (!mayClose || (preview && preview->isVisible() && !preview->close())) {
    event->ignore();
    return;
  }
  // Every window goes with the main window.
  event->accept();
  if (loading_) loading_->hide();
  QApplication::closeAllWindows();
  QCoreApplication::quit();
}

// ---- Emulator image and build -------------------------------------------

std::filesystem::path FrmMain::emulatorPath() const { return emulatorPath_; }

void FrmMain::showEmulator(const std::filesystem::path& path, const std::string& version) {
  emulatorPath_ = path;            // the box shows it, and cannot give it back for every name
  fpnes->setText(fromPath(path));  // its change recomputes the totals
  pnesv->setText(qs(version));
}

void FrmMain::onChooseEmulator() {
  if (const auto chosen = compilation::chooseEmulator(s_, ui_))
    showEmulator(*chosen, compilation::applyEmulatorVersion(s_, *chosen));
}

void FrmMain::onBuildButton() {
  // The menu opens with its top-left corner at the button's lower-left corner.
  m_build->popup(Command7->mapToGlobal(QPoint(0, Command7->height())));
}

}  // namespace quarvel::ui
