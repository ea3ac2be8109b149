#include "splitter/splitter.h"

#include <algorithm>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "compilation/check.h"
#include "compilation/emulator.h"
#include "compilation/image.h"
#include "compilation/reader.h"
#include "core/crc32.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/mapped_file.h"

namespace quarvel::splitter {
namespace {

constexpr size_t npos = std::string_view::npos;
// The search gives up after this many markers; no image holds that many false ones.
constexpr int kMaxSearchPasses = 900;
constexpr uint32_t kSpecialEntryFlags = 65536 | 131072;
// The most zero bytes a builder puts in front of the first header, counted in no
// size field, to start the first ROM's data on a multiple of 256.
constexpr size_t kMaxLeadingZeros = 255;
// The most zero bytes a build puts after a ROM's file for the alignment of the
// next ROM; the word padding comes on top of them.
constexpr size_t kMaxAlignmentZeros = 255;

bool startsWithMarker(std::string_view s) { return s.substr(0, kRomMarker.size()) == kRomMarker; }

// The next marker at or after `from`. ROM data holds an "N" every 256 bytes or
// so, and a search by first byte stops at each; this one looks for "NE" sixteen
// places at a time, which random data holds only every 65536 bytes.
size_t findMarker(std::string_view image, size_t from) {
  const char* const data = image.data();
  const size_t n = image.size();
  size_t at = from;
#ifdef __SSE2__
  const __m128i first = _mm_set1_epi8(kRomMarker[0]);
  const __m128i second = _mm_set1_epi8(kRomMarker[1]);
  for (; at + 17 <= n; at += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
    auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
    while (hits != 0) {
      const size_t m = at + static_cast<size_t>(__builtin_ctz(hits));
      if (image.substr(m, kRomMarker.size()) == kRomMarker) return m;
      hits &= hits - 1;
    }
  }
#endif
  const size_t m = image.find(kRomMarker, std::min(at, n));
  return m;
}

// Title bytes of an entry header: blanks at both ends go, and the text ends
// before the first control byte (normally the closing NUL).
Bytes titleOf(std::string_view raw) {
  std::string_view t = trimSpaces(raw);
  const auto cut =
      std::find_if(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
  return Bytes(trimSpaces(t.substr(0, static_cast<size_t>(cut - t.begin()))));
}

// The ROM whose marker stands at `marker`, with the header 48 bytes before it.
SplitRom romAt(const SplitImage& shared, size_t marker) {
  const std::string_view image = shared.bytes;
  const compilation::EntryHeader h =
      compilation::decodeHeader(image.data() + marker - compilation::kEntryHeaderSize);
  SplitRom r;
  r.title = titleOf(h.title);
  r.offset = marker;
  const int32_t stated = static_cast<int32_t>(h.size);
  r.statedLength = stated;
  // The length field is trusted only as far as the file reaches.
  if (stated > 0) r.data = RomBytes(shared, marker, static_cast<size_t>(stated));
  return r;
}

// Length of the ROM its iNES header describes, or 0 when the header gives none
// or describes more than `rom` holds.
size_t inesLength(std::string_view rom) {
  if (rom.size() < 16) return 0;
  const size_t prg = static_cast<unsigned char>(rom[4]);
  const size_t chr = static_cast<unsigned char>(rom[5]);
  const size_t trainer = (rom[6] & 0x04) ? 512 : 0;
  if (prg == 0) return 0;
  const size_t whole = 16 + trainer + prg * 16384 + chr * 8192;
  return whole <= rom.size() ? whole : 0;
}

bool onlyPadding(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == compilation::kPadByte; });
}

// Where the search for the ROM after the one at `at` starts. Normally right
// after its marker; when its iNES header measures it and the measured end is
// where a next ROM, the padding or the file's end begins, markers inside that
// length are part of its data.
size_t nextSearchFrom(std::string_view image, size_t at) {
  const size_t whole = inesLength(image.substr(at));
  if (whole == 0) return at + 1;
  const std::string_view after = image.substr(at + whole);
  if (after.empty() || startsWithMarker(after) || onlyPadding(after)) return at + whole;
  return at + 1;
}

// The size and flags of the header at `at`, when one stands there as the build
// writes it: its title closed by a NUL and its data inside the image.
std::optional<compilation::EntryHeader> headerAt(std::string_view image, size_t at) {
  if (at > image.size() || image.size() - at < compilation::kEntryHeaderSize) return std::nullopt;
  if (image[at + compilation::kHeaderTitleChars] != '\0') return std::nullopt;
  compilation::EntryHeader h = compilation::decodeHeader(image.data() + at);
  if (h.size > image.size() - at - compilation::kEntryHeaderSize) return std::nullopt;
  return h;
}

// Where the header after the ROM at `marker` stands by that ROM's length field,
// past any special non-ROM entries there; nothing when the field points nowhere
// inside the image.
std::optional<size_t> nextHeaderByLength(std::string_view image, size_t marker) {
  const compilation::EntryHeader h =
      compilation::decodeHeader(image.data() + marker - compilation::kEntryHeaderSize);
  const int32_t stated = static_cast<int32_t>(h.size);
  if (stated <= 0 || static_cast<size_t>(stated) > image.size() - marker) return std::nullopt;
  size_t at = marker + static_cast<size_t>(stated);
  while (const auto special = headerAt(image, at)) {
    if ((special->flags & kSpecialEntryFlags) == 0) break;
    at += compilation::kEntryHeaderSize + special->size;
  }
  return at;
}

// Whether only padding follows an offset, as the image walk reads an image:
// 0xFF bytes, or headers of size 0 (an image filled up with zeros) with
// nothing but 0xFF bytes after them. A run of empty headers is stepped through
// once: every offset on it has the same answer.
class ImageEnd {
 public:
  explicit ImageEnd(std::string_view image) : image_(image), padFrom_(image.size()) {
    while (padFrom_ > 0 && image[padFrom_ - 1] == compilation::kPadByte) --padFrom_;
  }

