#include "splitter/splitter.h"

#include <algorithm>
#include <cstdint>

#include "build/image.h"
#include "core/ini.h"

namespace quarvel::splitter {
namespace {

constexpr size_t npos = std::string_view::npos;
// The search gives up after this many markers; no image holds that many false ones.
constexpr int kMaxSearchPasses = 900;
constexpr uint32_t kSpecialEntryFlags = 65536 | 131072;

bool startsWithMarker(std::string_view s) { return s.substr(0, kRomMarker.size()) == kRomMarker; }

// Title bytes of an entry header: blanks at both ends go, and the text ends
// before the first control byte (normally the closing NUL).
Bytes titleOf(std::string_view raw) {
  std::string_view t = trimSpaces(raw);
  const auto cut =
      std::find_if(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
  return Bytes(trimSpaces(t.substr(0, static_cast<size_t>(cut - t.begin()))));
}

// The ROM whose marker stands at `marker`, with the header 48 bytes before it.
SplitRom romAt(std::string_view image, size_t marker) {
  const build::EntryHeader h = build::decodeHeader(image.data() + marker - build::kEntryHeaderSize);
  SplitRom r;
  r.title = titleOf(h.title);
  r.offset = marker;
  const int32_t stated = static_cast<int32_t>(h.size);
  r.statedLength = stated;
  // The length field is trusted only as far as the file reaches.
  if (stated > 0) r.data = Bytes(image.substr(marker, static_cast<size_t>(stated)));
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
  return std::all_of(s.begin(), s.end(), [](char c) { return c == build::kPadByte; });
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
std::optional<build::EntryHeader> headerAt(std::string_view image, size_t at) {
  if (at > image.size() || image.size() - at < build::kEntryHeaderSize) return std::nullopt;
  if (image[at + build::kHeaderTitleChars] != '\0') return std::nullopt;
  build::EntryHeader h = build::decodeHeader(image.data() + at);
  if (h.size > image.size() - at - build::kEntryHeaderSize) return std::nullopt;
  return h;
}

// Where the header after the ROM at `marker` stands by that ROM's length field,
// past any special non-ROM entries there; nothing when the field points nowhere
// inside the image.
std::optional<size_t> nextHeaderByLength(std::string_view image, size_t marker) {
  const build::EntryHeader h = build::decodeHeader(image.data() + marker - build::kEntryHeaderSize);
  const int32_t stated = static_cast<int32_t>(h.size);
  if (stated <= 0 || static_cast<size_t>(stated) > image.size() - marker) return std::nullopt;
  size_t at = marker + static_cast<size_t>(stated);
  while (const auto special = headerAt(image, at)) {
    if ((special->flags & kSpecialEntryFlags) == 0) break;
    at += build::kEntryHeaderSize + special->size;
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
    while (padFrom_ > 0 && image[padFrom_ - 1] == build::kPadByte) --padFrom_;
  }

  bool at(size_t from) {
    if (from >= padFrom_) return true;
    for (const Run& r : runs_)
      if (from >= r.first && from <= r.last && (from - r.first) % build::kEntryHeaderSize == 0)
        return r.ends;
    size_t p = from;
    while (emptyHeaderAt(p)) p += build::kEntryHeaderSize;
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
    if (p >= padFrom_ || image_.size() - p < build::kEntryHeaderSize) return false;
    return image_[p + build::kHeaderTitleChars] == '\0' &&
           build::decodeHeader(image_.data() + p).size == 0;
  }

  std::string_view image_;
  size_t padFrom_;
  std::vector<Run> runs_;
};

bool romHeaderAt(std::string_view image, size_t at) {
  return at + build::kEntryHeaderSize >= kFirstRomOffset &&
         startsWithMarker(image.substr(std::min(image.size(), at + build::kEntryHeaderSize)));
}

// A ROM whose header is one the build writes and whose length field leads
// exactly to the next ROM's header or to the image's end: the chain of headers
// vouches for every byte of its data, so a signature inside it is no ROM.
bool vouchedFor(std::string_view image, ImageEnd& end, size_t marker) {
  if (!headerAt(image, marker - build::kEntryHeaderSize)) return false;
  const auto next = nextHeaderByLength(image, marker);
  return next && (end.at(*next) || romHeaderAt(image, *next));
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
      const size_t nextHeader = static_cast<size_t>(roms[i + 1].offset) - build::kEntryHeaderSize;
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

}  // namespace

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

std::string versionLabel(const Version& v) {
  if (!v.found) return "No version found.";
  return "Version " + v.text + " found.";
}

Bytes romFileBytes(const SplitRom& rom) {
  const size_t whole = inesLength(rom.data);
  if (whole == 0 || rom.data.size() - whole >= 256) return rom.data;
  const std::string_view tail = std::string_view(rom.data).substr(whole);
  if (!std::all_of(tail.begin(), tail.end(), [](char c) { return c == '\0'; })) return rom.data;
  return rom.data.substr(0, whole);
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

Listing listV7aPlus(std::string_view image) {
  Listing l;
  l.method = Method::V7aPlus;
  // Every signature from offset 40000 on is a ROM, except one inside data that
  // a ROM's header vouches for (and that has no such header of its own): a
  // header that lies about its length then costs no ROM behind it.
  ImageEnd end(image);
  size_t vouchedUntil = 0;
  size_t from = 2;
  int passes = 0;
  for (;;) {
    const size_t m = image.find(kRomMarker, from);
    if (m == npos) break;
    from = m + 2;
    if (m >= kFirstRomOffset) {
      const bool vouched = vouchedFor(image, end, m);
      if (m >= vouchedUntil || vouched) {
        l.roms.push_back(romAt(image, m));
        if (vouched) vouchedUntil = std::max(vouchedUntil, m + l.roms.back().data.size());
      }
    }
    if (++passes > kMaxSearchPasses) {
      l.problem = kProblemFindingData;
      break;
    }
  }
  noteLengthsTheLayoutContradicts(image, end, l.roms);
  return l;
}

Listing listV7Minus(std::string_view image) {
  Listing l;
  l.method = Method::V7Minus;
  const size_t first = image.find(kRomMarker, kFirstRomOffset);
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
    const size_t next = image.find(kRomMarker, nextSearchFrom(image, at));
    SplitRom r;
    r.offset = at;
    r.data = Bytes(image.substr(at, next == npos ? npos : next - at));
    // A ROM beyond the title lines still gets a name, so it can be extracted.
    r.title = l.roms.size() < titles.size() ? titles[l.roms.size()]
                                            : "ROM " + std::to_string(l.roms.size() + 1);
    l.roms.push_back(std::move(r));
    at = next;
  }
  return l;
}

Listing MakeList(std::string_view image) {
  const Version v = findVersion(image);
  Listing l = methodFor(v) == Method::V7Minus ? listV7Minus(image) : listV7aPlus(image);
  l.version = v;
  return l;
}

std::string storedImagePath(const Paths& paths) {
  return ReadINI(paths.selvaneIni(), "eater", "file");
}

void storeImagePath(const Paths& paths, std::string_view imagePath) {
  WriteINI(paths.selvaneIni(), "eater", "file", imagePath);
}

}  // namespace quarvel::splitter
