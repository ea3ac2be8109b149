// Reading the NES ROMs back out of a PocketNES compilation image: images of
// emulator versions 7a and later, and every image this program writes whatever
// its emulator (a 48-byte header before each ROM), and of versions 5 to 7 (ROMs
// back to back, titles as text before the first one).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/biglist.h"
#include "core/bytes.h"
#include "core/files.h"
#include "core/paths.h"

namespace quarvel::splitter {

// The iNES signature that begins every NES ROM in an image.
inline constexpr std::string_view kRomMarker{"NES\x1A", 4};
// Markers before this offset lie in the emulator itself, unless the entry headers
// chain from the end of a shorter emulator (firstRomOffset).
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

// Where the first ROM's marker stands when the entry headers chain from the end of
// a known emulator: a release length of the table, the one the version text
// names first. The first header stands there, or after a 76800-byte splash, or
// after fewer than 256 zero bytes that no size field counts (alignment); special
// entries may come before the first ROM. Nothing when no header stands there.
std::optional<size_t> chainedFirstRom(std::string_view image);

// The offset from which markers are ROMs: 40000, or the first ROM of a chain of
// headers from the end of an emulator shorter than that (versions 2 to 4).
size_t firstRomOffset(std::string_view image);

enum class Method {
  V7Minus,  // PocketNES 5, 6 and 7
  V7aPlus,  // PocketNES 7a, 8 and later, and images without a version text
};
Method methodFor(const Version& v);

// The bytes of an image being split, and what keeps them: a buffer or a mapping.
// The ROMs listed from it are views into it, so an image is held once, not twice.
struct SplitImage {
  std::shared_ptr<const void> owner;
  std::string_view bytes;
};
// An image held in a buffer of its own.
SplitImage ownedImage(Bytes bytes);
// An image file mapped for reading, at most limit.bytes long. Throws FileError.
SplitImage mappedImage(const std::filesystem::path& path, const ReadLimit& limit);

// A listed ROM's bytes: a view into the image it was listed from (kept alive
// with it), or bytes of its own.
class RomBytes {
 public:
  RomBytes() = default;
  RomBytes(Bytes own);  // NOLINT: bytes of its own convert, as a fixture makes them
  RomBytes(const SplitImage& image, size_t at, size_t n)
      : owner_(image.owner), view_(image.bytes.substr(at, n)) {}

  operator std::string_view() const { return view_; }  // NOLINT
  std::string_view view() const { return view_; }
  size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  const char* data() const { return view_.data(); }
  char operator[](size_t i) const { return view_[i]; }
  std::string_view substr(size_t at, size_t n = std::string_view::npos) const {
    return view_.substr(at, n);
  }
  void clear() {
    owner_.reset();
    view_ = {};
  }
  friend bool operator==(const RomBytes& a, std::string_view b) { return a.view_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const RomBytes& r) {
    return out << r.size() << " bytes";
  }

 private:
  std::shared_ptr<const void> owner_;
  std::string_view view_;
};

struct SplitRom {
  Bytes title;                    // single-byte, without padding
  unsigned long long offset = 0;  // where the ROM's marker stands in the image
  RomBytes data;                  // the ROM file's bytes, starting with its marker
  // What its entry header says; nothing in the old layout, which has no headers.
  std::optional<long long> statedLength;
  // Set when the length the layout shows disagrees with the stated one: the
  // bytes from the marker to the next ROM's header, or to the image's end.
  std::optional<long long> lengthByLayout;
  bool layoutEndsAtImageEnd = false;
  // Why the emulator in front of the image does not list it in its menu, as the
  // image check reads it ("PocketNES 9.99 does not list it: ..."); empty when it does.
  std::string menuNote;

  // The image ends before the length its header states.
  bool truncated() const {
    return statedLength && *statedLength > static_cast<long long>(data.size());
  }
};

// The bytes to write as the ROM's file: its data less the zero bytes a build adds
// after a ROM to keep the next one on the word grid (up to 3) and aligned (up to
// 255), so the file is the ROM as it was added. Only zeros past the length its
// iNES header gives are cut: back to the length whose CRC the database knows
// (the CRC of the bytes after the 16-byte iNES header, as a ROM is identified),
// else to the last non-zero byte when a build can have put that many zeros
// there; a ROM whose header measures nothing is written as it is. A ROM of the
// old layout (no entry header) loses only a tail of fewer than 256 zeros right
// after its iNES length.
Bytes romFileBytes(const SplitRom& rom, const BigList* database = nullptr);
// The same bytes, as a view into the ROM's data.
std::string_view romFileView(const SplitRom& rom, const BigList* database = nullptr);

// Why an extracted ROM would not be the whole ROM, or why its header's length is
// in doubt; empty when neither.
std::string damageNote(const SplitRom& rom);
// Everything worth telling of a listed ROM: its damage, then its place in the menu.
std::string romNote(const SplitRom& rom);

struct Listing {
  Version version;
  // The version of the emulator in front of the image, as the main window names
  // it for that emulator's file (compilation::versionOfEmulator of the emulator
  // part); "0" when it is no release the program knows.
  std::string emulatorVersion = "0";
  Method method = Method::V7aPlus;
  std::vector<SplitRom> roms;
  // The message to show when the listing went wrong; empty when it did not.
  std::string problem;
  // False when the method failed and the list shown before should stay as it was.
  bool replacesList = true;
};

// The two listing methods, and the choice between them by the version text.
// listV7aPlus takes markers as ROMs from firstRomOffset on. MakeList reads an
// image whose text says 5, 6 or 7 by its entry headers when the old method
// finds no titles or no ROM there and the image holds the headers the build writes.
Listing listV7aPlus(const SplitImage& image);
Listing listV7Minus(const SplitImage& image);
Listing MakeList(const SplitImage& image);
// The same over bytes that are copied into a buffer of the listing's own.
Listing listV7aPlus(std::string_view image);
Listing listV7Minus(std::string_view image);
Listing MakeList(std::string_view image);

// What lblver shows: "Version 8 found.". It names the emulator's version as the
// main window does for the same emulator, so the two windows agree; only for an
// emulator the program does not know, the text after "PocketNES v" (which
// chose the method); "No version found." without either.
std::string versionLabel(const Listing& l);

// Whether the ROMs of the image stand behind entry headers as the build writes
// them: a chain from a known emulator's end (chainedFirstRom), or the first
// marker from offset 40000 on behind a header from which the headers walk to
// the image's end or its padding.
bool holdsEntryHeaders(std::string_view image);

// The image path the splitter remembers: "eater"/"file" in "Selvane.ini".
std::string storedImagePath(const Paths& paths);
void storeImagePath(const Paths& paths, std::string_view imagePath);

}  // namespace quarvel::splitter
