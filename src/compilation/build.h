// Building the compilation image from the ROM list.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "compilation/check.h"
#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::compilation {

struct BuildRequest {
  std::filesystem::path emulator;               // the text of fpnes
  std::optional<std::filesystem::path> splash;  // when cSplash is ticked: the text of tSplash
  bool pad = false;                             // normally s.options.cPad != 0
  // Zero bytes so that every ROM's data after its iNES header starts at a multiple
  // of 256 from the start of the image (normally s.options.cAlign != 0).
  bool align = false;
  // A blank save file beside the image when none is there (normally s.options.cBlankSav != 0).
  bool blankSav = false;
  // An emulator file longer than its release, padded by some tool: whether the
  // padding is left out of the image, or the user is asked.
  enum class Trim { Ask, Yes, No } trimEmulator = Trim::Ask;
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
  int codesLeftOut = 0;             // ticked codes that could not be applied
  long long imageLength = 0;
  std::string error;      // why the build stopped, empty on success
  bool declined = false;  // the user answered No to a question before anything was written
  // Alignment was asked for, but the first ROM stays at the emulator's end: its
  // reader would find no entry behind zeros in front of it.
  bool firstUnaligned = false;
  // Refused or declined: the emulator file is longer than its release, padded.
  bool emulatorPadded = false;
  ImageCheck check;  // what PocketNES makes of the image written
  // The blank save beside the image, when asked for, and the summary's words on it.
  enum class BlankSave { NotAsked, Made, Kept, Failed } blankSave = BlankSave::NotAsked;
  std::vector<std::string> notes;
};

// The blank save an EZ-Flash IV with firmware 1.x wants beside an image: the
// image's name with ".sav", 65536 bytes of FF.
std::filesystem::path blankSavePath(const std::filesystem::path& image);

// Writes the image for the current list to `target` (replacing it only when complete).
// Progress goes through ui.progress(k, N); messages through ui.
BuildResult buildImage(Session& s, UserDialogs& ui, const BuildRequest& request,
                       const std::filesystem::path& target);

// The whole build command: checks the emulator image, asks for the target with
// the file dialog, asks before overwriting, remembers the folder, builds, and
// runs the after-build launch. Nothing when it stopped before writing.
std::optional<BuildResult> buildCommand(Session& s, UserDialogs& ui, const BuildRequest& request);

}  // namespace quarvel::compilation
