/*
 * Builds images with the build command and takes them apart again with split list and split
 * extract, comparing the ROMs byte for byte with the files that went in. The fixture writes an
 * emulator of filler bytes before each test; a test then adds ROM files and runs build, and only
 * after that can it list or extract, since both read the image that build leaves. Results are
 * expected on standard output and messages on standard error, and the two are checked apart. The
 * last two tests cover refusals: existing files, unreadable images and a ROM number that is not
 * there.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "core/biglist.h"
#include "core/crc32.h"
#include "core/files.h"
#include "splitter/splitter.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

class SplitCommandLine : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path dir = home.root() / "work";
  fs::path emulator = dir / "pocketnes.gba";
  fs::path image = dir / "compilation.gba";
  fs::path out = dir / "roms";

  void SetUp() override {
    // The length is release 7a's while the text below says v8, so the version the splitter prints
    // shows which of the two it went by.
    Bytes e(45088, 'E');
    // The count of 13 keeps the closing zero byte, which the bare literal would lose. Replacing 13
    // bytes by 13 leaves the emulator's length as it is.
    const std::string version("PocketNES v8\0", 13);
    e.replace(2000, version.size(), version);
    test::writeFile(emulator, e);
  }

  fs::path rom(const std::string& name, Bytes bytes) {
    test::writeFile(dir / "in" / name, bytes);
    return dir / "in" / name;
  }
  test::CliRun run(std::vector<std::string> args) {
    return test::runCli(std::move(args), {{"QUARVEL_HOME", home.programDir().string()},
                                          {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  }
};

TEST_F(SplitCommandLine, AnImageTheBuildWritesSplitsBackIntoTheSameRoms) {
  Bytes inner = test::nesRom(1, false, 32768, 2);
  inner.replace(9000, 4, splitter::kRomMarker);  // must not split this ROM in two
  const std::vector<fs::path> roms = {rom("Game A.nes", test::nesRom(0, false, 16384, 1)),
                                      rom("Zelda: A-B.nes", inner),
                                      rom("Caf\xC3\xA9.nes", test::nesRom(4, true, 16384, 3))};
  std::vector<std::string> build = {"build", "-e",           emulator.string(),
                                    "-o",    image.string(), "--pad"};
  for (const auto& r : roms) build.push_back(r.string());
  const auto built = run(build);
  ASSERT_EQ(built.status, 0) << built.err;

  const auto listed = run({"split", "list", "--tsv", image.string()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The emulator has release 7a's length: the splitter names the release as the
  // emulator's own reading names it, whatever text the image holds.
  const auto release = run({"emulator", emulator.string()});
  ASSERT_EQ(release.status, 0) << release.err;
  EXPECT_EQ(release.out.substr(0, release.out.find('\t')), "7a");
  EXPECT_EQ(listed.err, "Version 7a found.\n");
  // A 48-byte header stands before each ROM. The first ROM begins at 45088 + 48 = 45136, the
  // second at 45136 + 16400 + 48 = 61584, the third at 61584 + 32784 + 48 = 94416. The sizes count
  // the 16-byte iNES header.
  const size_t first = 45088 + 48;
  EXPECT_EQ(listed.out, "1\tGame A\t16400\t" + std::to_string(first) +
                            "\t\n"
                            "2\tZelda: A-B\t32784\t" +
                            std::to_string(first + 16400 + 48) +
                            "\t\n"
                            "3\tCaf\xC3\xA9\t16400\t" +
                            std::to_string(first + 16400 + 48 + 32784 + 48) + "\t\n");

  const auto extracted = run({"split", "extract", image.string(), "-d", out.string()});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  // Only the colon changes, to an underscore. The listing above still shows it in the title, so
  // the replacement happens when the file is named, not in the image.
  const std::vector<fs::path> names = {out / "Game A.nes", out / "Zelda_ A-B.nes",
                                       out / "Caf\xC3\xA9.nes"};
  std::string paths;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(ReadWholeFile(names[i]), ReadWholeFile(roms[i])) << names[i];
    paths += names[i].string() + "\n";
  }
  EXPECT_EQ(extracted.out, paths);
  EXPECT_EQ(extracted.err, "Version 7a found.\nwrote 3 ROMs to " + out.string() + "\n");
}

// Emulators shorter than 40000 bytes (versions 2 to 4) and those whose text says
// 5, 6 or 7: the build writes its headers behind them, and the splitter reads
// every ROM back, as the file that was added even when it was longer than its
// iNES header says and the build followed it with zeros.
TEST_F(SplitCommandLine, EveryImageTheBuildWritesSplitsBackIntoItsRoms) {
  const Bytes plain = test::nesRom(0, false, 16384, 1);
  // 16 + 32768 bytes, then 7 of text and 9 zeros: 32800 in all, ending in zeros just as padding
  // would.
  const Bytes longer = test::nesRom(1, false, 32768, 2) + "trailer" + Bytes(9, '\0');
  const Bytes odd = test::nesRom(2, false, 16384, 3) + "ab";  // the build adds word padding
  const std::vector<fs::path> roms = {rom("Plain.nes", plain), rom("Longer.nes", longer),
                                      rom("Odd.nes", odd)};
  // The database knows the longer file, zeros and all.
  BigListEntry known;
  // The sum skips the 16-byte iNES header and covers the remaining 32784 bytes, so the entry
  // describes the file at its full length, trailing zeros included.
  std::string crc = CrcText(crc32Of(CrcTable(), longer.data() + 16, longer.size() - 16));
  // The cast matters because tolower is undefined for a negative char.
  for (char& c : crc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  known.Crc.set(crc);
  known.GoodName = "Longer";
  WriteWholeFile(home.programDir() / "BigList.txt", BigList({known}).serialize());

  struct Case {
    size_t length;
    std::string version;
    std::vector<std::string> flags;
  };
  // An empty version leaves the emulator without any version text. 13492, 17828 and 37648 lie
  // under 40000; 54832 does not, and its text says 7.
  const Case cases[] = {
      {13492, "", {}},          {13492, "", {"--align"}}, {17828, "3", {"--pad"}},
      {37648, "", {"--align"}}, {54832, "7", {}},         {54832, "7", {"--align"}},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.length) + " " + c.version +
                             (c.flags.empty() ? std::string() : " " + c.flags[0]);
    SCOPED_TRACE(what);
    Bytes e(c.length, 'E');
    // "PocketNES v", one character and a zero byte make 13, so the length of e is kept only for
    // versions of one character.
    if (!c.version.empty()) e.replace(2000, 13, "PocketNES v" + c.version + std::string(1, '\0'));
    test::writeFile(emulator, e);
    // --force is needed from the second case on, as the image of the case before still lies there.
    std::vector<std::string> build = {"build", "-e",           emulator.string(),
                                      "-o",    image.string(), "--force"};
    build.insert(build.end(), c.flags.begin(), c.flags.end());
    for (const auto& r : roms) build.push_back(r.string());
    const auto built = run(build);
    ASSERT_EQ(built.status, 0) << built.err;

    const auto listed = run({"split", "list", "--tsv", image.string()});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::vector<std::string> titles;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string place, title, size, offset;
      std::getline(fields, place, '\t');
      std::getline(fields, title, '\t');
      std::getline(fields, size, '\t');
      std::getline(fields, offset, '\t');
      titles.push_back(title);
      // Without alignment the first ROM stands right behind the emulator.
      if (titles.size() == 1 && c.flags.empty()) {
        EXPECT_EQ(offset, std::to_string(c.length + 48));
      }
      EXPECT_EQ(line.back(), '\t') << "no damage noted: " << line;
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Plain", "Longer", "Odd"}));

    // Cleared so that extract meets no files from the case before, which it would not replace
    // without --yes, and so that the bytes compared below are this case's own.
    fs::remove_all(out);
    const auto extracted = run({"split", "extract", image.string(), "-d", out.string()});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    for (const auto& r : roms) EXPECT_EQ(ReadWholeFile(out / r.filename()), ReadWholeFile(r)) << r;
  }
}

TEST_F(SplitCommandLine, ExtractsTheChosenRomsAndReplacesFilesOnlyWithYes) {
  const fs::path a = rom("One.nes", test::nesRom(0, false, 16384, 1));
  const fs::path b = rom("Two.nes", test::nesRom(0, false, 16384, 2));
  ASSERT_EQ(
      run({"build", "-e", emulator.string(), "-o", image.string(), a.string(), b.string()}).status,
      0);
  test::writeFile(out / "Two.nes", "mine");
  struct Case {
    std::vector<std::string> extra;
    int status;
    std::string two;
  };
  // The order counts: the refused run must come first, while the file still holds "mine"; the run
  // with --yes then replaces it.
  const Case cases[] = {
      {{"2"}, 1, "mine"},
      {{"2", "--yes"}, 0, ReadWholeFile(b)},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"split", "extract", image.string(), "-d", out.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(ReadWholeFile(out / "Two.nes"), c.two);
    EXPECT_FALSE(fs::exists(out / "One.nes"));  // not chosen
    if (c.status != 0) {
      EXPECT_NE(r.err.find("--yes"), std::string::npos) << r.err;
    }
  }
}

TEST_F(SplitCommandLine, RefusesWhatItCannotRead) {
  // The version text is there, but the rest is zeros, with no ROM data to find.
  test::writeFile(dir / "old.gba", std::string(50000, '\0').replace(100, 12, "PocketNES v7"));
  // A build without ROMs succeeds and gives an image in which even number 1 is out of range.
  ASSERT_EQ(run({"build", "-e", emulator.string(), "-o", image.string()}).status, 0);
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const Case cases[] = {
      {{"split", "list", (dir / "missing.gba").string()}, "could not be found"},
      {{"split", "list", (dir / "old.gba").string()}, "Problem finding data!"},
      {{"split", "extract", image.string(), "-d", out.string(), "1"}, "there is no ROM 1"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_NE(r.status, 0) << c.args[2];
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The refused extract has not even made its output directory.
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace quarvel
