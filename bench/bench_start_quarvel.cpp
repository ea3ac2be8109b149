// The desktop program's own start (what main() runs), watched: prints the
// milliseconds from its start to the main window's first paint, then ends.
#include "start_clock.h"
#include "ui/MainProgram.h"

int main(int argc, char** argv) {
  quarvel::ui::StartHooks hooks;
  hooks.windowMade = [](QWidget& w) { new FirstPaintClock(w); };
  return quarvel::ui::runMainWindow(argc, argv, hooks);
}
