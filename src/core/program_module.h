// The program's own modules: shared libraries beside the executable (build
// tree) or in lib/quarvel (installed tree), opened the first time something
// needs what they hold, so that nothing else pays for loading them and the
// many libraries they bring along.
#pragma once

#include <stdexcept>
#include <string>

namespace quarvel {

// A module that cannot be opened, or lacks its entry; what() is one line.
struct ModuleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Opens the module `fileName` (once; it stays loaded) and returns its entry
// `entryName`. `what` names the module in a failure: "the emulator module".
void* programModuleEntry(const std::string& what, const char* fileName, const char* entryName);

}  // namespace quarvel
