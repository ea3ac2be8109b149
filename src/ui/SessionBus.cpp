/*
 * Works out a bus address when neither the environment nor a socket offers one, sets it for this
 * process, and strips it from the environment handed to child programs, with g_addressSet linking
 * the two steps.
 */
#include "ui/SessionBus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quarvel::ui {
namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
bool g_addressSet = false;

// False for a missing path; a symbolic link to a socket counts.
bool isSocket(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

std::optional<std::string> addressWithoutBus(const char* address, const char* runtimeDir,
                                             unsigned uid, bool (*socketThere)(const char*)) {
  if (address && *address) return std::nullopt;
  // Where the bus library looks before it launches one: the user's bus socket.
  const std::string socket = runtimeDir && *runtimeDir
                                 ? std::string(runtimeDir) + "/bus"
                                 : "/run/user/" + std::to_string(uid) + "/bus";
  if (socketThere(socket.c_str())) return std::nullopt;
  // With uid 1000 and no runtime directory: "unix:path=/run/user/1000/bus".
  return "unix:path=" + socket;
}

void keepTheBusLibraryFromLaunchingABus() {
  const auto address = addressWithoutBus(std::getenv(kAddressVariable),
                                         std::getenv("XDG_RUNTIME_DIR"), ::getuid(), isSocket);
  if (address && ::setenv(kAddressVariable, address->c_str(), 1) == 0) g_addressSet = true;
}

QProcessEnvironment startedProgramEnvironment(QProcessEnvironment env) {
  // No earlier address is lost: one is set only where the variable was unset or empty.
  if (g_addressSet) env.remove(QString::fromLatin1(kAddressVariable));
  return env;
}

}  // namespace quarvel::ui
