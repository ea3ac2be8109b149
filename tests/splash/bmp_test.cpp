// The 24-bit bitmap writer, field by field.
#include "splash/bmp.h"

#include <gtest/gtest.h>

#include "core/bytes.h"

namespace quarvel::splash {
namespace {

TEST(Bmp, TinyPictureHasBothHeadersAndPaddedBottomUpRows) {
  Picture p(3, 2);
  p.at(0, 0) = rgb(1, 2, 3);
  p.at(1, 0) = rgb(4, 5, 6);
  p.at(2, 0) = rgb(7, 8, 9);
  p.at(0, 1) = rgb(10, 11, 12);
  p.at(1, 1) = rgb(13, 14, 15);
  p.at(2, 1) = rgb(16, 17, 18);
  const Bytes b = writeBmp24(p);
  ASSERT_EQ(b.size(), 54u + 2 * 12);
  const char* d = b.data();
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(getLE32(d + 2), 78u);     // file size
  EXPECT_EQ(getLE32(d + 6), 0u);      // reserved
  EXPECT_EQ(getLE32(d + 10), 54u);    // pixel offset
  EXPECT_EQ(getLE32(d + 14), 40u);    // information header size
  EXPECT_EQ(getLE32(d + 18), 3u);     // width
  EXPECT_EQ(getLE32(d + 22), 2u);     // height, positive: bottom-up
  EXPECT_EQ(getLE16(d + 26), 1u);     // planes
  EXPECT_EQ(getLE16(d + 28), 24u);    // bits per pixel
  EXPECT_EQ(getLE32(d + 30), 0u);     // uncompressed
  EXPECT_EQ(getLE32(d + 34), 24u);    // pixel bytes
  EXPECT_EQ(getLE32(d + 38), 2835u);  // 72 dpi across
  EXPECT_EQ(getLE32(d + 42), 2835u);  // and down
  EXPECT_EQ(getLE32(d + 46), 0u);     // no palette
  EXPECT_EQ(getLE32(d + 50), 0u);
  // The bottom row first, blue-green-red, each row padded from 9 to 12 bytes.
  EXPECT_EQ(b.substr(54, 12), std::string("\x0C\x0B\x0A\x0F\x0E\x0D\x12\x11\x10\0\0\0", 12));
  EXPECT_EQ(b.substr(66, 12), std::string("\x03\x02\x01\x06\x05\x04\x09\x08\x07\0\0\0", 12));
}

TEST(Bmp, SplashSizedPictureIs115254BytesWithUnpaddedRows) {
  Picture p(240, 160, rgb(248, 0, 8));
  p.at(0, 159) = rgb(1, 2, 3);  // bottom-left: the first pixel stored
  const Bytes b = writeBmp24(p);
  ASSERT_EQ(b.size(), 115254u);
  EXPECT_EQ(getLE32(b.data() + 2), 115254u);
  EXPECT_EQ(getLE32(b.data() + 34), 115200u);
  EXPECT_EQ(b.substr(54, 6), std::string("\x03\x02\x01\x08\x00\xF8", 6));
  EXPECT_EQ(b.substr(b.size() - 3), std::string("\x08\x00\xF8", 3));
}

}  // namespace
}  // namespace quarvel::splash
