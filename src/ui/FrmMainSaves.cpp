// The main window's way into the save manager.
#include "ui/FrmMain.h"
#include "ui/FrmSS8.h"

namespace quarvel::ui {

void FrmMain::showSaveManager() {
  // One window at a time, as with every tool window; a closed one is on its way
  // out (it deletes itself) and is not shown again.
  FrmSS8* w = nullptr;
  for (FrmSS8* open : findChildren<FrmSS8*>(QString(), Qt::FindDirectChildrenOnly))
    if (open->isVisible()) w = open;
  if (!w) w = new FrmSS8(s_, ui_, this);
  w->show();
  w->raise();
  w->activateWindow();
}

}  // namespace quarvel::ui
