#include "compilation/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/files.h"

namespace quarvel::compilation {
namespace fs = std::filesystem;

std::string EntryHeader::titleText() const {
  std::string_view t(title);
  const auto nul = t.find('\0');
  if (nul != std::string_view::npos) t = t.substr(0, nul);
  return std::string(trimSpaces(t));
}

Bytes headerTitle(std::string_view title) {
  const auto nul = title.find('\0');
  if (nul != std::string_view::npos) title = title.substr(0, nul);
  Bytes out(kHeaderTitleBytes, ' ');
  title.substr(0, kHeaderTitleChars).copy(out.data(), kHeaderTitleChars);
  out[kHeaderTitleChars] = '\0';
  return out;
}

Bytes encodeHeader(const EntryHeader& h) {
  Bytes out = headerTitle(h.title);
  out.reserve(kEntryHeaderSize);
  putLE32(out, h.size);
  putLE32(out, h.flags);
  putLE32(out, h.follow);
  putLE32(out, h.saveSlot);
  return out;
}

Bytes entryHeader(const RomEntry& e, uint32_t size) {
  EntryHeader h;
  h.title = std::string(e.Title.view());
  h.size = size;
  h.flags = static_cast<uint32_t>(e.Flags);
  h.follow = static_cast<uint32_t>(e.Follow);
  h.saveSlot = static_cast<uint32_t>(e.SaveSlot);
  return encodeHeader(h);
}

EntryHeader decodeHeader(const char* p) {
  EntryHeader h;
  h.title.assign(p, kHeaderTitleBytes);
  h.size = getLE32(p + 32);
  h.flags = getLE32(p + 36);
  h.follow = getLE32(p + 40);
  h.saveSlot = getLE32(p + 44);
  return h;
}

unsigned long long paddingLength(unsigned long long length, unsigned long long bankSize) {
  if (bankSize == 0) return 0;
  return bankSize - length % bankSize;
}

namespace {

bool onlyPadding(const ReadAt& read, unsigned long long from, unsigned long long end) {
  // A place that is no padding mostly shows it in its first bytes (a walk asks at
  // every place it stops): a little is read first, then more and more.
  char buf[1 << 16];
  for (size_t chunk = 64; from < end; chunk = std::min(2 * chunk, sizeof buf)) {
    const size_t n = static_cast<size_t>(std::min<unsigned long long>(chunk, end - from));
    read(from, n, buf);
    if (std::any_of(buf, buf + n, [](char c) { return c != kPadByte; })) return false;
    from += n;
  }
  return true;
}

// A header of an entry without data: title byte 31 is 0, the size field is 0.
bool emptyEntryHeader(const char* raw) {
  return raw[kHeaderTitleChars] == '\0' && decodeHeader(raw).size == 0;
}

// True when the headers of size 0 from `at` on run to the end of the image with
// nothing but padding after them: zeros filling an image, not entries (a run of
// them would otherwise be millions of empty entries). Sets `runEnd` to where the run stops.
bool emptyHeadersToTheEnd(const ReadAt& read, unsigned long long at, unsigned long long length,
                          unsigned long long& runEnd) {
  char raw[kEntryHeaderSize];
  while (length - at >= kEntryHeaderSize) {
    read(at, kEntryHeaderSize, raw);
    if (!emptyEntryHeader(raw)) break;
    at += kEntryHeaderSize;
  }
  runEnd = at;
  return onlyPadding(read, at, length);
}

}  // namespace

ImageWalk walkImage(const ReadAt& read, unsigned long long length, unsigned long long at) {
  ImageWalk w;
  // Entries before this offset are a run of empty headers already known to lead somewhere.
  unsigned long long emptyRunEnd = 0;
  if (at > length) {
    w.stoppedAt = at;
    w.stop = ImageWalk::Stop::PastEnd;
    return w;
  }
  for (;;) {
    w.stoppedAt = at;
    const unsigned long long left = length - at;
    if (left == 0) {
      w.stop = ImageWalk::Stop::End;
      return w;
    }
    if (left < kEntryHeaderSize) {
      w.stop = onlyPadding(read, at, length) ? ImageWalk::Stop::Padding : ImageWalk::Stop::Short;
      return w;
    }
    char raw[kEntryHeaderSize];
    read(at, kEntryHeaderSize, raw);
    // Padding can never pass for a header: its byte 31 is 0xFF, never the title's closing 0.
    if (raw[kHeaderTitleChars] != '\0') {
      w.stop =
          onlyPadding(read, at, length) ? ImageWalk::Stop::Padding : ImageWalk::Stop::NotAHeader;
      return w;
    }
    ImageEntry e;
    e.headerOffset = at;
    e.dataOffset = at + kEntryHeaderSize;
    e.header = decodeHeader(raw);
    if (e.header.size > left - kEntryHeaderSize) {
      w.stop = ImageWalk::Stop::PastEnd;
      return w;
    }
    if (e.header.size == 0 && at >= emptyRunEnd &&
        emptyHeadersToTheEnd(read, at, length, emptyRunEnd)) {
      w.stop = ImageWalk::Stop::Padding;
      return w;
    }
    at = e.dataOffset + e.header.size;
    w.entries.push_back(std::move(e));
  }
}

ReadAt memoryReader(std::string_view bytes) {
  return [bytes](unsigned long long off, size_t n, char* out) {
    std::memcpy(out, bytes.data() + off, n);
  };
}

ImageWalk walkImage(std::string_view image, unsigned long long firstHeader) {
  return walkImage(memoryReader(image), image.size(), firstHeader);
}

ImageFile::ImageFile(const fs::path& path, unsigned long long limit, const char* what)
    : path_(path), fd_(openRegularFile(path, &size_)) {
  if (size_ > limit) throw FileTooLarge(path, ReadLimit{limit, what});
}

ReadAt ImageFile::reader() const {
  return [this](unsigned long long off, size_t n, char* out) {
    size_t got = 0;
    while (got < n) {
      const ssize_t k = ::pread(fd_.get(), out + got, n - got, static_cast<off_t>(off + got));
      if (k < 0 && errno == EINTR) continue;
      if (k < 0) throw FileError(path_, std::string("cannot read: ") + std::strerror(errno));
      if (k == 0) throw FileError(path_, "cannot read: the file is shorter than it was measured");
      got += static_cast<size_t>(k);
    }
  };
}

ImageWalk walkImageFile(const fs::path& image, unsigned long long firstHeader) {
  const ImageFile file(image, ~0ull, "an image");
  return walkImage(file.reader(), file.size(), firstHeader);
}

}  // namespace quarvel::compilation
