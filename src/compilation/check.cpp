#include "compilation/check.h"

#include <algorithm>
#include <set>

#include "compilation/emulator.h"
#include "core/files.h"
#include "core/mapped_file.h"

namespace quarvel::compilation {
namespace {

constexpr std::string_view kZeroWord{"\0\0\0\0", 4};
// Below this no emulator image ends: the GBA cartridge header alone is 192 bytes.
constexpr unsigned long long kMinEmulator = 192;

// Zero words in front of the first header (alignment padding, which no size field
// counts) are passed over; a header never starts with one, its title is text.
unsigned long long pastZeros(std::string_view image, unsigned long long at) {
  const unsigned long long from = at;
  while (at + 4 <= image.size() && at - from < kHeaderReach && image.substr(at, 4) == kZeroWord)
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

// The chain of headers a builder wrote after an emulator part ending at `e`: from
// there, or past alignment zeros, or behind a splash picture.
ImageWalk headerChain(std::string_view image, unsigned long long e) {
  const ImageWalk plain = chainFrom(image, pastZeros(image, e));
  if (plain.clean() && !plain.entries.empty()) return plain;
  const unsigned long long zeros = pastZeros(image, e);
  for (const unsigned long long at : {zeros + kSplashBytes, pastZeros(image, e + kSplashBytes)}) {
    if (at > image.size()) continue;
    ImageWalk behind = chainFrom(image, at);
    if (behind.clean() && !behind.entries.empty()) return behind;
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

// The header at `h` with the special entries that stand in front of it: they carry
// no signature, but a chain may start with some of them.
unsigned long long withSpecialsInFront(std::string_view image, unsigned long long h) {
  for (bool more = true; more;) {
    more = false;
    for (const unsigned long long size : {64ULL, 3072ULL}) {
      if (h < kMinEmulator + kEntryHeaderSize + size) continue;
      const unsigned long long before = h - kEntryHeaderSize - size;
      const EntryHeader eh = decodeHeader(image.data() + before);
      if (image[before + kHeaderTitleChars] == '\0' && eh.size == size &&
          (eh.flags & 0x30000u) != 0) {
        h = before;
        more = true;
        break;
      }
    }
  }
  return h;
}

// The first header at or after `from` that stands in front of ROM data (its
// title closed by a 0, "NES" 48 bytes on), special entries in front of it
// included; with `clean`, only one whose chain ends the image cleanly. Any
// alignment, so that an image with a misplaced entry is still read. The image's
// size when there is none.
unsigned long long nextHeader(std::string_view image, unsigned long long from, bool clean) {
  // "NES" alone: a ROM with a wrong fourth byte is a header all the same.
  for (size_t m = image.find("NES", from + kEntryHeaderSize); m != std::string_view::npos;
       m = image.find("NES", m + 1)) {
    if (m < kMinEmulator + kEntryHeaderSize) continue;
    const unsigned long long h = m - kEntryHeaderSize;
    if (image[h + kHeaderTitleChars] != '\0') continue;
    if (clean ? !walksCleanlyFrom(image, h) : walkImage(image, h).entries.empty()) continue;
    const unsigned long long first = withSpecialsInFront(image, h);
    return first >= from ? first : h;
  }
  return image.size();
}

unsigned long long firstCleanHeader(std::string_view image, unsigned long long from) {
  return nextHeader(image, from, /*clean=*/true);
}

// The start of the first clean chain, less a splash picture in front of it.
unsigned long long firstCleanChain(std::string_view image, unsigned long long firstHeader) {
  if (firstHeader < image.size() && firstHeader >= kMinEmulator + kSplashBytes &&
      looksLikeSplash(image.substr(firstHeader - kSplashBytes, kSplashBytes)))
    return firstHeader - kSplashBytes;
  return firstHeader;
}

// Whether a builder's chain of headers starts right after an emulator part of `k`
// bytes: at k, behind a splash, or past zeros that begin at k. A length inside a
// run of zeros is no end of an emulator: the zeros began before it.
bool chainStartsAt(std::string_view image, unsigned long long k) {
  const bool insideZeros = k >= 4 && image.substr(k - 4, 4) == kZeroWord;
  const unsigned long long zeros = insideZeros ? k : pastZeros(image, k);
  for (const unsigned long long at : {k, zeros, k + kSplashBytes, zeros + kSplashBytes})
    if (at < image.size() && walksCleanlyFrom(image, at)) return true;
  return false;
}

// Whether a walk starts on an entry a builder wrote: ROM data, or a special entry.
bool startsOnAnEntry(std::string_view image, const ImageWalk& w) {
  if (w.entries.empty()) return false;
  const ImageEntry& e = w.entries.front();
  const bool special =
      (e.header.flags & 0x30000u) != 0 && (e.header.size == 64 || e.header.size == 3072);
  return special || image.substr(e.dataOffset, 3) == "NES";
}

// Every header of the file, as the builder laid them out: the chain from where
// the builder put the first one, and past every place where it breaks (bytes no
// size field counts, a size that lies) the chains that follow.
ImageWalk allHeaders(std::string_view image, const EmulatorPart& part) {
  ImageWalk chain;
  if (part.firstHeader) {
    chain = walkImage(image, *part.firstHeader);
  } else {
    std::vector<unsigned long long> origins{part.start};
    if (part.fileLength && *part.fileLength > part.start)
      origins.insert(origins.begin(), *part.fileLength);
    for (const unsigned long long o : origins) {
      if (o > image.size()) continue;
      ImageWalk w = headerChain(image, o);
      if (!startsOnAnEntry(image, w)) continue;
      if (w.entries.size() > chain.entries.size() || w.clean()) {
        chain = std::move(w);
        if (chain.clean()) break;
      }
    }
    if (chain.entries.empty()) {
      // No chain starts where the builder would have put it (behind a splash of the
      // wrong size, or uncounted bytes, say): the headers further on are still named.
      unsigned long long later = firstCleanHeader(image, part.start);
      if (later >= image.size()) later = nextHeader(image, part.start, /*clean=*/false);
      if (later < image.size()) chain = chainFrom(image, later);
    }
  }
  while (!chain.clean() && !chain.entries.empty()) {
    const unsigned long long later = nextHeader(image, chain.stoppedAt + 1, /*clean=*/false);
    if (later >= image.size()) break;
    ImageWalk more = walkImage(image, later);
    if (more.entries.empty()) break;
    for (ImageEntry& e : more.entries) chain.entries.push_back(std::move(e));
    chain.stop = more.stop;
    chain.stoppedAt = more.stoppedAt;
  }
  return chain;
}

// Whether the n bytes from `at` all hold `c`.
bool allBytes(const ReadAt& read, unsigned long long at, unsigned long long n, char c) {
  char buf[4096];
  while (n > 0) {
    const size_t k = static_cast<size_t>(std::min<unsigned long long>(n, sizeof buf));
    read(at, k, buf);
    if (std::any_of(buf, buf + k, [c](char b) { return b != c; })) return false;
    at += k;
    n -= k;
  }
  return true;
}

std::string reasonText(Hidden h, const Reader& r) {
  switch (h) {
    case Hidden::BadSignature:
      return "bad signature";
    case Hidden::OffGrid:
      return "off the word grid";
    case Hidden::OutOfReach:
      return "out of the 256-byte reach";
    case Hidden::Uncounted:
      return "uncounted bytes before it (" + r.releaseName() + " reads entries back to back)";
    case Hidden::AfterSpecial:
      return "after a special entry";
    case Hidden::EmulatorLonger:
      return "emulator file longer than the release";
    case Hidden::AfterMenuEnd:
      return "after the end of the menu";
    case Hidden::None:
      break;
  }
  return {};
}

}  // namespace

std::string CheckedEntry::status() const { return listed() ? "listed" : "hidden: " + reason; }

bool ImageCheck::allListed() const {
  return std::all_of(entries.begin(), entries.end(),
                     [](const CheckedEntry& e) { return e.listed(); });
}

size_t ImageCheck::listedCount() const {
  return static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
                                           [](const CheckedEntry& e) { return e.listed(); }));
}

std::string ImageCheck::summary() const {
  const size_t n = listedCount();
  const std::string shown = splash ? " after the splash picture" : "";
  std::string s;
  if (n == 0) {
    s = splash ? "no menu: the " + std::to_string(kSplashBytes) + " bytes at " +
                     std::to_string(emulatorLength) +
                     " are shown as a splash picture, and no entry follows them"
               : "no menu: no entry stands at " + std::to_string(emulatorLength);
  } else if (n == 1) {
    const auto one = std::find_if(entries.begin(), entries.end(),
                                  [](const CheckedEntry& e) { return e.listed(); });
    s = "no menu: '" + one->header.titleText() + "' starts at once" + shown;
  } else {
    s = "a menu of " + std::to_string(n) + " entries" + shown;
  }
  if (n < entries.size())
    s += "; " + std::to_string(entries.size() - n) + " of the image's " +
         std::to_string(entries.size()) + " entries are not in it";
  return s;
}

std::optional<StartPlan> startPlan(const ImageCheck& c, size_t entry) {
  const size_t listed = c.listedCount();
  if (entry < 1 || entry > listed) return std::nullopt;
  StartPlan p;
  if (listed == 1) return p;
  p.menuFrame = c.splash ? kMenuFramesAfterSplash : kMenuFrames;
  p.downs = static_cast<int>(entry - 1);
  p.pressA = true;
  return p;
}

EmulatorPart emulatorPartOf(std::string_view emulatorFile) {
  EmulatorPart p;
  p.reader = readerOf(emulatorFile);
  p.fileLength = emulatorFile.size();
  p.start = p.reader.releaseLength && *p.reader.releaseLength < emulatorFile.size()
                ? *p.reader.releaseLength
                : emulatorFile.size();
  return p;
}

EmulatorPart findEmulatorPart(std::string_view image) {
  const unsigned long long firstHeader = firstCleanHeader(image, 0);
  const unsigned long long scanned = firstCleanChain(image, firstHeader);
  EmulatorPart p;
  // The emulator lies in front of every entry, and its texts with it.
  const std::string_view front = image.substr(0, static_cast<size_t>(firstHeader));
  if (!versionText(front).empty()) {
    p.reader = readerOf(front);
    p.start = p.reader.releaseLength && *p.reader.releaseLength <= image.size()
                  ? *p.reader.releaseLength
                  : scanned;
    p.reader = readerOf(image.substr(0, static_cast<size_t>(p.start)));
    return p;
  }
  // A release length is taken only when its chain holds every entry the first
  // clean chain of the image holds: with alignment zeros, a release length (or
  // one plus a splash) can land in front of a later entry and pass over the ones before it.
  const size_t most = scanned < image.size() ? headerChain(image, scanned).entries.size() : 0;
  p.start = scanned;
  for (const unsigned long long k : tableLengths()) {
    if (k >= image.size() || !chainStartsAt(image, k)) continue;
    if (headerChain(image, k).entries.size() < most) continue;
    p.start = k;
    break;
  }
  p.reader = readerOf(image.substr(0, static_cast<size_t>(p.start)));
  return p;
}

namespace {

// Marks each header of `chain` with what the reader of `part` makes of it,
// reading the image by position: only the headers and the words it looks at.
ImageCheck classify(const ReadAt& read, unsigned long long size, const EmulatorPart& part,
                    const ImageWalk& chain) {
  ImageCheck c;
  c.reader = part.reader;
  c.version = part.reader.version;
  c.emulatorLength = std::min<unsigned long long>(part.start, size);
  if (part.fileLength && *part.fileLength > c.emulatorLength)
    c.emulatorFileLength = part.fileLength;
  const MenuRead menu = readMenu(read, size, c.emulatorLength, part.reader.family);
  c.splash = menu.splash;
  const std::set<unsigned long long> listed(menu.listed.begin(), menu.listed.end());

  // The first entry after the end of the menu is told why the menu ended; the
  // ones after it only that it had.
  bool causeTold = false;
  for (size_t i = 0; i < chain.entries.size(); ++i) {
    const ImageEntry& e = chain.entries[i];
    CheckedEntry ce;
    ce.headerOffset = e.headerOffset;
    ce.header = e.header;
    const ImageEntry* prev = i > 0 ? &chain.entries[i - 1] : nullptr;
    if (listed.count(e.headerOffset)) {
      ce.hidden = Hidden::None;
      causeTold = false;
    } else if (!signatureAt(read, size, e.dataOffset)) {
      ce.hidden = Hidden::BadSignature;
    } else if (e.headerOffset % 4 != 0) {
      ce.hidden = causeTold ? Hidden::AfterMenuEnd : Hidden::OffGrid;
      causeTold = true;
    } else if (causeTold) {
      ce.hidden = Hidden::AfterMenuEnd;
    } else {
      causeTold = true;
      // Where the reader would have had to stand for this entry.
      unsigned long long expected = c.emulatorLength;
      if (prev)
        expected = prev->dataOffset + prev->header.size;
      else if (e.headerOffset >= c.emulatorLength + kSplashBytes)
        expected += kSplashBytes;  // the builder put a splash picture first
      if (prev && !listed.count(prev->headerOffset) && (prev->header.flags & 0x30000u) != 0) {
        ce.hidden = Hidden::AfterSpecial;
      } else if (e.headerOffset > expected) {
        // Bytes in front of the first entry that follow the release directly are
        // the emulator file's own when it is known to be longer, or when they are
        // all FF, as tools pad; zeros are a builder's alignment.
        const bool longerFile =
            !prev && (c.emulatorFileLength
                          ? e.headerOffset >= *c.emulatorFileLength
                          : allBytes(read, c.emulatorLength, e.headerOffset - expected, kPadByte));
        if (longerFile)
          ce.hidden = Hidden::EmulatorLonger;
        else
          ce.hidden = part.reader.backToBack() ? Hidden::Uncounted : Hidden::OutOfReach;
      } else {
        ce.hidden = Hidden::AfterMenuEnd;
      }
    }
    ce.reason = reasonText(ce.hidden, part.reader);
    c.entries.push_back(std::move(ce));
  }
  return c;
}

}  // namespace

ImageCheck checkImage(std::string_view image, const EmulatorPart& part) {
  return classify(memoryReader(image), image.size(), part, allHeaders(image, part));
}

ImageCheck checkImage(std::string_view image) { return checkImage(image, findEmulatorPart(image)); }

ImageCheck checkImageFile(const std::filesystem::path& image,
                          const std::optional<EmulatorPart>& part) {
  // By position: the walk reads the headers and the words the emulator looks at,
  // not the ROM data between them.
  const ImageFile file(image, kCheckImageLimit.bytes, kCheckImageLimit.what);
  if (part && part->firstHeader)
    return classify(file.reader(), file.size(), *part,
                    walkImage(file.reader(), file.size(), *part->firstHeader));
  // Where the builder put the headers is found by looking through the image.
  const MappedFile mapped(image, kCheckImageLimit);
  const EmulatorPart found = part ? *part : findEmulatorPart(mapped.bytes());
  return classify(file.reader(), file.size(), found, allHeaders(mapped.bytes(), found));
}

}  // namespace quarvel::compilation
