/*
 * Checks how one NES ROM is picked out of a zip or 7z archive and what is reported when that
 * fails. The parameterised tests write the same members in both formats and expect the same
 * choice, so the format must not influence the result. The calls take a file or bytes in memory;
 * readArchive also tells why nothing was found, reports its progress and accepts a limit on the
 * work. The remaining tests cover encryption, oversized members, message texts and signatures.
 */
#include "romlist/archive.h"

#include <gtest/gtest.h>

#include <algorithm>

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
  // The neutral extension leaves the format to be recognised from the contents. A second call in
  // the same test replaces the file.
  fs::path write(const std::vector<Member>& members) {
    const fs::path p = home.root() / "a.arc";
    test::writeArchive(p, GetParam(), members);
    return p;
  }
  test::TempHome home;
};

TEST_P(DoZipTest, TakesTheSmallestTopLevelNesNameWithoutRegardToCase) {
  const Bytes b = test::nesRom(1, false, 1024, 2), a = test::nesRom(2, false, 1024, 3);
  // Dir/0.nes would sort first but lies in a folder, and b.nes comes earlier in the archive but
  // has the larger name. A.NES wins, and its name is reported in its own spelling.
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
  // The damage starts at byte 60, behind the signature, so the bytes still look like an archive
  // and the failure has to be noticed while reading. Every seventh byte is inverted up to the
  // middle.
  for (size_t i = 60; i < flipped.size() / 2; i += 7) flipped[i] = static_cast<char>(~flipped[i]);
  EXPECT_FALSE(DoZipMemory(flipped));
  EXPECT_FALSE(DoZipMemory(""));
}

// Covers the parameterised tests further down as well, since googletest combines tests and values
// when the program starts.
INSTANTIATE_TEST_SUITE_P(Formats, DoZipTest,
                         ::testing::Values(ArchiveFormat::Zip, ArchiveFormat::SevenZip));

TEST(DoZip, EncryptedOrOversizedMemberYieldsNothing) {
  test::TempHome home;
  const fs::path locked = home.root() / "locked.zip";
  test::writeArchive(locked, ArchiveFormat::Zip, {{"game.nes", test::nesRom()}}, "secret");
  EXPECT_FALSE(DoZip(locked));

  const fs::path big = home.root() / "big.zip";
  Bytes huge = test::nesRom(0, false, 0);
  // The header is sound and one byte too many makes the member oversized. b.nes is acceptable, yet
  // it is not taken instead: the smallest name decides first, and its failure is final.
  huge.resize(kMaxArchiveMember + 1, '\0');
  test::writeArchive(big, ArchiveFormat::Zip, {{"a.nes", huge}, {"b.nes", test::nesRom()}});
  EXPECT_FALSE(DoZip(big));
}

// libarchive's skip over a member of a solid 7z failed after 64 KiB and lost the ROM
// behind it; members are read through instead.
TEST_P(DoZipTest, FindsTheRomBehindLargeMembersItPassesOver) {
  const Bytes rom = test::nesRom(0, false, 16384, 5);
  // The first two sizes lie on either side of 64 KiB, the third well beyond it.
  for (const size_t before : {size_t{65536}, size_t{65537}, size_t{300000}}) {
    SCOPED_TRACE(before);
    // The text file is passed over, while z.nes is a candidate until the smaller name game.nes
    // turns up behind it. Both kinds of member have to be read through to reach the ROM.
    const fs::path p = write({{"a-readme.txt", test::nesRom(0, false, before, 9)},
                              {"z.nes", test::nesRom(0, false, before, 8)},
                              {"game.nes", rom}});
    const ArchiveRead r = readArchive(p);
    EXPECT_EQ(r.problem, ArchiveRead::Problem::None) << archiveProblemMessage(r, p.string());
    ASSERT_TRUE(r.rom);
    EXPECT_EQ(r.rom->name, "game.nes");
    EXPECT_EQ(r.rom->data, rom);
  }
}