  bool at(size_t from) {
    if (from >= padFrom_) return true;
    for (const Run& r : runs_)
      if (from >= r.first && from <= r.last &&
          (from - r.first) % compilation::kEntryHeaderSize == 0)
        return r.ends;
    size_t p = from;
    while (emptyHeaderAt(p)) p += compilation::kEntryHeaderSize;
    const bool ends = p > from && p >= padFrom_;
    runs_.push_back({from, p, ends});
    return ends;
  }

 private:
  struct Run {
    size_t first, last;
    bool ends;
  };
  bool emptyHeaderAt(size_t p) const {
    if (p >= padFrom_ || image_.size() - p < compilation::kEntryHeaderSize) return false;
    return image_[p + compilation::kHeaderTitleChars] == '\0' &&
           compilation::decodeHeader(image_.data() + p).size == 0;
  }

  std::string_view image_;
  size_t padFrom_;
  std::vector<Run> runs_;
};

// A ROM's header at `at`: its marker 48 bytes on, where markers are ROMs (from `first`).
bool romHeaderAt(std::string_view image, size_t first, size_t at) {
  return at + compilation::kEntryHeaderSize >= first &&
         startsWithMarker(image.substr(std::min(image.size(), at + compilation::kEntryHeaderSize)));
}

// A ROM whose header is one the build writes and whose length field leads
// exactly to the next ROM's header or to the image's end: the chain of headers
// vouches for every byte of its data, so a signature inside it is no ROM.
bool vouchedFor(std::string_view image, ImageEnd& end, size_t first, size_t marker) {
  if (!headerAt(image, marker - compilation::kEntryHeaderSize)) return false;
  const auto next = nextHeaderByLength(image, marker);
  return next && (end.at(*next) || romHeaderAt(image, first, *next));
}

// The marker of the first ROM of the entries whose first header stands at `at`,
// as the build writes headers; special entries in front of it are passed over.
std::optional<size_t> firstRomFrom(std::string_view image, size_t at) {
  while (const auto h = headerAt(image, at)) {
    const size_t data = at + compilation::kEntryHeaderSize;
    if (startsWithMarker(image.substr(data))) return data;
    if ((h->flags & kSpecialEntryFlags) == 0 || h->size == 0) break;
    at = data + h->size;
  }
  return std::nullopt;
}

// The same from `at`, or from past the zero bytes there when fewer than 256 of
// them stand before something else.
std::optional<size_t> firstRomFromOrPastZeros(std::string_view image, size_t at) {
  if (const auto rom = firstRomFrom(image, at)) return rom;
  size_t p = at;
  while (p < image.size() && p - at <= kMaxLeadingZeros && image[p] == '\0') ++p;
  if (p == at || p - at > kMaxLeadingZeros || p >= image.size()) return std::nullopt;
  return firstRomFrom(image, p);
}

// The lengths the emulator part of an image may have: those the version texts
// name, then the release lengths of the table.
std::vector<unsigned long long> emulatorLengths(std::string_view image) {
  std::vector<unsigned long long> lengths;
  const std::string_view head = image.substr(0, kVersionScanLength);
  const Version v = findVersion(head);
  for (const std::string& text : {std::string(v.text), compilation::versionText(head)})
    if (const auto len = compilation::releaseLength(text)) lengths.push_back(*len);
  for (const unsigned long long len : compilation::tableLengths()) lengths.push_back(len);
  return lengths;
}

// Compares each ROM's length field with where the listing found the next ROM
// (or the image's end), so that a header that lies is pointed out.
void noteLengthsTheLayoutContradicts(std::string_view image, ImageEnd& end,
                                     std::vector<SplitRom>& roms) {
  for (size_t i = 0; i < roms.size(); ++i) {
    SplitRom& r = roms[i];
    if (r.truncated() || *r.statedLength <= 0) continue;  // already told another way
    const size_t marker = static_cast<size_t>(r.offset);
    const auto byLength = nextHeaderByLength(image, marker);
    if (i + 1 < roms.size()) {
      const size_t nextHeader =
          static_cast<size_t>(roms[i + 1].offset) - compilation::kEntryHeaderSize;
      if (byLength != nextHeader) r.lengthByLayout = static_cast<long long>(nextHeader - marker);
    } else if (!byLength || !end.at(*byLength)) {
      r.lengthByLayout = static_cast<long long>(image.size() - marker);
      r.layoutEndsAtImageEnd = true;
    }
  }
}

// The title lines that old versions keep as text before the first ROM.
std::vector<Bytes> oldLayoutTitles(std::string_view beforeFirstRom) {
  const size_t nul = beforeFirstRom.rfind('\0');
  std::string_view text = nul == npos ? beforeFirstRom : beforeFirstRom.substr(nul + 1);
  std::vector<Bytes> titles;
  for (;;) {
    const size_t eol = text.find("\r\n");
    std::string_view line = text.substr(0, eol);
    line = line.substr(0, line.find('|'));
    if (line.size() > 2) titles.emplace_back(line);
    if (eol == npos) break;
    text.remove_prefix(eol + 2);
  }
  return titles;
}

// The longest length from `shortest` to the whole of `data` that `fits` and
// whose CRC the database knows. A ROM is known by the CRC of its bytes after the
// 16-byte iNES header. A database that cannot be read (beyond its limit, which
// was said when it was loaded) knows nothing.
template <typename Fits>
std::optional<size_t> knownLength(std::string_view data, size_t shortest, const Fits& fits,
                                  const BigList* database) {
  static const CrcTable table;
  std::optional<size_t> known;
  try {
    if (!database || database->empty()) return std::nullopt;
    uint32_t c = table.update(kCrcStart, data.data() + 16, shortest - 16);
    for (size_t n = shortest;; ++n) {
      if (fits(n) && database->FindInBigList(CrcText(CrcFinish(c))) >= 0) known = n;
      if (n == data.size()) break;
      c = table.update(c, data.data() + n, 1);
    }
  } catch (const FileError&) {
    return std::nullopt;
  }
  return known;
}

}  // namespace

