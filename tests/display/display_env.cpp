// The widget tests that need a real X server: each test process starts a
// private Xvfb and a QApplication on it. QUARVEL_TEST_XVFB_NO_SHM=1 starts the
// server without shared memory, as a display over the network is.
#include "display_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

namespace quarvel::test {
namespace {

std::string g_noDisplay = "the X tests have not started";

class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    int ready[2];
    if (pipe(ready) != 0) {
      g_noDisplay = "no pipe for Xvfb";
      return;
    }
    std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(ready[1]),
                                     "-nolisten", "tcp",        "-screen",
                                     "0",         "1024x768x24"};
    if (noSharedMemory()) args.insert(args.end(), {"-extension", "MIT-SHM"});
    server_ = fork();
    if (server_ == 0) {
      close(ready[0]);
      // The server ends with this process however it ends, and keeps none of
      // its output streams open (the test runner waits for those to close).
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int quiet = ::open("/dev/null", O_RDWR);
      dup2(quiet, STDIN_FILENO);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(ready[1]);
    // Xvfb writes the number of the display it took once it accepts clients.
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10'000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (server_ < 0 || number.empty()) {
      g_noDisplay = "Xvfb could not be started (is the xvfb package installed?)";
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "test_display";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    g_noDisplay.clear();
  }

  void TearDown() override {
    delete app_;
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }

 private:
  pid_t server_ = -1;
  QApplication* app_ = nullptr;
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace

const std::string& noDisplay() { return g_noDisplay; }

bool noSharedMemory() {
  const char* v = std::getenv("QUARVEL_TEST_XVFB_NO_SHM");
  return v && std::string(v) == "1";
}

}  // namespace quarvel::test
