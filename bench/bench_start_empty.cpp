// An empty Qt Widgets window, the anchor of bench/start_speed.sh: prints the
// milliseconds from its start to its first paint, then ends. With --text the
// window shows one line of text, so that its start includes the font set-up
// any window with text pays.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

#include "start_clock.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(644, 325);
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
    (new QLabel(QStringLiteral("Quarvel"), &window))->move(8, 8);
  new FirstPaintClock(window);
  window.show();
  return app.exec();
}
