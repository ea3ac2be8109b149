// The emulator core lives in a module of its own (libquarvel-preview.so), with
// the some 170 shared libraries libmgba brings: the programs open it the
// first time an image is previewed, so that starting them costs none of that.
#pragma once

#include "preview/runner.h"

namespace quarvel::preview {

inline constexpr const char* kRunnerModuleName = "libquarvel-preview.so";
inline constexpr const char* kRunnerModuleEntry = "quarvel_preview_opener";
// The module's entry: returns the function that opens a run.
using RunnerModuleEntry = OpenRunnerFunction (*)();

// The emulator's opener, loading the module on first use; throws PreviewError
// when it cannot be loaded.
OpenRunnerFunction loadRunnerModule();

}  // namespace quarvel::preview
