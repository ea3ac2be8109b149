// quarvel-cli splash convert and splash bmp, run as a script would run them.
#include <gtest/gtest.h>

#include "core/bytes.h"
#include "core/files.h"
#include "splash/bmp.h"
#include "splash/picture.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

class SplashCommandLine : public ::testing::Test {
 protected:
  test::TempHome home;
  // Built from home, so it must stay declared after it: members are initialised in declaration
  // order.
  fs::path dir = home.root() / "pics";

  test::CliRun run(std::vector<std::string> args) {
    args.insert(args.begin(), "splash");
    return test::runCli(std::move(args), {{"QUARVEL_HOME", home.programDir().string()},
                                          {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  }
  // A 3x2 binary PPM, which every Qt build decodes: red green blue / white black grey.
  fs::path ppm() {
    const fs::path p = dir / "tiny.ppm";
    // The explicit length is needed because the pixels hold zero bytes; the bare literal would end
    // after the first 0xFF. 11 bytes are the header, 18 are six pixels of three bytes.
    test::writeFile(p, std::string("P6\n3 2\n255\n"
                                   "\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF"
                                   "\xFF\xFF\xFF\x00\x00\x00\x80\x80\x80",
                                   11 + 18));
    return p;
  }
  // Rows run from the top, 240 words each, low byte first. Pixel (239, 159) is word 38399, read at
  // byte 76798, the last two of 76800. Nothing checks the range here, so the tests assert the size
  // of raw first.
  static uint16_t word(const Bytes& raw, int x, int y) {
    return getLE16(raw.data() + 2 * (240 * y + x));
  }
};

TEST_F(SplashCommandLine, ConvertPlacesThePictureUnscaledOrStretched) {
  // Five bits a channel with red lowest: 31, 31 << 5 = 992 and 31 << 10 = 31744. Grey 0x80 loses
  // its low three bits and becomes 16, giving 16 + 512 + 16384 = 16912.
  const uint16_t red = 31, green = 992, blue = 31744, white = 32767, grey = 16912;
  const fs::path unscaled = dir / "unscaled.raw";
  auto r = run({"convert", ppm().string(), "-o", unscaled.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "wrote " + unscaled.string() + ": 240x160 from 3x2, unscaled\n");
  Bytes raw = ReadWholeFile(unscaled);
  ASSERT_EQ(raw.size(), 76800u);
  EXPECT_EQ(word(raw, 0, 0), red);
  EXPECT_EQ(word(raw, 1, 0), green);
  EXPECT_EQ(word(raw, 2, 0), blue);
  EXPECT_EQ(word(raw, 0, 1), white);
  EXPECT_EQ(word(raw, 2, 1), grey);
  // Points just right of the picture, just below it and in the far corner show that the rest of
  // the screen is filled with zero.
  EXPECT_EQ(word(raw, 3, 0), 0);
  EXPECT_EQ(word(raw, 0, 2), 0);
  EXPECT_EQ(word(raw, 239, 159), 0);

  // Stretched, each of the six pixels becomes an 80x80 block.
  const fs::path stretched = dir / "stretched.raw";
  r = run({"convert", ppm().string(), "--stretch", "-o", stretched.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  raw = ReadWholeFile(stretched);
  ASSERT_EQ(raw.size(), 76800u);
  // 240 / 3 and 160 / 2 both give 80, so x = 79 is the last column of red and x = 80 the first of
  // green.
  for (const auto& [x, y, w] : {std::tuple{0, 0, red},
                                {79, 79, red},
                                {80, 0, green},
                                {239, 0, blue},
                                {0, 80, white},
                                {239, 159, grey}})
    EXPECT_EQ(word(raw, x, y), w) << x << "," << y;
}

TEST_F(SplashCommandLine, ConvertNamesTheRawFileAfterThePictureAndKeepsExistingFiles) {
  const fs::path picture = ppm();
  const fs::path raw = dir / "tiny.raw";
  ASSERT_EQ(run({"convert", picture.string()}).status, 0);
  EXPECT_EQ(fileLength(raw), 76800);

  // Four bytes cannot be mistaken for a converted file, so the length checked at the end proves
  // that --force replaced them.
  test::writeFile(raw, "mine");
  auto r = run({"convert", picture.string()});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_EQ(ReadWholeFile(raw), "mine");
  EXPECT_EQ(run({"convert", picture.string(), "--force"}).status, 0);
  EXPECT_EQ(fileLength(raw), 76800);
}

TEST_F(SplashCommandLine, ConvertRefusesWhatIsNoPicture) {
  test::writeFile(dir / "notes.bmp", "BM but nothing more");
  const auto r = run({"convert", (dir / "notes.bmp").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quarvel-cli: File type is not accepted, or file is corrupt. (" +
                       (dir / "notes.bmp").string() + ")\n");
  EXPECT_FALSE(fs::exists(dir / "notes.raw"));
}

TEST_F(SplashCommandLine, BmpWritesTheColoursTheRawFileShows) {
  Bytes raw;
  // 0x801F, stored low byte first, is full red with bit 15 set; the other 38399 words are 0x7FFF,
  // white.
  for (int i = 0; i < 38400; ++i) raw += i == 0 ? std::string("\x1F\x80", 2) : "\xFF\x7F";
  test::writeFile(dir / "splash.raw", raw);
  const fs::path bmp = dir / "splash picture";  // the name is used as given
  const auto r = run({"bmp", (dir / "splash.raw").string(), "-o", bmp.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes b = ReadWholeFile(bmp);
  // 54 header bytes plus 160 rows of 240 * 3 = 720 bytes. 720 divides by four, so the rows need no
  // padding.
  ASSERT_EQ(b.size(), 115254u);
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(getLE32(b.data() + 18), 240u);
  EXPECT_EQ(getLE32(b.data() + 22), 160u);
  EXPECT_EQ(getLE16(b.data() + 28), 24u);
  // The channel value 31 becomes 31 * 8 = 248 = 0xF8, its low three bits left at zero. Bytes go
  // blue, green, red.
  EXPECT_EQ(b.substr(54, 3), "\xF8\xF8\xF8");  // bottom-left, white as shown
  // The top row comes last; its first pixel is red, bit 15 ignored.
  EXPECT_EQ(b.substr(54 + 159 * 720, 3), std::string("\x00\x00\xF8", 3));
}

TEST_F(SplashCommandLine, BmpRefusesRawFilesOfTheWrongLength) {
  for (const size_t n : {size_t(76799), size_t(76801)}) {
    test::writeFile(dir / "odd.raw", Bytes(n, '\0'));
    const auto r = run({"bmp", (dir / "odd.raw").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quarvel-cli: This will only open 76800byte 240x160 raw files.\n");
    EXPECT_FALSE(fs::exists(dir / "odd.bmp"));
  }
}

TEST_F(SplashCommandLine, APictureOfMoreThan100MegapixelsIsRefusedFromItsHeader) {
  const fs::path huge = dir / "huge.png";
  test::writeFile(huge, test::pngHeaderOnly(16000, 16000));
  const fs::path out = dir / "huge.raw";
  // 16000 * 16000 is 256 million pixels, and both ways of placing a picture have to refuse it
  // before any output appears.
  for (const bool stretch : {false, true}) {
    std::vector<std::string> args{"convert", huge.string(), "-o", out.string()};
    if (stretch) args.push_back("--stretch");
    const auto r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quarvel-cli: File type is not accepted, or file is corrupt. (" +
                         huge.string() +
                         ": the picture has 16000x16000 pixels, more than the 100 megapixels a "
                         "picture may have)\n");
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
}  // namespace quarvel
