#include "ui/FrmPreview.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/files.h"
#include "core/ini.h"
#include "preview/frame.h"
#include "preview/runner_module.h"
#include "ui/QtDialogs.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace fs = std::filesystem;
using namespace quarvel::preview;

namespace {

constexpr int kDefaultScale = 2;
constexpr int kMostScale = 4;

QString saveNote(bool throwaway, const fs::path& save) {
  if (throwaway)
    return QStringLiteral("Save: this run's own, thrown away on closing (a temporary image)");
  return QStringLiteral("Save: a copy of ") + fromPath(save.filename()) +
         QStringLiteral("; closing asks before keeping what the run stored");
}

// Where the window stood on one screen, kept in "Selvane.ini" under a key
// naming the screen and its size: "place.<screen>.<width>x<height>", the value
// "<x>,<y>,<scale>" with x and y counted from the screen's available corner.
struct Place {
  QPoint offset;
  int scale = kDefaultScale;
};

std::string placeKey(const QScreen* screen) {
  std::string name = screen->name().toStdString();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return "place." + name + "." + std::to_string(screen->size().width()) + "x" +
         std::to_string(screen->size().height());
}

std::optional<Place> readPlace(const fs::path& ini, const QScreen* screen) {
  const std::string value = ReadINI(ini, kPreviewSection, placeKey(screen));
  int x = 0, y = 0, scale = 0;
  char more = 0;
  if (std::sscanf(value.c_str(), "%d,%d,%d%c", &x, &y, &scale, &more) != 3 || scale < 1 ||
      scale > kMostScale)
    return std::nullopt;
  return Place{QPoint(x, y), scale};
}

// Every layout below `item` measures itself afresh at its next question.
void invalidateAll(QLayoutItem* item) {
  item->invalidate();
  if (QLayout* l = item->layout())
    for (int i = 0; i < l->count(); ++i) invalidateAll(l->itemAt(i));
}

// The portable name of a pressed key, as the key map stores it; the keypad's
// Enter counts as Return.
std::string keyText(const QKeyEvent* e) {
  const int key = e->key() == Qt::Key_Enter ? Qt::Key_Return : e->key();
  return QKeySequence(key).toString(QKeySequence::PortableText).toStdString();
}

QString shownKey(const std::string& portable) {
  return QKeySequence::fromString(qs(portable), QKeySequence::PortableText)
      .toString(QKeySequence::NativeText);
}

QString buttonCaption(GbaKey k) {
  static const char* const captions[kKeyCount] = {"A",    "B",  "Select", "Start", "Right",
                                                  "Left", "Up", "Down",   "R",     "L"};
  return QString::fromLatin1(captions[k]);
}

}  // namespace

FrmPreview::FrmPreview(Session& session, UserDialogs& dialogs, const fs::path& image,
                       QWidget* owner, OpenRunnerFunction open)
    : QWidget(owner, Qt::Window),
      s_(session),
      ui_(dialogs, static_cast<QWidget*>(this)),
      image_(image) {
  setUpToolWindow(this, owner, "FrmPreview",
                  QStringLiteral("Preview - ") + fromPath(image.filename()));
  run_ = (open ? open : loadRunnerModule())(image, saveFileFor(image));
  keys_ = KeyMap::load(s_.paths.selvaneIni());
  buildControls();
  sound_->open(*run_);
  // On the owner's screen, where it was last there, at a scale that fits.
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  const auto place = screen ? readPlace(s_.paths.selvaneIni(), screen) : std::nullopt;
  if (place) {
    const QSignalBlocker quiet(cboScale);
    cboScale->setCurrentIndex(place->scale - 1);
  }
  fitToScreen(screen);
  placeOn(screen, place ? std::optional<QPoint>(place->offset) : std::nullopt);
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
  showFrame();
  clock_.start();
  pacer_.start(clock_.nsecsElapsed());
  schedule();
}

FrmPreview::~FrmPreview() = default;

FrmPreview* FrmPreview::showImage(Session& session, UserDialogs& dialogs, const fs::path& image,
                                  QWidget* owner, bool remembered) {
  // One preview at a time: the earlier one closes first, keeping its save if asked.
  if (auto* earlier =
          owner->findChild<FrmPreview*>(QStringLiteral("FrmPreview"), Qt::FindDirectChildrenOnly)) {
    if (!earlier->close()) return nullptr;
  }
  FrmPreview* w = nullptr;
  try {
    w = new FrmPreview(session, dialogs, image, owner);
  } catch (const std::exception& e) {
    dialogs.message(std::string("The image cannot be previewed: ") + e.what());
    return nullptr;
  }
  if (remembered) WriteINI(session.paths.selvaneIni(), kPreviewSection, "image", image.native());
  w->show();
  w->raise();
  w->activateWindow();
  w->picScreen->setFocus();
  return w;
}

