// Building the compilation image from the ROM list.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::build {

struct BuildRequest {
  std::filesystem::path emulator;               // the text of fpnes
  std::optional<std::filesystem::path> splash;  // when cSplash is ticked: the text of tSplash
  bool pad = false;                             // normally s.options.cPad != 0
};

struct BuiltEntry {
  int slot = 0;
  std::string title;  // trimmed, single-byte
  long long size = 0;
};

struct BuildResult {
  bool written = false;  // the target now holds the new image
  std::filesystem::path target;
  std::vector<BuiltEntry> entries;  // entries written, in image order
  std::vector<int> leftOut;         // slots left out (missing file, no ROM in archive)
  long long imageLength = 0;
  std::string error;  // why the build stopped, empty on success
};

// Writes the image for the current list to `target` (replacing it only when complete).
// Progress goes through ui.progress(k, N); messages through ui.
BuildResult buildImage(Session& s, UserDialogs& ui, const BuildRequest& request,
                       const std::filesystem::path& target);

// The whole build command: checks the emulator image, asks for the target with
// the file dialog, asks before overwriting, remembers the folder, builds, and
// runs the after-build launch. Nothing when it stopped before writing.
std::optional<BuildResult> buildCommand(Session& s, UserDialogs& ui, const BuildRequest& request);

}  // namespace quarvel::build
