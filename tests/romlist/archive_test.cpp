#include "romlist/archive.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "support/archives.h"
#include "support/fixtures.h"

namespace quarvel::romlist {
namespace {
using test::ArchiveFormat;
using test::Member;
namespace fs = std::filesystem;

class DoZipTest : public ::testing::TestWithParam<ArchiveFormat> {
 protected:
  fs::path write(const std::vector<Member>& members) {
    const fs::path p = home.root() / "a.arc";
    test::writeArchive(p, GetParam(), members);
    return p;
  }
  test::TempHome home;
};

TEST_P(DoZipTest, TakesTheSmallestTopLevelNesNameWithoutRegardToCase) {
  const Bytes b = test::nesRom(1, false, 1024, 2), a = test::nesRom(2, false, 1024, 3);
  const fs::path p = write(
      {{"readme.txt", "x"}, {"b.nes", b}, {"Dir/0.nes", "deep"}, {"A.NES", a}, {"c.nes", "c"}});
  const auto rom = DoZip(p);
  ASSERT_TRUE(rom);
  EXPECT_EQ(rom->name, "A.NES");
  EXPECT_EQ(rom->data, a);
  // The bytes in memory give the same answer as the file.
  const auto fromMemory = DoZipMemory(ReadWholeFile(p));
  ASSERT_TRUE(fromMemory);
  EXPECT_EQ(fromMemory->name, "A.NES");
  // Nothing was written beside the archive or in the program folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(home.root()), fs::directory_iterator()), 3);
  EXPECT_TRUE(fs::is_empty(home.programDir()));
}

TEST_P(DoZipTest, YieldsNothingWithoutATopLevelNesMember) {
  const struct {
    const char* what;
    std::vector<Member> members;
  } cases[] = {
      {"only in a folder", {{"roms/game.nes", test::nesRom()}}},
      {"no nes at all", {{"game.fds", "fds"}, {"notes.nes.txt", "x"}}},
      {"empty archive", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(DoZip(write(c.members)));
  }
}

TEST_P(DoZipTest, DamagedArchiveYieldsNothing) {
  const fs::path p = write({{"game.nes", test::nesRom(0, false, 65536)}});
  const Bytes whole = ReadWholeFile(p);
  Bytes cut = whole.substr(0, whole.size() / 2);
  EXPECT_FALSE(DoZipMemory(cut));
  Bytes flipped = whole;
  for (size_t i = 60; i < flipped.size() / 2; i += 7) flipped[i] = static_cast<char>(~flipped[i]);
  EXPECT_FALSE(DoZipMemory(flipped));
  EXPECT_FALSE(DoZipMemory(""));
}

INSTANTIATE_TEST_SUITE_P(Formats, DoZipTest,
                         ::testing::Values(ArchiveFormat::Zip, ArchiveFormat::SevenZip));

TEST(DoZip, EncryptedOrOversizedMemberYieldsNothing) {
  test::TempHome home;
  const fs::path locked = home.root() / "locked.zip";
  test::writeArchive(locked, ArchiveFormat::Zip, {{"game.nes", test::nesRom()}}, "secret");
  EXPECT_FALSE(DoZip(locked));

  const fs::path big = home.root() / "big.zip";
  Bytes huge = test::nesRom(0, false, 0);
  huge.resize(kMaxArchiveMember + 1, '\0');
  test::writeArchive(big, ArchiveFormat::Zip, {{"a.nes", huge}, {"b.nes", test::nesRom()}});
  EXPECT_FALSE(DoZip(big));
}

TEST(DoZip, RecognisesZipAndSevenZipSignatures) {
  EXPECT_TRUE(looksLikeArchive(std::string("PK\x03\x04", 4)));
  EXPECT_TRUE(looksLikeArchive(std::string("7z\xBC\xAF\x27\x1C\x00", 7)));
  EXPECT_FALSE(looksLikeArchive(std::string("PK\x05\x06", 4)));
  EXPECT_FALSE(looksLikeArchive("NES\x1A"));
  EXPECT_FALSE(looksLikeArchive("7z"));
}

}  // namespace
}  // namespace quarvel::romlist
