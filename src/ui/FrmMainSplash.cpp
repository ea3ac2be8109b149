// The main window's splash picture: the "Splash Screen" box, the picker
// behind "...", the converter it may start, and the RAW viewer of the Tools menu.
#include "core/files.h"
#include "splash/convert.h"
#include "ui/FrmMain.h"
#include "ui/FrmPicConvert.h"
#include "ui/FrmRAWView.h"
#include "ui/QtDialogs.h"

namespace quarvel::ui {

void FrmMain::connectSplash() {
  bSplash->setEnabled(false);
  tSplash->setEnabled(false);
  shadeBox(tSplash, false);
  connect(cSplash, &QCheckBox::toggled, this, [this] { guarded([this] { onSplashClick(); }); });
  connect(bSplash, &QPushButton::clicked, this, [this] { guarded([this] { onSplashPick(); }); });
  connect(m_raw2bmp, &QAction::triggered, this, [this] { guarded([this] { openRawViewer(); }); });
}

void FrmMain::onSplashClick() {
  const bool on = cSplash->isChecked();
  bSplash->setEnabled(on);
  tSplash->setEnabled(on);
  // Without a usable file either click goes straight to choosing one, the tick
  // taken away too: the user may be after a picture for the next build.
  if (FileExists(toPath(tSplash->text())) == 0) onSplashPick();
  shadeBox(tSplash, on);
  calcstats();
}

void FrmMain::onSplashPick() {
  const splash::SplashPick pick = splash::pickSplash(s_, ui_);
  switch (pick.kind) {
    case splash::SplashPick::Nothing:
      return;
    case splash::SplashPick::UseRaw:
      tSplash->setText(fromPath(pick.path));
      return;
    case splash::SplashPick::Convert: {
      // Not modal: the main window stays usable while the picture converts.
      auto* w = new FrmPicConvert(ui_, pick.path, this);
      connect(w, &FrmPicConvert::converted, this,
              [this](const QString& p) { tSplash->setText(p); });
      w->show();
      return;
    }
  }
}

void FrmMain::openRawViewer() {
  // One viewer at a time; asking again brings it forward.
  if (!rawView_) rawView_ = new FrmRAWView(s_.paths, ui_, this);
  rawView_->show();
  rawView_->raise();
  rawView_->activateWindow();
}

}  // namespace quarvel::ui