// The work per archive is bounded: every byte decompressed counts, taken or passed over.
TEST_P(DoZipTest, AnArchiveThatDecompressesToTooMuchIsRefusedByName) {
  const Bytes big = test::nesRom(0, false, 600 << 10, 3);
  // Each ".nes" name is smaller than the one before, so each is read whole.
  const fs::path p = write({{"c.nes", big}, {"b.nes", big}, {"a.nes", big}});
  // Three members of about 600 KiB make some 1.8 MB. A limit of 1 MiB is passed within the second
  // one, while the 2 MiB allowed below is enough for all three.
  const ArchiveRead r = readArchive(p, {}, 1 << 20);
  EXPECT_EQ(r.problem, ArchiveRead::Problem::TooMuchWork);
  EXPECT_FALSE(r.rom);
  EXPECT_TRUE(readArchive(p, {}, 2 << 20).rom);  // within a larger limit
  const std::string kind = GetParam() == ArchiveFormat::Zip ? "zip" : "7z";
  // The path in the message is the text passed in, not the file read, and the kind comes from the
  // contents, as the extension says nothing.
  EXPECT_EQ(archiveProblemMessage(readArchive(p, {}, 1 << 20), "/x/a.arc"),
            "The " + kind +
                " archive /x/a.arc was not read: its members decompress to more than 256 MiB, "
                "the limit for one archive.");
}

TEST_P(DoZipTest, ProgressIsToldAndCanStopTheReading) {
  const fs::path p = write({{"game.nes", test::nesRom(0, false, 1 << 20, 3)}});
  std::vector<unsigned long long> told;
  const ArchiveRead whole = readArchive(p, [&](unsigned long long done) {
    told.push_back(done);
    return true;
  });
  ASSERT_TRUE(whole.rom);
  ASSERT_FALSE(told.empty());
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  // The callback gets a running total of bytes, not steps, so its last value equals the size of
  // the one member.
  EXPECT_EQ(told.back(), whole.rom->data.size());

  // Returning false stops the reading, here after a quarter of the 1 MiB member. The user asked
  // for this, so there is no message for it.
  const ArchiveRead stopped =
      readArchive(p, [](unsigned long long done) { return done < (256u << 10); });
  EXPECT_EQ(stopped.problem, ArchiveRead::Problem::Cancelled);
  EXPECT_FALSE(stopped.rom);
  EXPECT_EQ(archiveProblemMessage(stopped, p.string()), "");
}

// Messages say which kind of archive it was and why it gave nothing.
TEST(DoZip, ProblemMessagesNameTheKindOfArchive) {
  test::TempHome home;
  const fs::path zip = home.root() / "none.zip", sevenZ = home.root() / "none.7z";
  test::writeArchive(zip, ArchiveFormat::Zip, {{"a.txt", "x"}});
  test::writeArchive(sevenZ, ArchiveFormat::SevenZip, {{"a.txt", "x"}});
  const fs::path locked = home.root() / "locked.zip";
  test::writeArchive(locked, ArchiveFormat::Zip, {{"game.nes", test::nesRom()}}, "secret");
  // A 7z archive keeps its directory at the end, so losing the second half leaves a recognisable
  // signature without a list of members.
  Bytes cut = ReadWholeFile(sevenZ);
  cut.resize(cut.size() / 2);
  test::writeFile(home.root() / "cut.7z", cut);
  const struct {
    fs::path file;
    ArchiveRead::Problem problem;
    std::string message;
  } cases[] = {
      {zip, ArchiveRead::Problem::NoRom, "No NES roms found in zip\r\n" + zip.string()},
      {sevenZ, ArchiveRead::Problem::NoRom,
       "No NES roms found in 7z archive\r\n" + sevenZ.string()},
      {locked, ArchiveRead::Problem::Encrypted,
       "The NES rom 'game.nes' of the zip archive is encrypted, and this program cannot read "
       "encrypted members\r\n" +
           locked.string()},
      {home.root() / "cut.7z", ArchiveRead::Problem::Damaged,
       "The 7z archive is damaged and could not be read\r\n" + (home.root() / "cut.7z").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ArchiveRead r = readArchive(c.file);
    EXPECT_EQ(r.problem, c.problem);
    EXPECT_EQ(archiveProblemMessage(r, c.file.string()), c.message);
  }
}

TEST(DoZip, RecognisesZipAndSevenZipSignatures) {
  EXPECT_TRUE(looksLikeArchive(std::string("PK\x03\x04", 4)));
  // The length is given because the literal ends in a zero byte, at which a plain C string would
  // stop.
  EXPECT_TRUE(looksLikeArchive(std::string("7z\xBC\xAF\x27\x1C\x00", 7)));
  // These bytes start the end record of a zip, as in an archive without members, and are not
  // accepted as a signature.
  EXPECT_FALSE(looksLikeArchive(std::string("PK\x05\x06", 4)));
  EXPECT_FALSE(looksLikeArchive("NES\x1A"));
  EXPECT_FALSE(looksLikeArchive("7z"));
}

}  // namespace
}  // namespace quarvel::romlist
