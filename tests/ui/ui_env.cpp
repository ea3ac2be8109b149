// One QApplication for every widget test, made before the first test runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Widget tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
    // At the 8-point design font the windows stand exactly as designed, which is
    // what the layout tests measure; the large-font test sets its own.
    QFont design = QApplication::font();
    design.setPointSizeF(8);
    QApplication::setFont(design);
    // The tests close windows themselves; the program's own quitting plays no part.
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
