// quarvel: the desktop program.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel placeholder("Quarvel");
  placeholder.show();
  return app.exec();
}
