/*
 * Gives a test its own folders and environment variables, and builds small ROM, image entry, PNG
 * and GIF files as byte strings in memory. TempHome makes the folders and points the environment
 * at them, and its sessions use the same paths. The builders touch no disk; writeFile puts bytes
 * there. Both PNG builders assemble their result through pngChunk, which adds the length and
 * checksum around each chunk, while the GIF is put together directly.
 */
#include "support/fixtures.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "compilation/image.h"
#include "core/crc32.h"

namespace quarvel::test {
namespace fs = std::filesystem;

TempHome::TempHome() {
  // mkdtemp replaces the six X characters in place, so it needs a writable string, and root_ is
  // taken only afterwards.
  std::string tmpl = (fs::temp_directory_path() / "quarvel-test-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  fs::create_directories(programDir());
  fs::create_directories(configDir());
  ::setenv("QUARVEL_HOME", programDir().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
}

TempHome::~TempHome() {
  // The error_code overload reports a failed removal without throwing; an exception leaving a
  // destructor would end the program.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

Session TempHome::session(std::vector<std::pair<std::string, std::string>> options,
                          int buffSize) const {
  Session s(paths(), buffSize);
  s.crcTable = BuildCrcTable(kCrcPolynomial);
  s.BadNameChars = kBadNameChars;
  for (const auto& [k, v] : options)
    if (!s.options.set(k, v)) throw std::invalid_argument("unknown option " + k);
  return s;
}

Bytes nesRom(int mapper, bool sram, size_t dataSize, uint32_t seed) {
  Bytes b(16, '\0');
  b[0] = 'N';
  b[1] = 'E';
  b[2] = 'S';
  b[3] = 0x1A;
  // Program size in units of 16384 bytes, rounded down: 32768 gives 2.
  b[4] = static_cast<char>(dataSize / 16384);
  // The mapper number is split over two bytes, its low four bits here and its high four in the
  // next: mapper 66 (0x42) with SRAM gives 0x22 here and 0x40 there.
  b[6] = static_cast<char>(((mapper & 0x0F) << 4) | (sram ? 0x02 : 0));
  b[7] = static_cast<char>(mapper & 0xF0);
  b.reserve(16 + dataSize);
  uint32_t x = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < dataSize; ++i) {
    x = x * 1103515245u + 12345u;
    // The top byte is used because the low bits of such a generator repeat after short cycles.
    b.push_back(static_cast<char>(x >> 24));
  }
  return b;
}

Bytes imageEntry(std::string_view title, std::string_view data, uint32_t flags) {
  compilation::EntryHeader h;
  h.title = std::string(title);
  h.size = static_cast<uint32_t>(data.size());
  h.flags = flags;
  return compilation::encodeHeader(h) + std::string(data);
}

void writeFile(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + p.string());
}

namespace {
void putBE32(Bytes& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>((v >> shift) & 0xFF));
}
void pngChunk(Bytes& png, std::string_view type, std::string_view data) {
  putBE32(png, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so those two are joined first.
  const Bytes typed = std::string(type) + std::string(data);
  png += typed;
  putBE32(png, crc32Of(CrcTable(), typed.data(), typed.size()));
}
}  // namespace

Bytes pngHeaderOnly(uint32_t width, uint32_t height) {
  Bytes png("\x89PNG\r\n\x1A\n", 8);
  Bytes ihdr;
  putBE32(ihdr, width);
  putBE32(ihdr, height);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, no interlace
  pngChunk(png, "IHDR", ihdr);
  // A zlib stream of one stored byte (the first row's filter type) and its Adler-32.
  pngChunk(png, "IDAT", std::string("\x78\x01\x01\x01\x00\xFE\xFF\x00\x00\x01\x00\x01", 12));
  pngChunk(png, "IEND", {});
  return png;
}

Bytes gifHeaderOnly(uint16_t width, uint16_t height) {
  // GIF stores numbers low byte first, unlike PNG: 320 (0x0140) becomes 40 01.
  auto le16 = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  Bytes gif = "GIF89a" + le16(width) + le16(height) + std::string("\x80\0\0", 3);
  gif += std::string("\0\0\0\xFF\xFF\xFF", 6);  // two colours
  gif += "," + le16(0) + le16(0) + le16(width) + le16(height) + std::string(1, '\0');
  gif += std::string("\x02\x02\x4C\x01\x00;", 6);  // one code of data, then the end
  return gif;
}

Bytes pngOfOneColour(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  Bytes row(1, '\0');  // filter type: none
  for (uint32_t x = 0; x < width; ++x) row += {char(r), char(g), char(b)};
  z_stream z{};
  deflateInit(&z, 1);
  Bytes idat;
  std::vector<unsigned char> out(1 << 16);
  // A full output buffer means deflate may hold more, so the loop runs until a call leaves room.
  // By then the row's input is used up too, and the caller may point next_in at the row again.
  auto pump = [&](int flush) {
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  for (uint32_t y = 0; y < height; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = uInt(row.size());
    pump(Z_NO_FLUSH);
  }
  pump(Z_FINISH);
  deflateEnd(&z);
  Bytes png("\x89PNG\r\n\x1A\n", 8);
  Bytes ihdr;
  putBE32(ihdr, width);
  putBE32(ihdr, height);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  pngChunk(png, "IHDR", ihdr);
  pngChunk(png, "IDAT", idat);
  pngChunk(png, "IEND", {});
  return png;
}

std::filesystem::path realPocketNes() {
  return std::filesystem::path(QUARVEL_SOURCE_DIR) / ".." / "shared" / "emulators" /
         "pocketnes-9.99.gba";
}

}  // namespace quarvel::test
