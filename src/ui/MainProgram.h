// The desktop program from start to end: the application, the session, the
// main window and its start-up, then the event loop. The program's main() is
// this; a benchmark of the start runs exactly the same with a hook.
#pragma once

#include <QWidget>
#include <functional>

namespace quarvel::ui {

struct StartHooks {
  // Called with the main window once it is made, before the start-up runs.
  std::function<void(QWidget& mainWindow)> windowMade;
};

// Returns the program's exit status.
int runMainWindow(int& argc, char** argv, const StartHooks& hooks = {});

}  // namespace quarvel::ui
