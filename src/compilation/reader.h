// How PocketNES finds the entries of a compilation. Its releases come in two
// families: up to 9.99 they read entries back to back, each header exactly where
// the size field of the one before says; the 2013 and 2025 builds search a few
// words for the next entry's signature. Which family reads an image is known from
// its emulator. This is the one model of the emulator's reading: the check, the
// build and the splitter all ask it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compilation/image.h"

namespace quarvel::compilation {

constexpr unsigned long long kSplashBytes = 76800;
// The searching releases look for the next entry's signature in this many words.
constexpr unsigned long long kSearchWords = 64;
// The furthest a header can start after the search start and still be found.
constexpr unsigned long long kHeaderReach = (kSearchWords - 1) * 4 - 48;
// The length of the 9.99 release's own image; nothing in it says where it ends.
constexpr unsigned long long kRelease999Length = 54728;

enum class ReaderFamily { BackToBack, Searching };

// The release that reads an image, as far as its emulator tells it.
struct Reader {
  ReaderFamily family = ReaderFamily::BackToBack;
  std::string version = "0";  // as EmulatorVersion gives it; "0" for an unknown emulator
  // The day a searching build names its save states by ("2013-07-01"); such a
  // build may call itself 9.98 or 9.99 in its menu, but reads as the later sources do.
  std::string dated;
  // The length of the release's own image when it is known: the compilation
  // starts there, whatever a file holding that release has after it.
  std::optional<unsigned long long> releaseLength;

  bool backToBack() const { return family == ReaderFamily::BackToBack; }
  // "back to back (9.99)", "searching (2013-07-01)", "back to back (unknown release)".
  std::string label() const;
  // "PocketNES 9.99"; an unknown release is read as 9.99 reads.
  std::string releaseName() const;
};

// The reader of an emulator image (or of the bytes in front of a compilation's
// first entry). The builds of the later sources name the day of their save-state
// format and search; the releases of the length table and every other "vX.YZ"
// release read back to back, and so is an unknown emulator taken to, the
// stricter way.
Reader readerOf(std::string_view emulator);

// What the emulator's menu shows of an image whose compilation starts at `start`.
struct MenuRead {
  bool splash = false;  // the 76800 bytes at `start` were taken for a splash picture
  std::vector<unsigned long long> listed;  // header offsets, in menu order
  // Where the reader looked for the next entry and found none.
  unsigned long long endedAt = 0;
};

// Reads the menu as the family does. Back to back: the first header stands at
// `start`, or 76800 bytes later when the data 48 bytes after `start` is no ROM
// (a splash); each next one at h + 48 + size; the menu ends at the first place
// off the word grid or whose data does not begin with "NES" 1A. Searching: the
// first of 64 words from each start holding the signature, 48 bytes before it.
MenuRead readMenu(std::string_view image, unsigned long long start, ReaderFamily family);
// The same over an image read by position, `size` bytes long.
MenuRead readMenu(const ReadAt& read, unsigned long long size, unsigned long long start,
                  ReaderFamily family);

// Whether the data at `at` begins with "NES" 1A, the signature the emulator
// finds ROMs by.
bool signatureAt(const ReadAt& read, unsigned long long size, unsigned long long at);

}  // namespace quarvel::compilation
