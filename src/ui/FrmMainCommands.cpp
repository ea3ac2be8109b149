// The main window's commands beyond the list: projects, the build, the splash
// box, and the busy state that guards the list while long work runs.
#include <QSignalBlocker>

#include "compilation/build.h"
#include "compilation/summary_line.h"
#include "romlist/project.h"
#include "romlist/recent.h"
#include "ui/FrmMain.h"
#include "ui/FrmPreview.h"
#include "ui/ProgressRelay.h"
#include "ui/QtDialogs.h"

namespace quarvel::ui {

// Counts the nested jobs, so the controls switch just when the count leaves or returns to zero. An
// add loop with another guard inside goes 0, 1, 2, 1, 0: the first step disables them, the last
// enables them, and the two in between return early. Calls must come in +1/-1 pairs, as BusyGuard
// makes them.
void FrmMain::setBusy(int delta) {
  const bool was = busy_ > 0;
  busy_ += delta;
  const bool now = busy_ > 0;
  if (was == now) return;
  for (QWidget* w : std::initializer_list<QWidget*>{List1, File1, Command1, Command3, Command4,
                                                    Command5, romOptionsPage_, Command7, Command15,
                                                    Command22, cmdGameGenie})
    w->setEnabled(!now);
  // Undo and Redo are not in this list: updateUndoActions sets their enabled state from the
  // history, and undoRedo itself returns while busy.
  for (QAction* a :
       {m_new, m_load, m_buildv8, m_buildpogones, m_selectedall, m_delete, m_move_up, m_move_down})
    a->setEnabled(!now);
}

void FrmMain::loadCommandLineProject(const std::string& path) {
  if (romlist::openProject(s_, ui_, path)) {
    RefreshList();
    calcstats();
  }
}

void FrmMain::showOpenedProject() {
  RefreshList();
  calcstats();
}

void FrmMain::onNewProject() {
  // Busy is tested first, so no question comes up during a job; a false answer leaves the open
  // project as it is.
  if (busy() || !romlist::keepOrDiscardChanges(s_, ui_)) return;
  romlist::newProject(s_);
  showOpenedProject();
}

void FrmMain::onLoadProject() {
  if (busy() || !romlist::keepOrDiscardChanges(s_, ui_)) return;
  if (romlist::loadProjectCommand(s_, ui_)) showOpenedProject();
}

void FrmMain::buildEditMenu() {
  m_edit = topMenu("m_edit", QStringLiteral("&Edit"));
  m_undo = action(m_edit, "m_undo", QStringLiteral("&Undo"));
  m_redo = action(m_edit, "m_redo", QStringLiteral("&Redo"));
  m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  connect(m_undo, &QAction::triggered, this, [this] { guarded([this] { undoRedo(false); }); });
  connect(m_redo, &QAction::triggered, this, [this] { guarded([this] { undoRedo(true); }); });
  // The listener serves later changes of the history; the direct call after it sets the texts and
  // states for the history as it stands now.
  s_.history.setListener([this] { updateUndoActions(); });
  updateUndoActions();
}

void FrmMain::updateUndoActions() {
  const ListHistory& h = s_.history;
  m_undo->setText(h.canUndo() ? QStringLiteral("&Undo ") + qs(h.undoName())
                              : QStringLiteral("&Undo"));
  m_redo->setText(h.canRedo() ? QStringLiteral("&Redo ") + qs(h.redoName())
                              : QStringLiteral("&Redo"));
  m_undo->setEnabled(h.canUndo());
  m_redo->setEnabled(h.canRedo());
}

void FrmMain::undoRedo(bool redo) {
  if (busy()) return;
  const bool done = redo ? s_.history.redo(s_.roms) : s_.history.undo(s_.roms);
  if (!done) return;
  // The row that was current stays current while it is there.
  const int n = s_.roms.count();
  // The step may have shortened the list. With row 4 current and 3 ROMs left, row 2 becomes
  // current; with none left, -1 clears the current row. Signals are blocked because the widget
  // still shows the old rows until RefreshList.
  if (List1->currentRow() >= n) {
    const QSignalBlocker quiet(List1);
    List1->setCurrentRow(n - 1);
  }
  RefreshList();
  calcstats();
}

void FrmMain::fillRecentMenu() {
  m_recent->clear();
  const auto projects = romlist::recentProjects(s_.paths);
  int n = 0;
  for (const auto& p : projects) {
    ++n;
    // Long paths lose their middle; the tip shows them whole. "&" would underline.
    const QString path = fromPath(p);
    const QString shown = m_recent->fontMetrics().elidedText(path, Qt::ElideMiddle, 420);
    // Ampersands are doubled after the shortening, so the cut cannot split a pair. The path goes
    // in last, so a "%1" within it is not taken for a placeholder.
    QAction* a = m_recent->addAction(QStringLiteral("&%1 %2").arg(n).arg(
        QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&"))));
    a->setObjectName(QStringLiteral("m_recent%1").arg(n));
    a->setToolTip(path);
    // The path is captured by value, since the list it comes from is gone when the entry is
    // clicked.
    connect(a, &QAction::triggered, this, [this, p] { guarded([&] { onRecentProject(p); }); });
  }
  if (!projects.empty()) m_recent->addSeparator();
  QAction* clear = m_recent->addAction(QStringLiteral("&Clear Menu"));
  clear->setObjectName(QStringLiteral("m_recentclear"));
  clear->setEnabled(!projects.empty());
  connect(clear, &QAction::triggered, this,
          [this] { guarded([this] { romlist::clearRecentProjects(s_.paths); }); });
  // setBusy does not touch this menu, so the busy state is read at each refill.
  m_recent->setEnabled(!busy());
}

void FrmMain::onRecentProject(const std::filesystem::path& project) {
  if (busy()) return;
  if (romlist::openRecentProject(s_, ui_, project)) showOpenedProject();
}

void FrmMain::onSaveProject() { romlist::saveCurrentProject(s_, ui_); }

void FrmMain::onSaveProjectAs() { romlist::saveProjectCommand(s_, ui_); }

void FrmMain::showBuildProgress(int done, int total) {
  // A range of 0 to 0 would turn the bar into Qt's endless busy indicator.
  if (total <= 0) return;
  pStatus->setRange(0, total);
  pStatus->setValue(done);
  pStatus->show();  // over the path box while the build runs
}

compilation::BuildRequest FrmMain::buildRequest() const {
  compilation::BuildRequest request;
  request.emulator = emulatorPath();
  if (cSplash->isChecked()) request.splash = toPath(tSplash->text());
  request.pad = s_.options.cPad != 0;
  request.align = s_.options.cAlign != 0;
  request.blankSav = s_.options.cBlankSav != 0;
  return request;
}

// The strip appears with the first report that has a positive total, so a build that reports none
// never covers the path box.
void FrmMain::withBuildStrip(const std::function<void(UserDialogs&)>& build) {
  const BusyGuard busy(*this);
  ProgressRelay relay(ui_, [this](int done, int total) { showBuildProgress(done, total); });
  pStatus->setValue(0);
  build(relay);
  pStatus->hide();
}

void FrmMain::onBuild() {
  if (busy()) return;
  std::optional<compilation::BuildResult> built;
  withBuildStrip(
      [&](UserDialogs& ui) { built = compilation::buildCommand(s_, ui, buildRequest()); });
  // Without a written image, the stored preview path stays at the earlier build's.
  if (!built || !built->written) return;
  showDone(compilation::builtLine(*built));
  // The Tools menu's preview starts at the image last built.
  WriteINI(s_.paths.selvaneIni(), preview::kPreviewSection, "image", built->target.native());
  // The busy guard has ended with withBuildStrip, so the preview opens with the list's commands
  // enabled again, unless an outer job still holds them.
  if (s_.options.cPreview != 0) FrmPreview::showImage(s_, ui_, built->target, this);
}

}  // namespace quarvel::ui