void FrmPreview::buildControls() {
  // The screen takes the focus first: the keyboard plays the GBA there, and
  // keys no control wants reach the game from anywhere in the window.
  setFocusPolicy(Qt::StrongFocus);
  picScreen = new GbaScreen(this);
  picScreen->setObjectName(QStringLiteral("picScreen"));
  picScreen->setFocusPolicy(Qt::StrongFocus);
  picScreen->installEventFilter(this);
  picScreen->setToolTip(QStringLiteral(
      "Click or Tab here to play. Space: pause, Ctrl+R: reset, F12: screenshot, Esc: close"));

  tblKeys = named<QTableWidget>(this, "tblKeys");
  tblKeys->setColumnCount(2);
  tblKeys->setRowCount(kKeyCount);
  tblKeys->setHorizontalHeaderLabels({QStringLiteral("GBA"), QStringLiteral("Keyboard")});
  tblKeys->verticalHeader()->hide();
  tblKeys->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblKeys->setSelectionBehavior(QAbstractItemView::SelectRows);
  tblKeys->setSelectionMode(QAbstractItemView::SingleSelection);
  tblKeys->horizontalHeader()->setStretchLastSection(true);
  tblKeys->verticalHeader()->setDefaultSectionSize(18);
  tblKeys->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tblKeys->setColumnWidth(0, 64);
  tblKeys->setFixedWidth(200);
  fillKeyTable();
  tblKeys->selectRow(0);
  cmdChangeKey = withText<QPushButton>(this, "cmdChangeKey", QStringLiteral("Change Key..."));

  cboScale = named<QComboBox>(this, "cboScale");
  for (int s = 1; s <= kMostScale; ++s) cboScale->addItem(QStringLiteral("%1x").arg(s));
  long long stored = 0;
  parseInt(ReadINI(s_.paths.selvaneIni(), kPreviewSection, "scale"), stored);
  cboScale->setCurrentIndex(stored >= 1 && stored <= kMostScale ? static_cast<int>(stored) - 1
                                                                : kDefaultScale - 1);
  cmdPause = withText<QPushButton>(this, "cmdPause", QStringLiteral("Pause"));
  cmdReset = withText<QPushButton>(this, "cmdReset", QStringLiteral("Reset"));
  cmdShot = withText<QPushButton>(this, "cmdShot", QStringLiteral("Screenshot"));
  chkKeepSave = withText<QCheckBox>(this, "chkKeepSave", QStringLiteral("Keep save"));
  chkKeepSave->setToolTip(QStringLiteral("On closing, write this run's save to ") +
                          fromPath(run_->savePath()) + QStringLiteral(" without asking"));
  sound_ = std::make_unique<PreviewSound>(this, s_.paths.selvaneIni());
  cmdClose = withText<QPushButton>(this, "cmdClose", QStringLiteral("Close"));
  lblStatus = named<QLabel>(this, "lblStatus");
  lblStatus->setText(saveNote(false, run_->savePath()));
  // Tab walks from the screen through the controls in the order they stand.
  QWidget* previous = picScreen;
  for (QWidget* w : std::initializer_list<QWidget*>{
           cboScale, cmdPause, cmdReset, cmdShot, chkKeepSave, sound_->muteBox(),
           sound_->volumeSlider(), cmdClose, tblKeys, cmdChangeKey}) {
    setTabOrder(previous, w);
    previous = w;
  }
  // The window's own keys, shown in the buttons' tips.
  const auto key = [this](const char* name, QKeySequence keys, QAbstractButton* b,
                          std::function<void()> f) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(keys);
    addAction(a);
    connect(a, &QAction::triggered, this, std::move(f));
    if (b)
      b->setToolTip(b->text() + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
                    QLatin1Char(')'));
  };
  key("actPause", QKeySequence(Qt::Key_Space), cmdPause, [this] {
    // Space presses the button in hand; elsewhere it pauses and resumes.
    if (auto* b = qobject_cast<QAbstractButton*>(focusWidget()))
      b->animateClick();
    else
      onPause();
  });
  key("actReset", QKeySequence(Qt::CTRL | Qt::Key_R), cmdReset, [this] { onReset(); });
  key("actShot", QKeySequence(Qt::Key_F12), cmdShot, [this] { onScreenshot(); });
  key("actMute", QKeySequence(Qt::Key_M), sound_->muteBox(), [this] { sound_->toggleMute(); });
  // Esc closes, as in every tool window.
  cmdClose->setToolTip(QStringLiteral("Close (Esc)"));

  auto* side = new QVBoxLayout;
  side->addWidget(tblKeys, 1);
  side->addWidget(cmdChangeKey);
  auto* top = new QHBoxLayout;
  top->addWidget(picScreen, 0, Qt::AlignTop);
  top->addLayout(side);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cboScale);
  buttons->addWidget(cmdPause);
  buttons->addWidget(cmdReset);
  buttons->addWidget(cmdShot);
  buttons->addWidget(chkKeepSave);
  buttons->addWidget(sound_->muteBox());
  buttons->addWidget(sound_->volumeCaption());
  buttons->addWidget(sound_->volumeSlider());
  buttons->addStretch();
  buttons->addWidget(cmdClose);
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(8, 8, 8, 8);
  all->addLayout(top);
  all->addLayout(buttons);
  all->addWidget(lblStatus);
  // The window follows the screen's scale.
  all->setSizeConstraint(QLayout::SetFixedSize);
  onScale();

  connect(cboScale, &QComboBox::currentIndexChanged, this, [this] {
    onScale();
    WriteINI(s_.paths.selvaneIni(), kPreviewSection, "scale", std::to_string(scale()));
  });
  connect(cmdPause, &QPushButton::clicked, this, [this] { onPause(); });
  connect(cmdReset, &QPushButton::clicked, this, [this] { onReset(); });
  connect(cmdShot, &QPushButton::clicked, this, [this] { onScreenshot(); });
  connect(cmdChangeKey, &QPushButton::clicked, this, [this] { onChangeKey(); });
  connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
}

