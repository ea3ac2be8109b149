// The session bus when none is running. The bus library starts one the first time
// Qt asks for it (the menu bar asks whether the desktop shows the menus; accessibility
// asks where the screen reader's bus is): it forks a launcher, which stalls this
// process while the window is being built and can leave a bus daemon running after
// the program ends. Without a running bus neither question has an answer, so the
// program names the user's bus socket instead, where a running bus would listen, and
// the first connection fails at once. Programs started from the window get the
// environment as this program was given it.
#pragma once

#include <QProcessEnvironment>
#include <optional>
#include <string>

namespace quarvel::ui {

// The address to set when no bus is running, from DBUS_SESSION_BUS_ADDRESS,
// XDG_RUNTIME_DIR and the user id; nothing when a bus is at hand. `socketThere`
// tells whether a path names a socket.
std::optional<std::string> addressWithoutBus(const char* address, const char* runtimeDir,
                                             unsigned uid, bool (*socketThere)(const char*));

// Sets the address when no bus is running. Call it before any thread starts: it
// changes the environment.
void keepTheBusLibraryFromLaunchingABus();

// The environment of a program the window starts: `env` without the address when
// keepTheBusLibraryFromLaunchingABus set it.
QProcessEnvironment startedProgramEnvironment(
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment());

}  // namespace quarvel::ui
