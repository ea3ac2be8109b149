// The entry point of the emulator module (libquarvel-preview.so), which
// quarvel-cli opens beside itself for the "preview" command only.
#pragma once

#include "preview/runner.h"

extern "C" {
using QuarvelPreviewOpener = quarvel::preview::OpenRunnerFunction (*)();
}

inline constexpr const char* kPreviewModuleName = "libquarvel-preview.so";
inline constexpr const char* kPreviewModuleEntry = "quarvel_preview_opener";
