#include "compilation/check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "compilation/emulator.h"
#include "core/files.h"

namespace quarvel::compilation {
namespace {

constexpr std::string_view kZeroWord{"\0\0\0\0", 4};
// Below this no emulator image ends: the GBA cartridge header alone is 192 bytes.
constexpr unsigned long long kMinEmulator = 192;
constexpr unsigned long long kNowhere = ~0ull;

// The bytes of an image as the check looks at them: in memory, or read from its
// file by position. The search for the emulator's end walks the chain of headers
// from every place worth trying, and the walks meet on the same headers; so a walk
// is made once (as long as the walks remembered stay small), and read from a file,
// the bytes around each header read are kept for the words the emulator looks at
// next, and a search reads the file in stretches. A check of an image built the
// usual way reads its front and its headers, not its ROM data. An image of more
// headers than are kept is read whole: its walks would read them again and again.
class ImageBytes {
 public:
  explicit ImageBytes(std::string_view memory) : memory_(memory), size_(memory.size()) {}
  ImageBytes(ReadAt file, unsigned long long size) : file_(std::move(file)), size_(size) {}
  ImageBytes(const ImageBytes&) = delete;
  ImageBytes& operator=(const ImageBytes&) = delete;

  unsigned long long size() const { return size_; }

  // The n bytes at `at`, which lie inside the image.
  void read(unsigned long long at, size_t n, char* out) const {
    if (!file_) {
      std::memcpy(out, memory_.data() + at, n);
    } else if (at >= windowAt_ && at + n <= windowAt_ + window_.size()) {
      std::memcpy(out, window_.data() + (at - windowAt_), n);
    } else if (n > kKept) {
      file_(at, n, out);
    } else {
      const Kept* k = kept(at, n);
      if (k) {
        std::memcpy(out, k->bytes.data() + (at - k->at), n);
      } else {
        std::memcpy(out, memory_.data() + at, n);  // read whole just now
      }
    }
  }
  ReadAt reader() const {
    return [this](unsigned long long at, size_t n, char* out) { read(at, n, out); };
  }
  char operator[](unsigned long long i) const {
    char c;
    read(i, 1, &c);
    return c;
  }
  // Whether the bytes at `at` are `s`; not when fewer are left.
  bool holds(unsigned long long at, std::string_view s) const {
    if (at > size_ || size_ - at < s.size()) return false;
    char buf[kEntryHeaderSize];
    read(at, s.size(), buf);
    return std::string_view(buf, s.size()) == s;
  }
  // Whether the 48 bytes at `at` are all zero; not when fewer are left.
  bool zeroHeader(unsigned long long at) const {
    if (at > size_ || size_ - at < kEntryHeaderSize) return false;
    char buf[kEntryHeaderSize];
    read(at, sizeof buf, buf);
    return std::all_of(buf, buf + sizeof buf, [](char c) { return c == '\0'; });
  }
  // Where `s` first stands at or after `from`; kNowhere when it does not.
  unsigned long long find(std::string_view s, unsigned long long from) const {
    if (!file_) {
      const size_t at = memory_.find(s, static_cast<size_t>(std::min(from, size_ + 1)));
      return at == std::string_view::npos ? kNowhere : at;
    }
    while (from <= size_ && size_ - from >= s.size()) {
      const std::string_view w = stretchFrom(from, s.size());
      const size_t at = w.find(s);
      if (at != std::string_view::npos) return from + at;
      if (from + w.size() == size_) break;
      from += w.size() - s.size() + 1;
    }
    return kNowhere;
  }
  // The n bytes at `at` (fewer at the end), as long as this lives.
  std::string_view span(unsigned long long at, unsigned long long n) const {
    at = std::min(at, size_);
    n = std::min(n, size_ - at);
    if (!file_) return memory_.substr(static_cast<size_t>(at), static_cast<size_t>(n));
    for (const auto& [from, bytes] : spans_)
      if (from <= at && at + n <= from + bytes.size())
        return std::string_view(bytes).substr(static_cast<size_t>(at - from),
                                              static_cast<size_t>(n));
    std::string bytes(static_cast<size_t>(n), '\0');
    read(at, bytes.size(), bytes.data());
    spans_.emplace_back(at, std::move(bytes));
    return spans_.back().second;
  }

