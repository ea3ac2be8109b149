// Reading a compilation image the way PocketNES reads it, to tell which of its
// entries the emulator's menu will list and why the others stay hidden.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build/image.h"

namespace quarvel::build {

constexpr unsigned long long kSplashBytes = 76800;
// PocketNES looks for the next entry's signature in this many words from where it stands.
constexpr unsigned long long kSearchWords = 64;
// The furthest a header can start after the search start and still be found.
constexpr unsigned long long kHeaderReach = (kSearchWords - 1) * 4 - kEntryHeaderSize;

enum class Hidden { None, BadSignature, OffGrid, OutOfReach, AfterMenuEnd };

struct CheckedEntry {
  unsigned long long headerOffset = 0;
  EntryHeader header;
  Hidden hidden = Hidden::None;
  bool listed() const { return hidden == Hidden::None; }
  // "listed", or "hidden: " and the reason.
  std::string status() const;
};

struct ImageCheck {
  unsigned long long emulatorLength = 0;
  std::string version = "0";  // of the emulator part
  bool splash = false;        // PocketNES takes the 76800 bytes after the emulator as a picture
  std::vector<CheckedEntry> entries;  // every header of the file, in file order
  bool allListed() const;
};

// The reason text of a hidden entry ("bad signature", ...).
std::string hiddenReason(Hidden h);

// Checks an image whose emulator part is `emulatorLength` bytes long. The
// headers of the file are those a walk by size fields finds from `firstHeader`
// (by default the end of the emulator, or of a splash when only that walks
// cleanly); each is marked with what PocketNES makes of it.
ImageCheck checkImage(std::string_view image, unsigned long long emulatorLength,
                      std::optional<unsigned long long> firstHeader = std::nullopt);

// The emulator part's length of an image, when no emulator file tells it: a
// release length of the table whose entries walk cleanly, else the start of the
// first clean chain of headers (less a splash picture in front of it).
unsigned long long findEmulatorLength(std::string_view image);

// Reads the file and checks it; the emulator's length is found when not given.
// Throws FileError when the file cannot be read.
ImageCheck checkImageFile(const std::filesystem::path& image,
                          std::optional<unsigned long long> emulatorLength = std::nullopt,
                          std::optional<unsigned long long> firstHeader = std::nullopt);

}  // namespace quarvel::build