std::optional<size_t> chainedFirstRom(std::string_view image) {
  std::optional<size_t> first;
  for (const unsigned long long e : emulatorLengths(image)) {
    for (const unsigned long long at : {e, e + compilation::kSplashBytes}) {
      if (at >= image.size()) continue;
      const auto rom = firstRomFromOrPastZeros(image, static_cast<size_t>(at));
      // The earliest wins: a later one lies in ROM data the earlier chain holds.
      if (rom && (!first || *rom < *first)) first = rom;
    }
  }
  return first;
}

size_t firstRomOffset(std::string_view image) {
  const auto chained = chainedFirstRom(image);
  return chained ? std::min(*chained, kFirstRomOffset) : kFirstRomOffset;
}

bool holdsEntryHeaders(std::string_view image) {
  if (chainedFirstRom(image)) return true;
  const size_t m = findMarker(image, kFirstRomOffset);
  if (m == npos || !headerAt(image, m - compilation::kEntryHeaderSize)) return false;
  const compilation::ImageWalk w = compilation::walkImage(image, m - compilation::kEntryHeaderSize);
  return w.clean() && !w.entries.empty();
}

Version findVersion(std::string_view image) {
  const std::string_view head = image.substr(0, kVersionScanLength);
  const size_t at = head.find(kVersionMarker);
  Version v;
  if (at == npos) return v;
  v.found = true;
  std::string_view text = head.substr(at + kVersionMarker.size(), kVersionTextMax);
  v.text = Bytes(text.substr(0, text.find('\0')));
  return v;
}