  using Walk = std::shared_ptr<const ImageWalk>;
  // The walk of headers from `at`.
  Walk walk(unsigned long long at) const {
    const auto known = walks_.find(at);
    if (known != walks_.end()) return known->second;
    auto w = std::make_shared<const ImageWalk>(walkImage(reader(), size_, at));
    if (remembered_ + w->entries.size() <= kMostRemembered) {
      remembered_ += w->entries.size();
      walks_.emplace(at, w);
    }
    return w;
  }
  // The chain of headers from `at`. Zero bytes are padding or the black of a splash
  // picture, never a header (whose title is text and whose size is never 0): a chain
  // that starts on 48 of them is none, however cleanly its sizes of 0 walk on.
  Walk chain(unsigned long long at) const {
    if (!zeroHeader(at)) return walk(at);
    auto none = std::make_shared<ImageWalk>();
    none->stoppedAt = at;
    none->stop = ImageWalk::Stop::NotAHeader;
    return none;
  }

 private:
  // A header, and the size field and signature after it that the emulator reads.
  static constexpr size_t kKept = 64;
  static constexpr size_t kMostKept = 4096;           // far more headers than an image holds
  static constexpr size_t kMostRemembered = 1 << 14;  // entries of the walks remembered
  static constexpr size_t kStretch = 64 * 1024;
  struct Kept {
    unsigned long long at = 0;
    std::array<char, kKept> bytes;
  };

  // Bytes kept that hold the n at `at`, read now when none do. All are kKept long but
  // at the end of the file, so the one that starts last at or before `at` reaches
  // furthest. Nothing when the image has just been read whole instead.
  const Kept* kept(unsigned long long at, size_t n) const {
    auto next = kept_.upper_bound(at);
    if (next != kept_.begin()) {
      const Kept& k = std::prev(next)->second;
      if (at + n <= k.at + std::min<unsigned long long>(kKept, size_ - k.at)) return &k;
    }
    if (kept_.size() >= kMostKept) {
      readWhole();
      return nullptr;
    }
    Kept k;
    k.at = at;
    file_(at, static_cast<size_t>(std::min<unsigned long long>(kKept, size_ - at)), k.bytes.data());
    return &kept_.emplace(at, k).first->second;
  }
  void readWhole() const {
    whole_.assign(static_cast<size_t>(size_), '\0');
    file_(0, whole_.size(), whole_.data());
    memory_ = whole_;
    file_ = nullptr;
    kept_.clear();
    window_.clear();
    window_.shrink_to_fit();
  }
  // The file's bytes from `from` on, at least `least` of them unless the file ends first.
  std::string_view stretchFrom(unsigned long long from, size_t least) const {
    const unsigned long long end = windowAt_ + window_.size();
    if (from < windowAt_ || from > end || (end - from < least && end < size_)) {
      window_.assign(static_cast<size_t>(std::min<unsigned long long>(kStretch, size_ - from)),
                     '\0');
      file_(from, window_.size(), window_.data());
      windowAt_ = from;
    }
    return std::string_view(window_).substr(static_cast<size_t>(from - windowAt_));
  }

