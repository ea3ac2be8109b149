#include "core/crc_cache.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "support/fixtures.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

class CrcCacheTest : public ::testing::Test {
 protected:
  fs::path file() const { return home.programDir() / "crc32cache.ini"; }
  test::TempHome home;
};

TEST_F(CrcCacheTest, FindsWhatTheSettingsReaderFinds) {
  test::writeFile(file(),
                  "[/roms]\r\n"
                  "Game.nes=0A1B2C3D\r\n"
                  "game.NES=FFFFFFFF\r\n"  // a second key of the same name is never read
                  "Odd.nes = 0000abcd \r\n"
                  "Cut.nes=12345\r\n"
                  "[/ROMS]\r\n"
                  "Later.nes=11111111\r\n");  // nor a second section of the same name
  CrcCache c(file());
  EXPECT_EQ(c.lookup("/roms", "Game.nes").crc, "0A1B2C3D");
  EXPECT_EQ(c.lookup("/roms", "Odd.nes").crc, "0000abcd");
  EXPECT_EQ(c.lookup("/roms", "Later.nes").crc, std::nullopt);
  // A value that is no CRC text is computed again and may be replaced.
  const auto cut = c.lookup("/roms", "Cut.nes");
  EXPECT_EQ(cut.crc, std::nullopt);
  EXPECT_TRUE(cut.storable);
}

TEST_F(CrcCacheTest, EveryHeaderIsFoundWhereverItStandsInALongFile) {
  // Keys whose names hold brackets, and headers after blanks or one byte past
  // any 16-byte boundary; each folder's one key must be found, and no other.
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += std::string(size_t(i % 17), 'k') + " [!].nes=0000000" + std::to_string(i % 10) + "\n";
    text += (i % 5 == 0 ? " \t[/f" : "[/f") + std::to_string(i) + "]\r\n";
    text += "Game [!].nes=" + CrcText(uint32_t(i)) + "\n";
  }
  test::writeFile(file(), text);
  CrcCache c(file());
  for (int i = 39; i >= 0; --i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c.lookup("/f" + std::to_string(i), "Game [!].nes").crc, CrcText(uint32_t(i)));
  }
  EXPECT_EQ(c.lookup("/f1]", "Game [!].nes").crc, std::nullopt);
}

TEST_F(CrcCacheTest, ANameSpelledInAnotherCaseIsAnotherFile) {
  // A section without keys names its folder too: a line stored for "/EMPTY" would
  // land in it and be read as a CRC of "/empty".
  test::writeFile(file(), "[/roms]\nGame.nes=0A1B2C3D\n[/Other]\nx.nes=00000001\n[/empty]\n");
  CrcCache c(file());
  const struct {
    const char* section;
    const char* key;
  } others[] = {
      {"/roms", "game.nes"}, {"/other", "x.nes"}, {"/other", "new.nes"}, {"/EMPTY", "a.nes"}};
  for (const auto& o : others) {
    SCOPED_TRACE(std::string(o.section) + " " + o.key);
    const auto l = c.lookup(o.section, o.key);
    EXPECT_EQ(l.crc, std::nullopt);
    EXPECT_FALSE(l.storable);
    c.store(o.section, o.key, "DEADBEEF");
  }
  EXPECT_FALSE(c.pending());
  EXPECT_TRUE(c.lookup("/roms", "new.nes").storable);
}

TEST_F(CrcCacheTest, StoresInMemoryAndWritesOnceOnFlush) {
  CrcCache c(file());
  EXPECT_TRUE(c.lookup("/roms", "a.nes").storable);
  c.store("/roms", "a.nes", "0000ABCD");
  c.store("/roms/pack.zip", "a.nes", "1234ABCD");
  EXPECT_EQ(c.lookup("/roms", "a.nes").crc, "0000ABCD");
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(c.flush());
  EXPECT_FALSE(c.pending());
  EXPECT_EQ(ReadWholeFile(file()), "[/roms]\na.nes=0000ABCD\n[/roms/pack.zip]\na.nes=1234ABCD\n");
  // Unsafe names are refused outright.
  for (const char* key : {"a=b.nes", "[x.nes", ";x.nes", " x.nes", "x.nes\t", "a\nb", ""})
    EXPECT_FALSE(CrcCache::safeName("/roms", key)) << key;
  EXPECT_FALSE(CrcCache::safeName("/roms\n[x]", "a.nes"));
  // Brackets inside a folder or file name read back as they were written.
  c.store("/roms/[a] b", "Game (U) [!].nes", "89ABCDEF");
  EXPECT_TRUE(c.flush());
  EXPECT_EQ(CrcCache(file()).lookup("/roms/[a] b", "Game (U) [!].nes").crc, "89ABCDEF");
}

// Folders are read when first asked for; a write keeps the other lines (with
// the line ends the settings store writes), and what is known stays the same.
TEST_F(CrcCacheTest, AFolderIsReadWhenAskedForAndAWriteKeepsTheRest) {
  const std::string before =
      "; made by hand\r\n[/a]\r\nOne.nes=11111111\r\n\r\n[/b]\nTwo.nes=22222222\n[/c]\n";
  test::writeFile(file(), before);
  CrcCache c(file());
  c.store("/b", "New.nes", "33333333");
  EXPECT_EQ(c.lookup("/b", "Two.nes").crc, "22222222");
  ASSERT_TRUE(c.flush());
  EXPECT_EQ(ReadWholeFile(file()),
            "; made by hand\n[/a]\nOne.nes=11111111\n\n[/b]\nTwo.nes=22222222\n"
            "New.nes=33333333\n[/c]\n");
  EXPECT_EQ(c.lookup("/a", "One.nes").crc, "11111111");
  EXPECT_EQ(c.lookup("/b", "New.nes").crc, "33333333");
  EXPECT_EQ(c.lookup("/c", "Three.nes").crc, std::nullopt);
  EXPECT_EQ(CrcCache(file()).lookup("/b", "New.nes").crc, "33333333");
}

// Found by fuzzing: a section line without "]" that ends in two CRs read as the folder
// with a CR after its name, and once written back (one CR less) as the folder itself,
// whose empty first section hid the CRC stored after it.
TEST_F(CrcCacheTest, ExtraCarriageReturnsAtALineEndChangeNothingAfterAWrite) {
  for (const char* text : {"[/d\r\r\n", "[/d\r\r\r\n", "[/d]\r\r\nold.nes=0000FFFF\r\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    test::writeFile(file(), text);
    {
      CrcCache c(file());
      c.store("/d", "k.nes", "0123ABCD");
      EXPECT_TRUE(c.flush());
    }
    EXPECT_EQ(CrcCache(file()).lookup("/d", "k.nes").crc, "0123ABCD");
  }
}

TEST_F(CrcCacheTest, AnUnreadableCacheIsNeverReplaced) {
  fs::create_directories(file());  // a folder in the file's place cannot be read
  {
    CrcCache c(file());
    EXPECT_TRUE(c.lookup("/roms", "a.nes").storable);
    c.store("/roms", "a.nes", "0000ABCD");
    EXPECT_FALSE(c.flush());
  }
  EXPECT_TRUE(fs::is_directory(file()));
}

}  // namespace
}  // namespace quarvel