Method methodFor(const Version& v) {
  if (v.found && (v.text == "5" || v.text == "6" || v.text == "7")) return Method::V7Minus;
  return Method::V7aPlus;
}

std::string versionLabel(const Listing& l) {
  if (!l.emulatorVersion.empty() && l.emulatorVersion != "0")
    return "Version " + l.emulatorVersion + " found.";
  if (!l.version.found) return "No version found.";
  return "Version " + l.version.text + " found.";
}

Bytes romFileBytes(const SplitRom& rom, const BigList* database) {
  return Bytes(romFileView(rom, database));
}

std::string_view romFileView(const SplitRom& rom, const BigList* database) {
  const std::string_view data = rom.data;
  const size_t whole = inesLength(data);
  if (whole == 0) return rom.data;
  // Only zeros are cut, and none of the length the iNES header gives.
  size_t shortest = data.size();
  while (shortest > whole && data[shortest - 1] == '\0') --shortest;
  if (shortest == data.size()) return rom.data;
  // The old layout has no alignment: only a tail of zeros a build could have put
  // after the iNES length goes, as it did before the header layout was measured.
  if (!rom.statedLength)
    return shortest == whole && data.size() - whole <= kMaxAlignmentZeros
               ? rom.data.substr(0, whole)
               : rom.data;
  // A file of `n` bytes gets its word padding, then up to 255 zeros for alignment.
  const auto buildCanPad = [&](size_t n) {
    return data.size() - n <= (4 - n % 4) % 4 + kMaxAlignmentZeros;
  };
  if (const auto known = knownLength(data, shortest, buildCanPad, database))
    return rom.data.substr(0, *known);
  // More zeros than a build puts there were part of the file.
  return buildCanPad(shortest) ? rom.data.substr(0, shortest) : rom.data;
}

std::string damageNote(const SplitRom& rom) {
  if (!rom.statedLength) return {};
  if (*rom.statedLength <= 0)
    return "its header states a length of " + std::to_string(*rom.statedLength) + " bytes";
  if (rom.truncated())
    return "only " + std::to_string(rom.data.size()) + " of its " +
           std::to_string(*rom.statedLength) + " bytes are in the image";
  if (rom.lengthByLayout) {
    const std::string stated =
        "its header states a length of " + std::to_string(*rom.statedLength) + " bytes, but ";
    if (rom.layoutEndsAtImageEnd)
      return stated + std::to_string(*rom.lengthByLayout) +
             " bytes follow its start to the end of the image";
    return stated + "the next ROM's header stands " + std::to_string(*rom.lengthByLayout) +
           " bytes after its start";
  }
  return {};
}

namespace {

// What the emulator in front of the image makes of each ROM's header: the one
// model of its reading, so that the splitter and the check say the same.
void noteWhatTheMenuShows(std::string_view image, const compilation::EmulatorPart& emulator,
                          std::vector<SplitRom>& roms) {
  const compilation::ImageCheck check = compilation::checkImage(image, emulator);
  for (SplitRom& r : roms) {
    if (r.offset < compilation::kEntryHeaderSize) continue;
    for (const compilation::CheckedEntry& e : check.entries)
      if (e.headerOffset == r.offset - compilation::kEntryHeaderSize && !e.listed())
        r.menuNote = check.reader.releaseName() + " does not list it: " + e.reason;
  }
}

}  // namespace

std::string romNote(const SplitRom& rom) {
  const std::string damage = damageNote(rom);
  if (damage.empty() || rom.menuNote.empty()) return damage + rom.menuNote;
  return damage + "; " + rom.menuNote;
}