void FrmPreview::fillKeyTable() {
  for (int k = 0; k < kKeyCount; ++k) {
    tblKeys->setItem(k, 0, new QTableWidgetItem(buttonCaption(static_cast<GbaKey>(k))));
    tblKeys->setItem(k, 1, new QTableWidgetItem(shownKey(keys_.keyboard[static_cast<size_t>(k)])));
  }
}

int FrmPreview::scale() const { return cboScale->currentIndex() + 1; }

int FrmPreview::mostScale() const { return cboScale->count(); }

QMargins FrmPreview::frameMargins() const {
  // Before the window is first shown its frame is not known: the owner's, drawn
  // by the same window manager, stands in for it.
  if (isVisible() && windowHandle()) return windowHandle()->frameMargins();
  if (const QWidget* owner = parentWidget(); owner && owner->windowHandle())
    return owner->windowHandle()->frameMargins();
  return {};
}

QSize FrmPreview::windowSizeAt(int scale) {
  // The layout says how large the window would be with the screen at that scale.
  const QSize now = picScreen->size();
  picScreen->setFixedSize(kScreenWidth * scale, kScreenHeight * scale);
  invalidateAll(layout());
  const QSize size = layout()->totalSizeHint();
  picScreen->setFixedSize(now);
  invalidateAll(layout());
  return size.grownBy(frameMargins());
}

void FrmPreview::fitToScreen(QScreen* screen) {
  if (!screen) screen = this->screen();
  if (!screen) return;
  const QSize room = screen->availableGeometry().size();
  int most = 1;
  for (int s = kMostScale; s > 1 && most == 1; --s) {
    const QSize needed = windowSizeAt(s);
    if (needed.width() <= room.width() && needed.height() <= room.height()) most = s;
  }
  const int shown = scale();
  const QSignalBlocker quiet(cboScale);
  while (cboScale->count() > most) cboScale->removeItem(cboScale->count() - 1);
  while (cboScale->count() < most)
    cboScale->addItem(QStringLiteral("%1x").arg(cboScale->count() + 1));
  cboScale->setCurrentIndex(std::min(shown, most) - 1);
  if (scale() != shown) onScale();
}

void FrmPreview::placeOn(QScreen* screen, const std::optional<QPoint>& stored) {
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  QRect at(QPoint(), windowSizeAt(scale()));
  if (stored) {
    at.moveTopLeft(room.topLeft() + *stored);
    if (room.contains(at)) {
      move(at.topLeft());
      return;
    }
  }
  const QWidget* owner = parentWidget();
  at.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : room.center());
  // Wholly on the screen; one larger than the screen shows its top left corner.
  at.moveLeft(std::max(room.left(), std::min(at.left(), room.right() + 1 - at.width())));
  at.moveTop(std::max(room.top(), std::min(at.top(), room.bottom() + 1 - at.height())));
  move(at.topLeft());
}

