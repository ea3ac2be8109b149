// The layout of a PocketNES compilation image: the emulator image, an optional
// splash picture, then each ROM behind a 48-byte entry header, and optional
// 0xFF padding to a whole bank. The writer and the walker share these rules.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/files.h"
#include "core/rom_entry.h"

namespace quarvel::compilation {

constexpr size_t kEntryHeaderSize = 48;
constexpr size_t kHeaderTitleBytes = 32;
// At most this many title characters reach the image; the last title byte is 0.
constexpr size_t kHeaderTitleChars = 31;
constexpr char kPadByte = '\xFF';

struct EntryHeader {
  Bytes title;  // the 32 title bytes as they stand in the image
  uint32_t size = 0;
  uint32_t flags = 0;
  uint32_t follow = 0;
  uint32_t saveSlot = 0;

  // The title text without the padding spaces and the closing 0.
  std::string titleText() const;
};

// The 32 title bytes of a single-byte title: at most 31 characters (cut at the
// first NUL, which a never-stored title holds), spaces up to byte 30, byte 31 = 0.
Bytes headerTitle(std::string_view title);

// The 48 header bytes of an entry whose data is `size` bytes long.
Bytes encodeHeader(const EntryHeader& h);
Bytes entryHeader(const RomEntry& e, uint32_t size);

// Parses 48 header bytes (the caller has checked that 48 are there).
EntryHeader decodeHeader(const char* p);

// Number of 0xFF bytes that pad an image of `length` bytes to a multiple of
// `bankSize`: a length already on a bank boundary grows by a whole bank.
unsigned long long paddingLength(unsigned long long length, unsigned long long bankSize);

struct ImageEntry {
  unsigned long long headerOffset = 0;
  unsigned long long dataOffset = 0;  // headerOffset + 48
  EntryHeader header;
};

struct ImageWalk {
  enum class Stop {
    End,         // the last entry ends exactly at the end of the image
    Padding,     // only 0xFF bytes follow the last entry, or headers of size 0 with
                 // nothing but 0xFF bytes after them
    Short,       // fewer than 48 bytes follow that are not padding
    NotAHeader,  // 48 bytes follow whose byte 31 is not 0 (and that are not padding)
    PastEnd,     // a header's size field points beyond the end of the image
  };
  std::vector<ImageEntry> entries;
  unsigned long long stoppedAt = 0;  // offset where the walk ended
  Stop stop = Stop::End;
  // True when the walk consumed the whole image as entries and padding.
  bool clean() const { return stop == Stop::End || stop == Stop::Padding; }
};

// Reads bytes of an image by position; fills exactly n bytes (callers stay inside
// the length they were given). A file is read only where it is looked at.
using ReadAt = std::function<void(unsigned long long offset, size_t n, char* out)>;
// Reads bytes in memory (which must outlive the reader).
ReadAt memoryReader(std::string_view bytes);

// An image file opened for reading by position, so a walk over it costs what it
// looks at. Throws FileError (FileTooLarge beyond `limit`).
class ImageFile {
 public:
  ImageFile(const std::filesystem::path& path, unsigned long long limit, const char* what);
  unsigned long long size() const { return size_; }
  ReadAt reader() const;

 private:
  std::filesystem::path path_;
  unsigned long long size_ = 0;
  UniqueFd fd_;
};

// The same walk as walkImage over bytes read by position.
ImageWalk walkImage(const ReadAt& read, unsigned long long length, unsigned long long firstHeader);

// Walks the entries from the first header at `firstHeader` (emulator length
// plus splash length). A header counts only when its title's byte 31 is 0 and
// its data lies wholly inside the image; the walk stops at the first place
// that is not such a header.
ImageWalk walkImage(std::string_view image, unsigned long long firstHeader);
// The same walk over a file, reading only the headers and the tail.
// Throws FileError when the file cannot be read.
ImageWalk walkImageFile(const std::filesystem::path& image, unsigned long long firstHeader);

}  // namespace quarvel::compilation