Listing listV7aPlus(const SplitImage& shared) {
  const std::string_view image = shared.bytes;
  Listing l;
  l.method = Method::V7aPlus;
  // Every signature from offset 40000 on (or from the first ROM of the headers
  // chained from a shorter emulator's end) is a ROM, except one inside data that
  // a ROM's header vouches for (and that has no such header of its own): a
  // header that lies about its length then costs no ROM behind it.
  const size_t first = firstRomOffset(image);
  ImageEnd end(image);
  size_t vouchedUntil = 0;
  size_t from = 2;
  int passes = 0;
  for (;;) {
    const size_t m = findMarker(image, from);
    if (m == npos) break;
    from = m + 2;
    if (m >= first) {
      const bool vouched = vouchedFor(image, end, first, m);
      if (m >= vouchedUntil || vouched) {
        l.roms.push_back(romAt(shared, m));
        if (vouched) vouchedUntil = std::max(vouchedUntil, m + l.roms.back().data.size());
      }
    }
    if (++passes > kMaxSearchPasses) {
      l.problem = kProblemFindingData;
      break;
    }
  }
  noteLengthsTheLayoutContradicts(image, end, l.roms);
  // One reading of the emulator part names the version and tells what its menu shows.
  const compilation::EmulatorPart emulator = compilation::findEmulatorPart(image);
  l.emulatorVersion = emulator.reader.version;
  noteWhatTheMenuShows(image, emulator, l.roms);
  return l;
}

Listing listV7Minus(const SplitImage& shared) {
  const std::string_view image = shared.bytes;
  Listing l;
  l.method = Method::V7Minus;
  l.emulatorVersion = compilation::findEmulatorPart(image).reader.version;
  const size_t first = findMarker(image, kFirstRomOffset);
  if (first == npos) {
    l.problem = kProblemFindingData;
    l.replacesList = false;
    return l;
  }
  const std::vector<Bytes> titles = oldLayoutTitles(image.substr(0, first));
  if (titles.empty()) {
    l.problem = kWrongVersion;
    l.replacesList = false;
    return l;
  }
  for (size_t at = first; at != npos;) {
    const size_t next = findMarker(image, nextSearchFrom(image, at));
    SplitRom r;
    r.offset = at;
    r.data = RomBytes(shared, at, next == npos ? image.size() - at : next - at);
    // A ROM beyond the title lines still gets a name, so it can be extracted.
    r.title = l.roms.size() < titles.size() ? titles[l.roms.size()]
                                            : "ROM " + std::to_string(l.roms.size() + 1);
    l.roms.push_back(std::move(r));
    at = next;
  }
  return l;
}

Listing MakeList(const SplitImage& shared) {
  const std::string_view image = shared.bytes;
  const Version v = findVersion(image);
  Listing l = methodFor(v) == Method::V7Minus ? listV7Minus(shared) : listV7aPlus(shared);
  // This program writes headers whatever emulator it is given: an image of a
  // version 5 to 7 emulator that the old method cannot read is read by them.
  if (l.method == Method::V7Minus && !l.problem.empty() && holdsEntryHeaders(image))
    l = listV7aPlus(shared);
  l.version = v;
  return l;
}

Listing listV7aPlus(std::string_view image) { return listV7aPlus(ownedImage(Bytes(image))); }
Listing listV7Minus(std::string_view image) { return listV7Minus(ownedImage(Bytes(image))); }
Listing MakeList(std::string_view image) { return MakeList(ownedImage(Bytes(image))); }

RomBytes::RomBytes(Bytes own) {
  auto held = std::make_shared<const Bytes>(std::move(own));
  view_ = *held;
  owner_ = std::move(held);
}

SplitImage ownedImage(Bytes bytes) {
  auto held = std::make_shared<const Bytes>(std::move(bytes));
  const std::string_view view = *held;
  return {std::move(held), view};
}

SplitImage mappedImage(const std::filesystem::path& path, const ReadLimit& limit) {
  auto mapped = std::make_shared<const MappedFile>(path, limit);
  const std::string_view view = mapped->bytes();
  return {std::move(mapped), view};
}

std::string storedImagePath(const Paths& paths) {
  return ReadINI(paths.selvaneIni(), "eater", "file");
}

void storeImagePath(const Paths& paths, std::string_view imagePath) {
  WriteINI(paths.selvaneIni(), "eater", "file", imagePath);
}

}  // namespace quarvel::splitter