void FrmPreview::rememberPlace() {
  const QScreen* screen = this->screen();
  if (!screen || !isVisible()) return;
  const QPoint offset = pos() - screen->availableGeometry().topLeft();
  WriteINI(s_.paths.selvaneIni(), kPreviewSection, placeKey(screen),
           std::to_string(offset.x()) + "," + std::to_string(offset.y()) + "," +
               std::to_string(scale()));
}

void FrmPreview::watchScreen(QScreen* screen) {
  disconnect(screenRoom_);
  if (screen)
    screenRoom_ =
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { fitToScreen(); });
}

void FrmPreview::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (screenWatched_ || !windowHandle()) return;
  screenWatched_ = true;
  // Moved to another screen, or its panels changed, it offers what fits there.
  connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen* screen) {
    watchScreen(screen);
    fitToScreen(screen);
  });
  watchScreen(windowHandle()->screen());
  fitToScreen();  // with the window's own frame, known now
}

void FrmPreview::setThrowawaySave(bool on) {
  throwaway_ = on;
  if (on) chkKeepSave->setChecked(false);
  chkKeepSave->setEnabled(!on);
  lblStatus->setText(saveNote(on, run_->savePath()));
}

void FrmPreview::onScale() {
  picScreen->setFixedSize(kScreenWidth * scale(), kScreenHeight * scale());
  showFrame();
}

void FrmPreview::playPresses(std::vector<preview::Press> plan) {
  plan_ = std::move(plan);
  planEnd_ = planEnd(plan_);
  if (!paused_) {
    timer_.stop();
    timer_.start(0);
  }
}

KeyWord FrmPreview::keysNow() const {
  return static_cast<KeyWord>(held_ | keysAt(plan_, run_->framesRun()));
}

bool FrmPreview::playingPlan() const { return run_->framesRun() < planEnd_; }

void FrmPreview::tick() {
  if (paused_) return;
  if (fast_ || playingPlan()) {
    // As many frames as a screen refresh's time holds, then the newest one shown.
    QElapsedTimer slice;
    slice.start();
    do run_->runFrame(keysNow());
    while (slice.nsecsElapsed() < 15'000'000 && (fast_ || playingPlan()));
    showFrame();
    sound_->feed(*run_, false);  // fast frames are not heard
    if (fast_ || playingPlan()) {
      timer_.start(0);
    } else {
      pacer_.start(clock_.nsecsElapsed());
      schedule();
    }
    return;
  }
  const int due = pacer_.framesDue(clock_.nsecsElapsed());
  for (int i = 0; i < due; ++i) run_->runFrame(keysNow());
  if (due > 0) {
    showFrame();
    sound_->feed(*run_, true);
  }
  schedule();
}

void FrmPreview::schedule() {
  // Woken at the millisecond after the next frame falls due; the pacer counts
  // from the start, so the rounding never adds up.
  const int64_t ns = pacer_.nanosUntilNext(clock_.nsecsElapsed());
  timer_.start(static_cast<int>(std::ceil(static_cast<double>(ns) / 1e6)));
}

void FrmPreview::showFrame() { picScreen->showFrame(run_->frame()); }

void FrmPreview::onPause() {
  paused_ = !paused_;
  cmdPause->setText(paused_ ? QStringLiteral("Resume") : QStringLiteral("Pause"));
  if (paused_) {
    timer_.stop();
    return;
  }
  pacer_.start(clock_.nsecsElapsed());
  schedule();
}

void FrmPreview::onReset() {
  run_->reset();
  showFrame();
  if (playingPlan() && !paused_) {
    timer_.stop();
    timer_.start(0);
  }
}

void FrmPreview::onScreenshot() {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Save;
  request.title = "Save Screenshot";
  request.filter = "PNG pictures (*.png)|*.png";
  request.initialDir = image_.parent_path();
  request.initialFile = image_.stem().native() + "-" + std::to_string(run_->framesRun()) + ".png";
  // The picture of the moment the button was pressed, even if the dialog takes a while.
  const std::string png = encodePng(run_->frame());
  auto chosen = ui_.chooseFile(request);
  if (!chosen) return;
  if (!chosen->has_extension()) chosen->replace_extension(".png");
  try {
    WriteWholeFile(*chosen, png);
  } catch (const FileError& e) {
    ui_.message(std::string("The screenshot could not be saved: ") + e.what());
  }
}

