// The main window's Tools menu (Quick Run and the PogoNES tools), the About
// window and the PogoNES directory build.
#include <QMenu>

#include "compilation/launch.h"
#include "compilation/pogones.h"
#include "compilation/preview_build.h"
#include "compilation/summary_line.h"
#include "ui/FrmAbout.h"
#include "ui/FrmMain.h"
#include "ui/FrmPreview.h"
#include "ui/FrmRenamer.h"
#include "ui/FrmSeperator.h"
#include "ui/ProgressRelay.h"
#include "ui/QtDialogs.h"
#include "ui/WorkProgress.h"

namespace quarvel::ui {
namespace {

// The one open window of a tool, raised; or a new one.
template <typename W>
void showTool(QWidget* owner, const char* name, Session& s, UserDialogs& ui) {
  // The search goes by object name among direct children, so W has to give itself exactly this
  // name; otherwise every call would open another window. A hidden window that still exists is
  // found too and shown again with its contents. The session and dialogs are used only when a new
  // one is made.
  QWidget* w = owner->findChild<W*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
  if (!w) w = new W(s, ui, owner);
  w->show();
  w->raise();
  w->activateWindow();
}

}  // namespace

void FrmMain::connectTools() {
  m_runemu->setShortcut(QKeySequence(Qt::Key_F12));
  m_runflash->setShortcut(QKeySequence(Qt::Key_F11));
  connect(m_tools, &QMenu::aboutToShow, this, [this] { onToolsMenu(); });
  connect(m_about, &QAction::triggered, this, [this] { guarded([this] { onAbout(); }); });
  connect(m_seperator, &QAction::triggered, this, [this] { guarded([this] { showSeperator(); }); });
  connect(m_extrenamer, &QAction::triggered, this,
          [this] { guarded([this] { showExtRenamer(); }); });
  connect(m_runemu, &QAction::triggered, this, [this] {
    guarded([this] { compilation::quickRun(s_, ui_, compilation::QuickRunProgram::Emulator); });
  });
  connect(m_runflash, &QAction::triggered, this, [this] {
    guarded([this] { compilation::quickRun(s_, ui_, compilation::QuickRunProgram::Flasher); });
  });
  connect(m_buildpogones, &QAction::triggered, this,
          [this] { guarded([this] { onBuildPogo(); }); });
  connect(m_preview, &QAction::triggered, this, [this] { guarded([this] { onPreviewImage(); }); });
  m_previewrom->setToolTip(
      QStringLiteral("Build the list into a temporary image and start this ROM in the preview"));
  connect(m_previewrom, &QAction::triggered, this, [this] { guarded([this] { onPreviewRom(); }); });
}

// Builds the whole list into an image, opens it in the preview and replays the button presses that
// pick the selected ROM in the menu.
void FrmMain::onPreviewRom() {
  if (busy()) return;
  const int row = currentRow();
  if (row < 0) {
    ui_.message("Choose the ROM to preview in the list first.");
    return;
  }
  std::unique_ptr<compilation::PreviewBuild> built;
  // The build talks to the user through the dialogs handed in by the strip, not through ui_. The
  // result is carried out by reference and stays null if no image came about, which ends the
  // preview quietly below.
  withBuildStrip([&](UserDialogs& ui) {
    built = compilation::buildPreviewImage(s_, ui, buildRequest(), row);
  });
  if (!built) return;
  // The run works on its own copy of the image: the temporary folder goes at once.
  FrmPreview* w = FrmPreview::showImage(s_, ui_, built->image, this, false);
  if (!w) return;
  w->setThrowawaySave(true);  // the save goes with the temporary image
  // The presses come from the build itself: the frame at which the menu takes input, the number of
  // downs to the ROM's line, and whether A must follow.
  w->playPresses(
      preview::menuStartPresses(built->start.menuFrame, built->start.downs, built->start.pressA));
  showDone("Previewing " + built->title);
}

void FrmMain::onPreviewImage() {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Open;
  request.title = "Preview Image";
  request.filter = "GBA images (*.gba)|*.gba|All files (*)|*";
  // The dialog starts at the image last built (or previewed).
  const std::filesystem::path last =
      ReadINI(s_.paths.selvaneIni(), preview::kPreviewSection, "image");
  // A remembered /roms/list.gba opens the dialog in /roms with that file proposed; without a
  // remembered image the request names no starting place.
  if (!last.empty()) {
    request.initialDir = last.parent_path();
    request.initialFile = last;
  }
  if (const auto image = ui_.chooseFile(request)) FrmPreview::showImage(s_, ui_, *image, this);
}

// A disabled action ignores its shortcut as well, so F11 and F12 follow the state found when the
// menu was last opened.
void FrmMain::onToolsMenu() {
  // Set only here: until the menu first opens, both entries stay enabled.
  m_runflash->setEnabled(compilation::quickRunAvailable(s_, compilation::QuickRunProgram::Flasher));
  m_runemu->setEnabled(compilation::quickRunAvailable(s_, compilation::QuickRunProgram::Emulator));
}

void FrmMain::onAbout() {
  FrmAbout about(this, s_.paths.userGuide());
  about.exec();
}

void FrmMain::showSeperator() { showTool<FrmSeperator>(this, "FrmSeperator", s_, ui_); }

void FrmMain::showExtRenamer() { showTool<FrmRenamer>(this, "FrmRenamer", s_, ui_); }

void FrmMain::onBuildPogo() {
  if (busy()) return;
  // From here on the name busy means this guard and hides the method, so the check has to come
  // first. Declared before the progress window and the relay, the guard is also released after
  // them, on every way out.
  const BusyGuard busy(*this);
  WorkProgress progress(this, QStringLiteral("Writing the PogoNES directory..."), s_.roms.count());
  // The relay holds callbacks that refer to progress, which therefore has to be declared earlier
  // and outlive it. Each step moves both the main window's bar and the progress window, and the
  // cancel state is read from the latter.
  ProgressRelay relay(
      ui_,
      [&](int done, int total) {
        showBuildProgress(done, total);
        progress.step(done);
      },
      [&] { return progress.cancelled(); });
  lblpogodir->clear();
  pStatus->setValue(0);
  const auto result = compilation::buildPogoCommand(s_, relay);
  // The folder is shown even if the build ended with an error, but the closing line needs an empty
  // error. A cancelled run without an error still gets that line, with the cancellation passed
  // along for its wording.
  if (result) lblpogodir->setText(fromPath(result->folder));
  pStatus->hide();
  if (result && result->error.empty())
    showDone(compilation::pogoBuiltLine(*result, progress.cancelled()));
}

}  // namespace quarvel::ui
