// Reading the NES ROMs back out of a PocketNES compilation image: images of
// emulator versions 7a and later (a 48-byte header before each ROM) and of
// versions 5 to 7 (ROMs back to back, titles as text before the first one).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/paths.h"

namespace quarvel::splitter {

// The iNES signature that begins every NES ROM in an image.
inline constexpr std::string_view kRomMarker{"NES\x1A", 4};
// Markers before this offset lie in the emulator itself.
constexpr size_t kFirstRomOffset = 40000;
// The version text is looked for in this many bytes at the start of the image.
constexpr size_t kVersionScanLength = 50000;
constexpr size_t kVersionTextMax = 7;
inline constexpr std::string_view kVersionMarker = "PocketNES v";

inline const std::string kProblemFindingData = "Problem finding data!";
inline const std::string kWrongVersion =
    "There was an error. Is it possible that you selected the wrong version?";

struct Version {
  bool found = false;
  Bytes text;  // what follows "PocketNES v", up to a NUL, at most 7 characters
};

// The version text of the image, from its first 50000 bytes.
Version findVersion(std::string_view image);

enum class Method {
  V7Minus,  // PocketNES 5, 6 and 7
  V7aPlus,  // PocketNES 7a, 8 and later, and images without a version text
};
Method methodFor(const Version& v);

// What lblver shows: "Version 8 found.".
std::string versionLabel(const Version& v);

struct SplitRom {
  Bytes title;                    // single-byte, without padding
  unsigned long long offset = 0;  // where the ROM's marker stands in the image
  Bytes data;                     // the ROM file's bytes, starting with its marker
  // What its entry header says; nothing in the old layout, which has no headers.
  std::optional<long long> statedLength;
  // Set when the length the layout shows disagrees with the stated one: the
  // bytes from the marker to the next ROM's header, or to the image's end.
  std::optional<long long> lengthByLayout;
  bool layoutEndsAtImageEnd = false;

  // The image ends before the length its header states.
  bool truncated() const {
    return statedLength && *statedLength > static_cast<long long>(data.size());
  }
};

// The bytes to write as the ROM's file: its data less the zero bytes a build adds
// after a ROM to keep the next one on the word grid or aligned (fewer than 256,
// all past the length its iNES header gives), so the file is the ROM as it was.
Bytes romFileBytes(const SplitRom& rom);

// Why an extracted ROM would not be the whole ROM, or why its header's length is
// in doubt; empty when neither.
std::string damageNote(const SplitRom& rom);

struct Listing {
  Version version;
  Method method = Method::V7aPlus;
  std::vector<SplitRom> roms;
  // The message to show when the listing went wrong; empty when it did not.
  std::string problem;
  // False when the method failed and the list shown before should stay as it was.
  bool replacesList = true;
};

// The two listing methods, and the choice between them by the version text.
Listing listV7aPlus(std::string_view image);
Listing listV7Minus(std::string_view image);
Listing MakeList(std::string_view image);

// The image path the splitter remembers: "eater"/"file" in "Selvane.ini".
std::string storedImagePath(const Paths& paths);
void storeImagePath(const Paths& paths, std::string_view imagePath);

}  // namespace quarvel::splitter
