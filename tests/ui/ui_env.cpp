// One QApplication for every widget test, made before the first test runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Widget tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen desktop of known screens (the first as large as the plugin's
    // own), so that tests can put windows on screens of other sizes.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
      screens_ = std::filesystem::temp_directory_path() /
                 ("quarvel-test-screens-" + std::to_string(::getpid()) + ".json");
      std::ofstream(screens_) << R"({"screens": [
        {"name": "Desk", "x": 0, "y": 0, "width": 800, "height": 800, "logicalDpi": 96},
        {"name": "Wide", "x": 800, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96},
        {"name": "Small", "x": 0, "y": 800, "width": 400, "height": 300, "logicalDpi": 96}]})";
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QByteArray(screens_.c_str()));
    }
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
    std::error_code ec;
    if (!screens_.empty()) std::filesystem::remove(screens_, ec);
  }

 private:
  QApplication* app_ = nullptr;
  std::filesystem::path screens_;
};

[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
