#include "build/check.h"

#include <algorithm>
#include <set>

#include "build/emulator.h"
#include "core/files.h"

namespace quarvel::build {
namespace {

constexpr std::string_view kSignature{"NES\x1A", 4};
// The release lengths of the table; the start of a chain is tried at each.
constexpr unsigned long long kKnownLengths[] = {13492, 17828, 37648, 40572, 40560, 45644, 45088,
                                                54832, 41064, 43304, 43568, 44220, 45560};
// Below this no emulator image ends: the GBA cartridge header alone is 192 bytes.
constexpr unsigned long long kMinEmulator = 192;

bool signatureAt(std::string_view image, unsigned long long at) {
  return at + kSignature.size() <= image.size() &&
         image.substr(at, kSignature.size()) == kSignature;
}

// Where PocketNES finds the header of an entry from start position s: the first of
// 64 words holding the signature, 48 bytes before it. Word reads are aligned, so
// a start off the word grid never matches.
std::optional<unsigned long long> search(std::string_view image, unsigned long long s) {
  if (s % 4 != 0 || s >= image.size()) return std::nullopt;
  for (unsigned long long k = 0; k < kSearchWords; ++k) {
    const unsigned long long w = s + 4 * k;
    if (w + 4 > image.size()) break;
    if (w >= kEntryHeaderSize && signatureAt(image, w)) return w - kEntryHeaderSize;
  }
  return std::nullopt;
}

struct MenuWalk {
  bool splash = false;
  std::set<unsigned long long> listed;  // header offsets the menu shows
  unsigned long long endSearch = 0;     // the start of the search that found nothing
};

MenuWalk walkMenu(std::string_view image, unsigned long long e) {
  MenuWalk m;
  unsigned long long pos = e;
  auto found = search(image, pos);
  if (!found && e + kSplashBytes <= image.size()) {
    m.splash = true;
    pos = e + kSplashBytes;
    found = search(image, pos);
  }
  while (found) {
    const unsigned long long h = *found;
    if (!m.listed.insert(h).second || h + kEntryHeaderSize > image.size()) break;
    pos = h + kEntryHeaderSize + getLE32(image.data() + h + 32);
    found = search(image, pos);
  }
  m.endSearch = pos;
  return m;
}

// Zero words in front of the first header (alignment padding, which no size field
// counts) are passed over; a header never starts with one, its title is text.
unsigned long long pastZeros(std::string_view image, unsigned long long at) {
  const unsigned long long from = at;
  while (at + 4 <= image.size() && at - from < kHeaderReach &&
         image.substr(at, 4) == std::string_view("\0\0\0\0", 4))
    at += 4;
  return at + 4 <= image.size() && at - from <= kHeaderReach ? at : from;
}

// The chain of headers from `at`. Zero bytes are padding or the black of a splash
// picture, never a header (whose title is text and whose size is never 0): a chain
// that starts on 48 of them is none, however cleanly its sizes of 0 walk on.
ImageWalk chainFrom(std::string_view image, unsigned long long at) {
  if (at + kEntryHeaderSize <= image.size() &&
      image.substr(at, kEntryHeaderSize).find_first_not_of('\0') == std::string_view::npos) {
    ImageWalk none;
    none.stoppedAt = at;
    none.stop = ImageWalk::Stop::NotAHeader;
    return none;
  }
  return walkImage(image, at);
}

bool walksCleanlyFrom(std::string_view image, unsigned long long at) {
  const ImageWalk w = chainFrom(image, at);
  return w.clean() && !w.entries.empty();
}

// The chain of headers by size fields: from the end of the emulator, or from the
// end of a splash when only that walks cleanly.
ImageWalk headerChain(std::string_view image, unsigned long long e) {
  const ImageWalk plain = chainFrom(image, pastZeros(image, e));
  if (plain.clean() && !plain.entries.empty()) return plain;
  if (e + kSplashBytes <= image.size()) {
    ImageWalk behind = chainFrom(image, pastZeros(image, e + kSplashBytes));
    if (behind.clean() || behind.entries.size() > plain.entries.size()) return behind;
  }
  return plain;
}

// A RAW picture's pixels are 15-bit: the top bit of every little-endian word is
// clear, which emulator code never is over 38400 words.
bool looksLikeSplash(std::string_view bytes) {
  for (size_t i = 1; i < bytes.size(); i += 2)
    if (static_cast<unsigned char>(bytes[i]) & 0x80) return false;
  return true;
}

unsigned long long firstCleanHeader(std::string_view image, unsigned long long from);

}  // namespace

std::string hiddenReason(Hidden h) {
  switch (h) {
    case Hidden::BadSignature:
      return "bad signature";
    case Hidden::OffGrid:
      return "off the word grid";
    case Hidden::OutOfReach:
      return "out of the 256-byte reach";
    case Hidden::AfterMenuEnd:
      return "after the end of the menu";
    case Hidden::None:
      break;
  }
  return {};
}

std::string CheckedEntry::status() const {
  return listed() ? "listed" : "hidden: " + hiddenReason(hidden);
}

bool ImageCheck::allListed() const {
  return std::all_of(entries.begin(), entries.end(),
                     [](const CheckedEntry& e) { return e.listed(); });
}

ImageCheck checkImage(std::string_view image, unsigned long long emulatorLength,
                      std::optional<unsigned long long> firstHeader) {
  ImageCheck c;
  c.emulatorLength = std::min<unsigned long long>(emulatorLength, image.size());
  c.version = versionOfEmulator(image.substr(0, c.emulatorLength));
  const MenuWalk menu = walkMenu(image, c.emulatorLength);
  c.splash = menu.splash;
  bool reachTold = false;
  ImageWalk chain =
      firstHeader ? walkImage(image, *firstHeader) : headerChain(image, c.emulatorLength);
  if (!firstHeader && chain.entries.empty()) {
    // No chain starts where the menu does (behind a splash of the wrong size, say):
    // the headers further on are still named, hidden as they are.
    const unsigned long long later = firstCleanHeader(image, c.emulatorLength);
    if (later < image.size()) chain = chainFrom(image, later);
  }
  for (const ImageEntry& e : chain.entries) {
    CheckedEntry ce;
    ce.headerOffset = e.headerOffset;
    ce.header = e.header;
    if (menu.listed.count(e.headerOffset)) {
      ce.hidden = Hidden::None;
    } else if (!signatureAt(image, e.dataOffset)) {
      ce.hidden = Hidden::BadSignature;
    } else if (e.dataOffset % 4 != 0) {
      ce.hidden = Hidden::OffGrid;
    } else if (!reachTold && menu.endSearch % 4 == 0) {
      // The search that ended the menu stood on the grid but did not reach this one.
      ce.hidden = Hidden::OutOfReach;
      reachTold = true;
    } else {
      ce.hidden = Hidden::AfterMenuEnd;
      reachTold = true;
    }
    c.entries.push_back(std::move(ce));
  }
  return c;
}

namespace {

// The start of the first chain of headers at or after `from` that ends the image
// cleanly, special entries in front of it included; any alignment, so that an
// image with a misplaced first entry is still read. The image's size when there is none.
unsigned long long firstCleanHeader(std::string_view image, unsigned long long from) {
  for (size_t m = image.find("NES"); m != std::string_view::npos; m = image.find("NES", m + 1)) {
    if (m < kMinEmulator + kEntryHeaderSize || m < from + kEntryHeaderSize) continue;
    const unsigned long long h = m - kEntryHeaderSize;
    if (image[h + kHeaderTitleChars] != '\0' || !walksCleanlyFrom(image, h)) continue;
    // Special entries carry no signature; a chain may start with some of them.
    unsigned long long start = h;
    for (bool more = true; more;) {
      more = false;
      for (const unsigned long long size : {64ULL, 3072ULL}) {
        if (start < kMinEmulator + kEntryHeaderSize + size) continue;
        const unsigned long long before = start - kEntryHeaderSize - size;
        const EntryHeader eh = decodeHeader(image.data() + before);
        if (image[before + kHeaderTitleChars] == '\0' && eh.size == size &&
            (eh.flags & 0x30000u) != 0) {
          start = before;
          more = true;
          break;
        }
      }
    }
    return start;
  }
  return image.size();
}

// The start of the first clean chain, less a splash picture in front of it.
unsigned long long firstCleanChain(std::string_view image) {
  const unsigned long long start = firstCleanHeader(image, 0);
  if (start < image.size() && start >= kMinEmulator + kSplashBytes &&
      looksLikeSplash(image.substr(start - kSplashBytes, kSplashBytes)))
    return start - kSplashBytes;
  return start;
}

}  // namespace

unsigned long long findEmulatorLength(std::string_view image) {
  // A release length is taken only when its chain holds every entry the first
  // clean chain of the image holds: with alignment zeros, a release length (or
  // one plus a splash) can land on the zeros in front of a later entry and would
  // pass over the ones before it.
  const unsigned long long scanned = firstCleanChain(image);
  const size_t most = scanned < image.size() ? headerChain(image, scanned).entries.size() : 0;
  for (const unsigned long long k : kKnownLengths) {
    if (k >= image.size()) continue;
    if (!walksCleanlyFrom(image, pastZeros(image, k)) &&
        !walksCleanlyFrom(image, pastZeros(image, k + kSplashBytes)))
      continue;
    if (headerChain(image, k).entries.size() >= most) return k;
  }
  return scanned;
}

ImageCheck checkImageFile(const std::filesystem::path& image,
                          std::optional<unsigned long long> emulatorLength,
                          std::optional<unsigned long long> firstHeader) {
  const Bytes bytes = ReadWholeFile(image, kCheckImageLimit);
  return checkImage(bytes, emulatorLength ? *emulatorLength : findEmulatorLength(bytes),
                    firstHeader);
}

}  // namespace quarvel::build
