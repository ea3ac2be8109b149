// The RAW splash format: pixel packing, byte order, length checks and names.
#include "splash/raw.h"

#include <gtest/gtest.h>

#include "splash/picture.h"

namespace quarvel::splash {
namespace {

TEST(RawWord, KeepsTheTopFiveBitsOfEachChannelInItsOwnBits) {
  struct Case {
    uint8_t r, g, b;
    uint16_t word;
    const char* bytes;  // as the file holds them, low byte first
  };
  // Each channel drops its low three bits; red then takes bits 0 to 4, green 5 to 9 and blue 10 to
  // 14. So 8,8,8 becomes 1 + 32 + 1024 = 1057, or 0x0421, stored as 21 04, while 7,7,7 loses
  // everything.
  const Case cases[] = {
      {255, 255, 255, 32767, "\xFF\x7F"},
      {255, 0, 0, 31, "\x1F\x00"},
      {0, 255, 0, 992, "\xE0\x03"},
      {0, 0, 255, 31744, "\x00\x7C"},
      {7, 7, 7, 0, "\x00\x00"},
      {8, 8, 8, 1057, "\x21\x04"},
      // red 3, green 10, blue 31: every field apart from the others
      {31, 87, 255, 3 | 10 << 5 | 31 << 10, "\x43\x7D"},
  };
  for (const auto& c : cases) {
    const uint16_t w = toRawWord(rgb(c.r, c.g, c.b));
    EXPECT_EQ(w, c.word) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    // The length is given because several of these byte pairs contain a zero, where a plain C
    // string would end early.
    EXPECT_EQ(encodeRaw({w}), std::string(c.bytes, 2));
  }
}

TEST(RawWord, ShowsEachChannelTimesEightAndIgnoresBit15) {
  struct Case {
    uint16_t word;
    uint8_t r, g, b;
  };
  // The largest field, 31, shows as 31 * 8 = 248, so white does not return to 255. 0x801F and
  // 0x001F give the same red.
  const Case cases[] = {{0x7FFF, 248, 248, 248}, {0x001F, 248, 0, 0}, {0x801F, 248, 0, 0},
                        {0xFFFF, 248, 248, 248}, {0x03E0, 0, 248, 0}, {0x7C00, 0, 0, 248},
                        {0x0421, 8, 8, 8},       {0x8000, 0, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(fromRawWord(c.word), rgb(c.r, c.g, c.b)) << c.word;
}

TEST(RawWord, ColoursOfMultiplesOfEightSurviveTheRoundTrip) {
  // Stops at 32767 because bit 15 is lost on the way: 0x8000 would come back as 0.
  for (uint32_t w = 0; w < 32768; ++w) ASSERT_EQ(toRawWord(fromRawWord(uint16_t(w))), w);
}

TEST(RawFile, WordsGoInRowOrderLowByteFirst) {
  std::vector<uint16_t> words(kPixels, 0);
  words.front() = 0x1234;  // top-left
  words[1] = 0x001F;       // column 1 of the top row
  // A pixel's index is y * 240 + x, so 240 is column 0 of row 1, read back below as at(0, 1).
  words[240] = 0x03E0;     // first pixel of the second row
  words.back() = 0x7C00;   // bottom-right
  const Bytes file = encodeRaw(words);
  ASSERT_EQ(file.size(), kRawBytes);
  EXPECT_EQ(file.substr(0, 2), "\x34\x12");
  EXPECT_EQ(file.substr(file.size() - 2), std::string("\x00\x7C", 2));

  const auto back = decodeRaw(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, words);
  const Picture shown = wordsToPicture(*back);
  EXPECT_EQ(shown.at(1, 0), rgb(248, 0, 0));
  EXPECT_EQ(shown.at(0, 1), rgb(0, 248, 0));
  EXPECT_EQ(shown.at(239, 159), rgb(0, 0, 248));
}

TEST(RawFile, OnlyExactly76800BytesDecode) {
  // Whole words are not enough: 2 bytes and two full pictures are both even lengths and still
  // refused.
  for (const size_t n : {size_t(0), size_t(2), kRawBytes - 1, kRawBytes + 1, kRawBytes * 2})
    EXPECT_FALSE(decodeRaw(Bytes(n, '\x7F'))) << n;
  EXPECT_TRUE(decodeRaw(Bytes(kRawBytes, '\x7F')));
}

TEST(RawFile, IsKnownByTheLastThreeCharactersOfItsName) {
  const std::pair<const char*, bool> cases[] = {{"/p/splash.raw", true},
                                                {"/p/splash.RaW", true},
                                                {"/p/splash.RAW", true},
                                                {"/p/draw", true},
                                                {"/p/splash.raw.bmp", false},
                                                {"/p/raw.d/pic.png", false},
                                                {"aw", false},
                                                {"", false}};
  // No dot is required, so draw counts as raw. Names shorter than three characters must give false
  // without reading before their start.
  for (const auto& [name, raw] : cases) EXPECT_EQ(hasRawName(name), raw) << name;
}

}  // namespace
}  // namespace quarvel::splash