void FrmPreview::onChangeKey() {
  const int row = tblKeys->currentRow();
  if (row < 0) return;
  capturing_ = static_cast<GbaKey>(row);
  lblStatus->setText(QStringLiteral("Press the key for ") + buttonCaption(*capturing_) +
                     QStringLiteral(" (Esc: keep the old one)"));
  picScreen->setFocus();
}

bool FrmPreview::eventFilter(QObject* watched, QEvent* e) {
  if (watched != picScreen) return QWidget::eventFilter(watched, e);
  if (e->type() == QEvent::ShortcutOverride) {
    // On the screen, a key the game uses (or the key being chosen) is the game's,
    // not the window's: Space mapped to A presses A.
    auto* k = static_cast<QKeyEvent*>(e);
    if (capturing_ || keys_.buttonFor(keyText(k))) e->accept();
    return false;
  }
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Tab held on the screen runs the game fast; Shift+Tab leaves the screen.
    if (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier) {
      if (!k->isAutoRepeat()) setFastForward(e->type() == QEvent::KeyPress);
      return true;
    }
    if (capturing_ || keys_.buttonFor(keyText(k))) {
      if (e->type() == QEvent::KeyPress)
        keyPressEvent(k);
      else
        keyReleaseEvent(k);
      return true;
    }
  }
  if (e->type() == QEvent::FocusOut) setFastForward(false);
  return false;
}

void FrmPreview::keyPressEvent(QKeyEvent* e) {
  if (e->isAutoRepeat()) return;
  if (capturing_) {
    const GbaKey button = *capturing_;
    capturing_.reset();
    if (e->key() != Qt::Key_Escape) {
      keys_.assign(button, keyText(e), s_.paths.selvaneIni());
      fillKeyTable();
    }
    lblStatus->setText(QStringLiteral("Keyboard key of ") + buttonCaption(button) +
                       QStringLiteral(": ") +
                       shownKey(keys_.keyboard[static_cast<size_t>(button)]));
    return;
  }
  if (const auto button = keys_.buttonFor(keyText(e))) {
    held_ |= keyBit(*button);
    return;
  }
  QWidget::keyPressEvent(e);
}

void FrmPreview::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat()) return;
  if (const auto button = keys_.buttonFor(keyText(e))) {
    held_ &= static_cast<KeyWord>(~keyBit(*button));
    return;
  }
  QWidget::keyReleaseEvent(e);
}

void FrmPreview::releaseAll() { held_ = 0; }

void FrmPreview::setFastForward(bool on) {
  if (on == fast_) return;
  fast_ = on;
  // Back at the GBA's rate from now, not catching up the frames run meanwhile.
  if (!on) pacer_.start(clock_.nsecsElapsed());
  if (paused_) return;
  timer_.stop();
  if (on)
    timer_.start(0);
  else
    schedule();
}

void FrmPreview::focusOutEvent(QFocusEvent* e) {
  // A key let go in another window would otherwise stay held here.
  releaseAll();
  setFastForward(false);
  QWidget::focusOutEvent(e);
}

void FrmPreview::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && !isActiveWindow()) {
    releaseAll();
    setFastForward(false);
  }
  QWidget::changeEvent(e);
}

bool FrmPreview::settleSave() {
  if (throwaway_) return true;
  bool keep = chkKeepSave->isChecked();
  const auto resume = [this] {
    if (paused_) return;
    pacer_.start(clock_.nsecsElapsed());
    schedule();
  };
  if (!keep && run_->saveChanged()) {
    // The game waits for the answer, so the save asked about is the one kept.
    timer_.stop();
    switch (ui_.askYesNoCancel("Keep the save this run made?\n\nYes writes it to " +
                               run_->savePath().string() + "; No leaves that file as it was.")) {
      case UserDialogs::Choice::Yes:
        keep = true;
        break;
      case UserDialogs::Choice::No:
        break;
      case UserDialogs::Choice::Cancel:
        // Back to the game, which may go on and be kept later.
        resume();
        return false;
    }
  }
  if (keep) {
    try {
      run_->keepSave();
    } catch (const FileError& ex) {
      // The old save file is as it was; the window stays, so the run's save is not lost.
      ui_.message(std::string("The save could not be kept: ") + ex.what());
      resume();
      return false;
    }
  }
  return true;
}

void FrmPreview::closeEvent(QCloseEvent* e) {
  if (!settleSave()) {
    e->ignore();
    return;
  }
  timer_.stop();
  rememberPlace();
  e->accept();
}

}  // namespace quarvel::ui
