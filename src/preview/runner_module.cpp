/*
 * Loads the emulator module once and keeps its opener; a load that throws leaves the static unset,
 * so the next call tries again.
 */
#include "preview/runner_module.h"

#include "core/program_module.h"

namespace quarvel::preview {

OpenRunnerFunction loadRunnerModule() {
  static const OpenRunnerFunction open = [] {
    try {
      auto entry = reinterpret_cast<RunnerModuleEntry>(
          programModuleEntry("the emulator module", kRunnerModuleName, kRunnerModuleEntry));
      return entry();
    } catch (const ModuleError& e) {
      throw PreviewError(e.what());
    }
  }();
  return open;
}

}  // namespace quarvel::preview
