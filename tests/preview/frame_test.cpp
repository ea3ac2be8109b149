// The PNG of a frame, read back with zlib, and the colour count.
#include "preview/frame.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/bytes.h"

namespace quarvel::preview {
namespace {

// Reads the big-endian numbers PNG uses; four bytes must remain from `at`. Each goes through
// uint8_t because char may be signed, and a byte such as 0x89 would otherwise spread ones over the
// higher bits.
uint32_t be32(const std::string& s, size_t at) {
  return (uint32_t{static_cast<uint8_t>(s[at])} << 24) |
         (uint32_t{static_cast<uint8_t>(s[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(s[at + 2])} << 8) | static_cast<uint8_t>(s[at + 3]);
}

// Red holds x and green holds y, both below 256, so no two pixels share a colour and a swapped or
// shifted pixel shows up.
Frame pattern() {
  Frame f;
  f.pixels.resize(240 * 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x)
      f.setPixel(x, y, static_cast<uint32_t>((x << 16) | (y << 8) | ((x ^ y) & 0xFF)));
  return f;
}

TEST(FramePng, HoldsThePixelsInCheckedChunks) {
  const Frame f = pattern();
  const std::string png = encodePng(f);
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::vector<std::string> types;
  std::string header, data;
  // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte checksum, so it takes 12
  // bytes more than its body.
  for (size_t at = 8; at < png.size();) {
    const uint32_t length = be32(png, at);
    // Checked before the body and checksum are read, so a wrong length ends the test instead of
    // running past the data.
    ASSERT_LE(at + 12 + length, png.size());
    const std::string type = png.substr(at + 4, 4);
    const std::string body = png.substr(at + 8, length);
    // The checksum covers the type and the body but not the length, hence the start at `at` + 4
    // and the size 4 + length.
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + at + 4), 4 + length);
    EXPECT_EQ(be32(png, at + 8 + length), crc) << type;
    types.push_back(type);
    if (type == "IHDR") header = body;
    if (type == "IDAT") data += body;
    at += 12 + length;
  }
  // The pixels may come in several data chunks, in order, between the header and the end.
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types.back(), "IEND");
  for (size_t i = 1; i + 1 < types.size(); ++i) EXPECT_EQ(types[i], "IDAT") << i;
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(be32(header, 0), 240u);
  EXPECT_EQ(be32(header, 4), 160u);
  // Eight bits per channel, colour type 2 for RGB, then zero for compression, filter method and
  // interlace. The explicit 5 keeps the zero bytes, at which a plain literal would be cut off.
  EXPECT_EQ(header.substr(8), std::string("\x08\x02\x00\x00\x00", 5));

  // Each row is one filter byte and 240 * 3 colour bytes, so 160 * 721 = 115360 in all. uncompress
  // fails if the data needs more room, and the length check after it catches less.
  std::string raw(160 * (1 + 240 * 3), '\0');
  uLongf rawLength = raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawLength,
                       reinterpret_cast<const Bytef*>(data.data()), data.size()),
            Z_OK);
  ASSERT_EQ(rawLength, raw.size());
  for (int y = 0; y < 160; ++y) {
    const size_t row = static_cast<size_t>(y) * (1 + 240 * 3);
    // Filter type 0 means the row is stored as it is, which is what allows the direct comparison
    // below.
    ASSERT_EQ(raw[row], '\0');
    std::string triples;
    // The shifts 16, 8 and 0 give red, green and blue in PNG order; the cast drops the higher
    // bits.
    for (int x = 0; x < 240; ++x)
      for (const int shift : {16, 8, 0}) triples += static_cast<char>(f.pixel(x, y) >> shift);
    ASSERT_EQ(raw.substr(row + 1, 240 * 3), triples) << "row " << y;
  }
}

TEST(FramePng, RefusesPixelsThatDoNotFitTheSize) {
  Frame f;
  // Ten pixels against a frame of 240 by 160: the encoder must throw rather than read beyond them.
  f.pixels.resize(10);
  EXPECT_THROW(encodePng(f), std::invalid_argument);
}

TEST(FrameColours, CountsEachColourOnce) {
  Frame f;
  f.pixels.assign(240 * 160, 0xFF000000);
  EXPECT_EQ(distinctColours(f), 1u);
  f.setPixel(20, 2, 0x000001);     // one pixel a little blue
  f.setPixel(180, 3, 0x000001);    // another of the same
  f.setPixel(239, 159, 0xFF0000);  // the last pixel red
  // The background, the blue that occurs twice and the red make three. Red sits in the very last
  // pixel, so a count that stops one short would give two.
  EXPECT_EQ(distinctColours(f), 3u);
  // x and y in red and green are all different.
  EXPECT_EQ(distinctColours(pattern()), 240u * 160u);
}

}  // namespace
}  // namespace quarvel::preview
