// Without a running session bus the program names the user's bus socket, so that the
// bus library fails at once instead of launching a bus; with one it changes nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "ui/SessionBus.h"

namespace quarvel::ui {
namespace {

bool socketAtRunBus(const char* path) { return std::strcmp(path, "/run/user/7/bus") == 0; }
bool noSocket(const char*) { return false; }

TEST(SessionBus, TheUsersBusSocketIsNamedOnlyWhenNoBusRuns) {
  struct Case {
    const char* address;
    const char* runtimeDir;
    bool (*socketThere)(const char*);
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      // An address given, or the user's bus listening: the bus library finds it.
      {"unix:path=/run/user/7/bus", "/run/user/7", noSocket, std::nullopt},
      {nullptr, "/run/user/7", socketAtRunBus, std::nullopt},
      {nullptr, nullptr, socketAtRunBus, std::nullopt},
      // Nothing running: where the bus would listen.
      {nullptr, "/tmp/runtime", noSocket, "unix:path=/tmp/runtime/bus"},
      {"", "/tmp/runtime", noSocket, "unix:path=/tmp/runtime/bus"},
      {nullptr, "", noSocket, "unix:path=/run/user/7/bus"},
      {nullptr, "/tmp/runtime", socketAtRunBus, "unix:path=/tmp/runtime/bus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address ? c.address : "(unset)") + " / " +
                 (c.runtimeDir ? c.runtimeDir : "(unset)"));
    EXPECT_EQ(addressWithoutBus(c.address, c.runtimeDir, 7, c.socketThere), c.expected);
  }
}

}  // namespace
}  // namespace quarvel::ui
