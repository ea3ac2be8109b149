#include "compilation/reader.h"

#include <algorithm>

#include "compilation/emulator.h"
#include "compilation/image.h"
#include "core/bytes.h"

namespace quarvel::compilation {
namespace {

constexpr std::string_view kSignature{"NES\x1A", 4};

// The image as the emulator sees it: words read by position.
struct Words {
  const ReadAt& read;
  unsigned long long size;

  bool signatureAt(unsigned long long at) const { return compilation::signatureAt(read, size, at); }
  uint32_t word(unsigned long long at) const {
    char w[4];
    read(at, sizeof w, w);
    return getLE32(w);
  }
};

// The header an entry's signature belongs to, as a searching release finds it
// from start position s: the first of 64 words holding the signature. Word
// reads are aligned, so a start off the word grid never matches.
std::optional<unsigned long long> search(const Words& image, unsigned long long s) {
  if (s % 4 != 0 || s >= image.size) return std::nullopt;
  for (unsigned long long k = 0; k < kSearchWords; ++k) {
    const unsigned long long w = s + 4 * k;
    if (w + 4 > image.size) break;
    if (w >= kEntryHeaderSize && image.signatureAt(w)) return w - kEntryHeaderSize;
  }
  return std::nullopt;
}

// A back-to-back release takes the header at s only when it stands on the word
// grid and its data begins with the signature.
std::optional<unsigned long long> atPlace(const Words& image, unsigned long long s) {
  if (s % 4 != 0 || !image.signatureAt(s + kEntryHeaderSize)) return std::nullopt;
  return s;
}

}  // namespace

std::string Reader::label() const {
  if (!backToBack()) return "searching (" + (dated.empty() ? version : dated) + ")";
  return "back to back (" + (version == "0" ? std::string("unknown release") : version) + ")";
}

std::string Reader::releaseName() const {
  if (!backToBack()) return "PocketNES " + (dated.empty() ? version : dated);
  return "PocketNES " + (version == "0" ? std::string("9.99") : version);
}

Reader readerOf(std::string_view emulator) {
  Reader r;
  r.version = versionOfEmulator(emulator);
  // The length table decides for its lengths, whatever text the image holds.
  const auto table = tableLengths();
  const bool tableRelease = std::find(table.begin(), table.end(), emulator.size()) != table.end();
  r.dated = tableRelease ? std::string() : savestateText(emulator);
  r.family = r.dated.empty() ? ReaderFamily::BackToBack : ReaderFamily::Searching;
  // A searching build that calls itself 9.99 is no image of that release.
  if (r.backToBack()) r.releaseLength = releaseLength(r.version);
  return r;
}

bool signatureAt(const ReadAt& read, unsigned long long size, unsigned long long at) {
  if (at + kSignature.size() > size) return false;
  char w[4];
  read(at, sizeof w, w);
  return std::string_view(w, sizeof w) == kSignature;
}

MenuRead readMenu(std::string_view image, unsigned long long start, ReaderFamily family) {
  return readMenu(memoryReader(image), image.size(), start, family);
}

MenuRead readMenu(const ReadAt& read, unsigned long long size, unsigned long long start,
                  ReaderFamily family) {
  const Words image{read, size};
  auto next = [&](unsigned long long s) {
    return family == ReaderFamily::Searching ? search(image, s) : atPlace(image, s);
  };
  MenuRead m;
  unsigned long long pos = start;
  auto found = next(pos);
  // No entry where the compilation starts: what is there is taken for a picture,
  // however little of the image is left for it.
  if (!found) {
    m.splash = true;
    pos = start + kSplashBytes;
    found = next(pos);
  }
  while (found) {
    const unsigned long long h = *found;
    if (h + kEntryHeaderSize > size) break;
    // A size that leads back to an entry already read would loop for ever.
    if (!m.listed.empty() && h <= m.listed.back()) break;
    m.listed.push_back(h);
    pos = h + kEntryHeaderSize + image.word(h + 32);
    found = next(pos);
  }
  m.endedAt = pos;
  return m;
}

}  // namespace quarvel::compilation
