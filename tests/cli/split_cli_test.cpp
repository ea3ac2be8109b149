#include <gtest/gtest.h>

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
    Bytes e(45088, 'E');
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
  EXPECT_EQ(listed.err, "Version 8 found.\n");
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
  const std::vector<fs::path> names = {out / "Game A.nes", out / "Zelda_ A-B.nes",
                                       out / "Caf\xC3\xA9.nes"};
  std::string paths;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(ReadWholeFile(names[i]), ReadWholeFile(roms[i])) << names[i];
    paths += names[i].string() + "\n";
  }
  EXPECT_EQ(extracted.out, paths);
  EXPECT_EQ(extracted.err, "Version 8 found.\nwrote 3 ROMs to " + out.string() + "\n");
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
  test::writeFile(dir / "old.gba", std::string(50000, '\0').replace(100, 12, "PocketNES v7"));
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
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace quarvel
