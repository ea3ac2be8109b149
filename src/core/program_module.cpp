#include "core/program_module.h"

#include <dlfcn.h>

#include "core/paths.h"

namespace quarvel {

void* programModuleEntry(const std::string& what, const char* fileName, const char* entryName) {
  const auto module = Paths::programLibrary(Paths::executableDir(), fileName);
  // Local symbols: the module carries its own copy of the domain library.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    throw ModuleError("cannot load " + what + " " + module.string() + ": " + ::dlerror());
  void* entry = ::dlsym(handle, entryName);
  if (!entry) throw ModuleError(what + " " + module.string() + " is damaged");
  return entry;
}

}  // namespace quarvel
