// Reading a compilation image the way PocketNES reads it, to tell which of its
// entries the emulator's menu will list and why the others stay hidden.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compilation/image.h"
#include "compilation/reader.h"

namespace quarvel::compilation {

enum class Hidden {
  None,
  BadSignature,    // its data does not begin with "NES" 1A (a special entry, or a damaged ROM)
  OffGrid,         // the entry before it has data of a length that is no multiple of 4
  OutOfReach,      // a searching release looked, but the header stands too far on
  Uncounted,       // a back-to-back release looked where no size field leads past these bytes
  AfterSpecial,    // the menu ended at a special entry before it
  EmulatorLonger,  // the bytes after the release's end in the emulator file come first
  AfterMenuEnd,    // the menu had ended before, for one of the reasons above
};

struct CheckedEntry {
  unsigned long long headerOffset = 0;
  EntryHeader header;
  Hidden hidden = Hidden::None;
  std::string reason;  // why it is hidden, as the listing says it
  bool listed() const { return hidden == Hidden::None; }
  bool special() const { return (header.flags & 0x30000u) != 0; }
  // "listed", or "hidden: " and the reason.
  std::string status() const;
};

// What is known of the emulator part of an image.
struct EmulatorPart {
  Reader reader;
  unsigned long long start = 0;  // where the compilation begins for the reader
  // The length of the emulator file the image was built from, when it is known.
  std::optional<unsigned long long> fileLength;
  // Where the builder put the first header, when it is known (the build's own check).
  std::optional<unsigned long long> firstHeader;
};

struct ImageCheck {
  Reader reader;
  unsigned long long emulatorLength = 0;  // where the reader begins
  std::optional<unsigned long long> emulatorFileLength;
  std::string version = "0";  // of the emulator part
  bool splash = false;        // PocketNES takes the 76800 bytes after the emulator as a picture
  std::vector<CheckedEntry> entries;  // every header of the file, in file order
  bool allListed() const;
  size_t listedCount() const;
  // What the player sees, in one line: "a menu of 3 entries", "no menu: ...".
  std::string summary() const;
};

// How to start the n-th entry of the menu (1-based) from power-on: the frame the
// menu shows at (200 frames, 500 behind a splash picture, as PocketNES 9.99
// takes), then DOWN n - 1 times and A. With one entry there is no menu: it
// starts by itself, and there is nothing to press. Nothing when the menu lists
// fewer than n entries.
struct StartPlan {
  long long menuFrame = 0;
  int downs = 0;
  bool pressA = false;
};
inline constexpr long long kMenuFrames = 200;
inline constexpr long long kMenuFramesAfterSplash = 500;
std::optional<StartPlan> startPlan(const ImageCheck& c, size_t entry);

// The emulator part of an emulator file's bytes: its release and where that ends.
EmulatorPart emulatorPartOf(std::string_view emulatorFile);
// The same read from the image alone: by the version text in front of the
// first header first (9.99 ends at 54728, whatever follows), then by the
// lengths of the table where a chain of headers starts, never at a length that
// lands inside zero padding; else where the first clean chain of headers starts.
EmulatorPart findEmulatorPart(std::string_view image);

// Checks an image: every header of the file, each marked with what the reader
// of `part` makes of it.
ImageCheck checkImage(std::string_view image, const EmulatorPart& part);
// The same with the emulator part found in the image.
ImageCheck checkImage(std::string_view image);

// Reads the file and checks it; the emulator part is found when not given.
// Throws FileError when the file cannot be read.
ImageCheck checkImageFile(const std::filesystem::path& image,
                          const std::optional<EmulatorPart>& part = std::nullopt);

}  // namespace quarvel::compilation
