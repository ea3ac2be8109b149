// The main window's way into the Options dialog.
#include "ui/FrmMain.h"
#include "ui/FrmOptions.h"
#include "ui/QtProgramRunner.h"

namespace quarvel::ui {

void FrmMain::onOptions() {
  QtProgramRunner runner;
  FrmOptions dialog(s_, ui_, runner, this);
  // Done has refreshed the options; the cart size and its warning may have changed.
  if (dialog.exec() == QDialog::Accepted) calcstats();
}

}  // namespace quarvel::ui
