// The preview window: a GBA image running in the built-in emulator at the
// GBA's frame rate, shown at a whole-number scale, played from the keyboard.
// The scales offered are those whose window fits the screen it is on, and the
// window opens where it was last on that screen. The run works on a copy of
// the image's save file; "Keep save" ticked when the window closes puts the
// run's save in its place, and a run that changed the save asks first.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/dialogs.h"
#include "core/session.h"
#include "preview/key_map.h"
#include "preview/pacer.h"
#include "preview/press_plan.h"
#include "preview/runner.h"
#include "ui/GbaScreen.h"
#include "ui/PreviewSound.h"

namespace quarvel::ui {

class FrmPreview : public QWidget {
  Q_OBJECT
 public:
  // Opens `image` (throws PreviewError or FileError when it cannot run) and
  // starts it. `open` is the emulator to run it in.
  FrmPreview(Session& session, UserDialogs& dialogs, const std::filesystem::path& image,
             QWidget* owner, preview::OpenRunnerFunction open = nullptr);
  ~FrmPreview() override;

  // Opens the one preview window on `image`, closing an earlier one first;
  // a failure is shown through `dialogs`. Returns the window, or null. The
  // Tools menu's preview starts at a `remembered` image next time.
  static FrmPreview* showImage(Session& session, UserDialogs& dialogs,
                               const std::filesystem::path& image, QWidget* owner,
                               bool remembered = true);

  // Presses the keys of `plan` (frames counted from the run's start) on top of
  // the keyboard's, running as fast as the core goes until the plan is done:
  // "Preview this ROM" starts its entry from PocketNES's menu this way. A reset
  // plays the plan again.
  void playPresses(std::vector<preview::Press> plan);

  // The run's save is thrown away on closing, without a question, and "Keep
  // save" cannot be ticked: the image itself is a temporary one.
  void setThrowawaySave(bool on);
  bool throwawaySave() const { return throwaway_; }

  preview::KeyWord heldKeys() const { return held_; }
  bool paused() const { return paused_; }
  bool fastForward() const { return fast_; }
  const preview::Runner& runner() const { return *run_; }
  const PreviewSound& sound() const { return *sound_; }
  // Plays the sound on `output` (null: silent) in place of the sound module's.
  void setSoundOutput(std::unique_ptr<SoundOutput> output) {
    sound_->setOutput(std::move(output), *run_);
  }
  // The screen's scale, 1 to 4.
  int scale() const;
  // The largest scale the box offers: the largest whose window fits the
  // available part of the window's screen, at least 1.
  int mostScale() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildControls();
  void fillKeyTable();
  void tick();
  void schedule();
  void showFrame();
  void onPause();
  void onReset();
  void onScreenshot();
  void onScale();
  void onChangeKey();
  void releaseAll();
  // Offers the scales that fit `screen` (the window's own when null), lowering
  // the scale shown when it no longer fits.
  void fitToScreen(QScreen* screen = nullptr);
  // The window's size, frame included, with the screen at `scale`.
  QSize windowSizeAt(int scale);
  QMargins frameMargins() const;
  // Where it stood on `screen` when last closed there, if that still lies on
  // it (with the scale it had); otherwise over its owner.
  void placeOn(QScreen* screen, const std::optional<QPoint>& stored);
  void rememberPlace();
  void watchScreen(QScreen* screen);
  // Whether the window may close: keeps the run's save when asked to, and asks
  // about a save the run changed. False leaves the window open.
  bool settleSave();
  // The keys of the next frame: the keyboard's and the plan's.
  preview::KeyWord keysNow() const;
  bool playingPlan() const;
  // Frames as fast as the core runs them, while Tab is held on the screen.
  void setFastForward(bool on);

  Session& s_;
  OwnedDialogs ui_;  // its questions stand over this window
  std::filesystem::path image_;
  std::unique_ptr<preview::Runner> run_;
  preview::KeyMap keys_;
  preview::FramePacer pacer_;
  QElapsedTimer clock_;
  QTimer timer_;
  preview::KeyWord held_ = 0;
  bool paused_ = false;
  bool fast_ = false;
  bool throwaway_ = false;
  bool screenWatched_ = false;
  QMetaObject::Connection screenRoom_;  // the watched screen's available geometry
  std::vector<preview::Press> plan_;
  long long planEnd_ = 0;
  std::optional<preview::GbaKey> capturing_;  // "Change Key...": the button waiting for a key
  std::unique_ptr<PreviewSound> sound_;       // "Mute", the volume, and the output if any

  GbaScreen* picScreen = nullptr;
  QComboBox* cboScale = nullptr;
  QPushButton* cmdPause = nullptr;  // "Pause"
  QPushButton* cmdReset = nullptr;  // "Reset"
  QPushButton* cmdShot = nullptr;   // "Screenshot"
  QPushButton* cmdClose = nullptr;  // "Close"
  QCheckBox* chkKeepSave = nullptr;
  QTableWidget* tblKeys = nullptr;
  QPushButton* cmdChangeKey = nullptr;  // "Change Key..."
  QLabel* lblStatus = nullptr;          // the run's state: its save copy, pause
};

}  // namespace quarvel::ui