  mutable std::string_view memory_;
  mutable ReadAt file_;  // none when the bytes are in memory
  unsigned long long size_ = 0;
  mutable std::string whole_;  // the file, once it is read whole
  mutable std::map<unsigned long long, Kept> kept_;
  mutable std::string window_;  // the stretch last searched, from windowAt_
  mutable unsigned long long windowAt_ = 0;
  mutable std::deque<std::pair<unsigned long long, std::string>> spans_;
  mutable std::map<unsigned long long, Walk> walks_;
  mutable size_t remembered_ = 0;
};

// Zero words in front of the first header (alignment padding, which no size field
// counts) are passed over; a header never starts with one, its title is text.
unsigned long long pastZeros(const ImageBytes& image, unsigned long long at) {
  const unsigned long long from = at;
  while (at + 4 <= image.size() && at - from < kHeaderReach && image.holds(at, kZeroWord)) at += 4;
  return at + 4 <= image.size() && at - from <= kHeaderReach ? at : from;
}

bool walksCleanlyFrom(const ImageBytes& image, unsigned long long at) {
  const ImageBytes::Walk w = image.chain(at);
  return w->clean() && !w->entries.empty();
}

// The chain of headers a builder wrote after an emulator part ending at `e`: from
// there, or past alignment zeros, or behind a splash picture.
ImageBytes::Walk headerChain(const ImageBytes& image, unsigned long long e) {
  ImageBytes::Walk plain = image.chain(pastZeros(image, e));
  if (plain->clean() && !plain->entries.empty()) return plain;
  const unsigned long long zeros = pastZeros(image, e);
  for (const unsigned long long at : {zeros + kSplashBytes, pastZeros(image, e + kSplashBytes)}) {
    if (at > image.size()) continue;
    ImageBytes::Walk behind = image.chain(at);
    if (behind->clean() && !behind->entries.empty()) return behind;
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
unsigned long long withSpecialsInFront(const ImageBytes& image, unsigned long long h) {
  for (bool more = true; more;) {
    more = false;
    for (const unsigned long long size : {64ULL, 3072ULL}) {
      if (h < kMinEmulator + kEntryHeaderSize + size) continue;
      const unsigned long long before = h - kEntryHeaderSize - size;
      char raw[kEntryHeaderSize];
      image.read(before, sizeof raw, raw);
      const EntryHeader eh = decodeHeader(raw);
      if (raw[kHeaderTitleChars] == '\0' && eh.size == size && (eh.flags & 0x30000u) != 0) {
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
unsigned long long nextHeader(const ImageBytes& image, unsigned long long from, bool clean) {
  // "NES" alone: a ROM with a wrong fourth byte is a header all the same.
  for (unsigned long long m = image.find("NES", from + kEntryHeaderSize); m != kNowhere;
       m = image.find("NES", m + 1)) {
    if (m < kMinEmulator + kEntryHeaderSize) continue;
    const unsigned long long h = m - kEntryHeaderSize;
    if (image[h + kHeaderTitleChars] != '\0') continue;
    if (clean ? !walksCleanlyFrom(image, h) : image.walk(h)->entries.empty()) continue;
    const unsigned long long first = withSpecialsInFront(image, h);
    return first >= from ? first : h;
  }
  return image.size();
}

unsigned long long firstCleanHeader(const ImageBytes& image, unsigned long long from) {
  return nextHeader(image, from, /*clean=*/true);
}

// The start of the first clean chain, less a splash picture in front of it.
unsigned long long firstCleanChain(const ImageBytes& image, unsigned long long firstHeader) {
  if (firstHeader < image.size() && firstHeader >= kMinEmulator + kSplashBytes &&
      looksLikeSplash(image.span(firstHeader - kSplashBytes, kSplashBytes)))
    return firstHeader - kSplashBytes;
  return firstHeader;
}

// Whether a builder's chain of headers starts right after an emulator part of `k`
// bytes: at k, behind a splash, or past zeros that begin at k. A length inside a
// run of zeros is no end of an emulator: the zeros began before it.
bool chainStartsAt(const ImageBytes& image, unsigned long long k) {
  const bool insideZeros = k >= 4 && image.holds(k - 4, kZeroWord);
  const unsigned long long zeros = insideZeros ? k : pastZeros(image, k);
  for (const unsigned long long at : {k, zeros, k + kSplashBytes, zeros + kSplashBytes})
    if (at < image.size() && walksCleanlyFrom(image, at)) return true;
  return false;
}

// Whether a walk starts on an entry a builder wrote: ROM data, or a special entry.
bool startsOnAnEntry(const ImageBytes& image, const ImageWalk& w) {
  if (w.entries.empty()) return false;
  const ImageEntry& e = w.entries.front();
  const bool special =
      (e.header.flags & 0x30000u) != 0 && (e.header.size == 64 || e.header.size == 3072);
  return special || image.holds(e.dataOffset, "NES");
}

// Every header of the file, as the builder laid them out: the chain from where
// the builder put the first one, and past every place where it breaks (bytes no
// size field counts, a size that lies) the chains that follow.
ImageWalk allHeaders(const ImageBytes& image, const EmulatorPart& part) {
  ImageWalk chain;
  if (part.firstHeader) {
    chain = *image.walk(*part.firstHeader);
  } else {
    std::vector<unsigned long long> origins{part.start};
    if (part.fileLength && *part.fileLength > part.start)
      origins.insert(origins.begin(), *part.fileLength);
    for (const unsigned long long o : origins) {
      if (o > image.size()) continue;
      const ImageBytes::Walk w = headerChain(image, o);
      if (!startsOnAnEntry(image, *w)) continue;
      if (w->entries.size() > chain.entries.size() || w->clean()) {
        chain = *w;
        if (chain.clean()) break;
      }
    }
    if (chain.entries.empty()) {
      // No chain starts where the builder would have put it (behind a splash of the
      // wrong size, or uncounted bytes, say): the headers further on are still named.
      unsigned long long later = firstCleanHeader(image, part.start);
      if (later >= image.size()) later = nextHeader(image, part.start, /*clean=*/false);
      if (later < image.size()) chain = *image.chain(later);
    }
  }
  while (!chain.clean() && !chain.entries.empty()) {
    const unsigned long long later = nextHeader(image, chain.stoppedAt + 1, /*clean=*/false);
    if (later >= image.size()) break;
    const ImageBytes::Walk more = image.walk(later);
    if (more->entries.empty()) break;
    for (const ImageEntry& e : more->entries) chain.entries.push_back(e);
    chain.stop = more->stop;
    chain.stoppedAt = more->stoppedAt;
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

namespace {

EmulatorPart emulatorPartIn(const ImageBytes& image) {
  const unsigned long long firstHeader = firstCleanHeader(image, 0);
  const unsigned long long scanned = firstCleanChain(image, firstHeader);
  EmulatorPart p;
  // The emulator lies in front of every entry, and its texts with it.
  const std::string_view front = image.span(0, firstHeader);
  if (!versionText(front).empty()) {
    p.reader = readerOf(front);
    p.start = p.reader.releaseLength && *p.reader.releaseLength <= image.size()
                  ? *p.reader.releaseLength
                  : scanned;
    p.reader = readerOf(image.span(0, p.start));
    return p;
  }
  // A release length is taken only when its chain holds every entry the first
  // clean chain of the image holds: with alignment zeros, a release length (or
  // one plus a splash) can land in front of a later entry and pass over the ones before it.
  const size_t most = scanned < image.size() ? headerChain(image, scanned)->entries.size() : 0;
  p.start = scanned;
  for (const unsigned long long k : tableLengths()) {
    if (k >= image.size() || !chainStartsAt(image, k)) continue;
    if (headerChain(image, k)->entries.size() < most) continue;
    p.start = k;
    break;
  }
  p.reader = readerOf(image.span(0, p.start));
  return p;
}

// Marks each header of `chain` with what the reader of `part` makes of it,
// reading the image by position: only the headers and the words it looks at.
ImageCheck classify(const ImageBytes& image, const EmulatorPart& part, const ImageWalk& chain) {
  const ReadAt read = image.reader();
  const unsigned long long size = image.size();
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

EmulatorPart findEmulatorPart(std::string_view image) { return emulatorPartIn(ImageBytes(image)); }

ImageCheck checkImage(std::string_view image, const EmulatorPart& part) {
  const ImageBytes bytes(image);
  return classify(bytes, part, allHeaders(bytes, part));
}

ImageCheck checkImage(std::string_view image) {
  const ImageBytes bytes(image);
  const EmulatorPart part = emulatorPartIn(bytes);
  return classify(bytes, part, allHeaders(bytes, part));
}

ImageCheck checkImageFile(const std::filesystem::path& image,
                          const std::optional<EmulatorPart>& part) {
  // By position: the front of the file, where the emulator's end is found, and
  // the headers with the words the emulator looks at, not the ROM data between them.
  const ImageFile file(image, kCheckImageLimit.bytes, kCheckImageLimit.what);
  const ImageBytes bytes(file.reader(), file.size());
  const EmulatorPart found = part ? *part : emulatorPartIn(bytes);
  return classify(bytes, found, allHeaders(bytes, found));
}

}  // namespace quarvel::compilation
