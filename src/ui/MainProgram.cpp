#include "ui/MainProgram.h"

#include <fontconfig/fontconfig.h>
#include <sys/mman.h>

#include <QApplication>
#include <QDBusConnection>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "core/session.h"
#include "core/temp_files.h"
#include "ui/FrmMain.h"
#include "ui/QtDialogs.h"
#include "ui/QtProgramStarter.h"
#include "ui/SessionBus.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

// What Qt sets up the first time the window needs it, done on a thread while
// the window is built, so that the start does not wait for it:
// - every image plugin, loaded the first time an icon is read by file name
//   (the style's icon of the menu bar's overflow button is);
// - the painter's helper threads, started the first time it blends a long
//   translucent edge (the tab frame's inner highlight is one) and then kept.
void warmUpQt() {
  QImageReader::supportedImageFormats();
  QImage strip(4, 1024, QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::transparent);
  QPainter painter(&strip);
  painter.setPen(QColor(255, 255, 255, 30));
  painter.drawLine(0, 0, 0, strip.height() - 1);
}

// Maps the code and read-only data of the program and its libraries into the
// process's page tables, on a thread while the display is opened: the window's build
// and first paint run through much of Qt, and every page of it they reach for the
// first time would stop them for a page fault. The files are in the page cache
// already; only this process's view of them is made. A kernel without the call
// refuses it, and nothing changes.
void mapProgramFiles() {
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return;
  char line[4096];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long from = 0, to = 0;
    char perms[5] = {};
    if (std::sscanf(line, "%lx-%lx %4s", &from, &to, perms) != 3 || !std::strchr(line, '/'))
      continue;
    if (std::strcmp(perms, "r-xp") == 0 || std::strcmp(perms, "r--p") == 0)
      ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_READ);
  }
  std::fclose(maps);
}

}  // namespace

int runMainWindow(int& argc, char** argv, const StartHooks& hooks) {
  // First, while the program has no other thread.
  keepTheBusLibraryFromLaunchingABus();
  // With one processor the thread would only take turns with the start it helps.
  std::jthread programFiles;
  if (std::thread::hardware_concurrency() > 1) programFiles = std::jthread(mapProgramFiles);
  // The ROM database is read while the display is opened and the window built;
  // the start's own step takes the table when it comes to it.
  Session session;
  session.bigList.preload(session.paths.bigList());
  // The first text measured reads the desktop's whole font configuration, some
  // 7 ms of parsing; it runs beside the connection to the display instead of
  // after it. The font library takes the configuration made here, and is done
  // with it before the first window is built.
  std::jthread fontConfiguration([] { FcInit(); });
  QApplication app(argc, argv);
  // The menu bar asks the session bus about a global menu and waits for the
  // connection; it is made here, beside the window's build.
  std::jthread sessionBus([] { QDBusConnection::sessionBus(); });
  std::jthread qtWarmUp(warmUpQt);
  fontConfiguration.join();
  QApplication::setApplicationName(QStringLiteral("Quarvel"));
  // Killed while it writes (a logout, a kill), it leaves no half-written file behind.
  removeTemporaryFilesOnSignals();
  QApplication::setApplicationVersion(QStringLiteral(QUARVEL_VERSION));
  // Windows without an owner (message boxes, pickers) show it too, and the
  // desktop matches the running program to its installed entry.
  QApplication::setWindowIcon(programIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quarvel.Quarvel"));

  // The whole text after the program name names a project file, spaces and all
  // (Qt has taken its own options out of argv by now).
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }

  QtProgramStarter starter;
  session.programStarter = &starter;
  QtDialogs dialogs;
  FrmMain window(session, dialogs);
  qtWarmUp.join();
  sessionBus.join();
  dialogs.setParent(&window);
  if (hooks.windowMade) hooks.windowMade(window);
  window.load(commandLine);
  return app.exec();
}

}  // namespace quarvel::ui
