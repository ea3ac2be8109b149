// quarvel: the desktop program.
#include <QApplication>
#include <string>

#include "core/session.h"
#include "core/temp_files.h"
#include "ui/FrmMain.h"
#include "ui/QtDialogs.h"
#include "ui/QtProgramStarter.h"
#include "ui/WidgetKit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quarvel"));
  // Killed while it writes (a logout, a kill), it leaves no half-written file behind.
  quarvel::removeTemporaryFilesOnSignals();
  QApplication::setApplicationVersion(QStringLiteral(QUARVEL_VERSION));
  // Windows without an owner (message boxes, pickers) show it too, and the
  // desktop matches the running program to its installed entry.
  QApplication::setWindowIcon(quarvel::ui::programIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quarvel.Quarvel"));

  // The whole text after the program name names a project file, spaces and all
  // (Qt has taken its own options out of argv by now).
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }

  quarvel::Session session;
  quarvel::ui::QtProgramStarter starter;
  session.programStarter = &starter;
  quarvel::ui::QtDialogs dialogs;
  quarvel::ui::FrmMain window(session, dialogs);
  dialogs.setParent(&window);
  window.load(commandLine);
  return app.exec();
}
