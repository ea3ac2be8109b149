// Which folders the program reads its shipped files from and writes its own
// files to, in a build tree, under QUARVEL_HOME and in an installed tree.
#include "core/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/fixtures.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

// Lays out <root>/build/bin (a build tree with BigList.txt beside the program)
// and <root>/usr/bin + <root>/usr/share/quarvel (an installed tree).
class PathsTest : public ::testing::Test {
 protected:
  // QUARVEL_HOME is cleared first because a value inherited from the shell, or left by an earlier
  // test, would override both layouts. Only build/bin gets a BigList.txt beside the program;
  // usr/bin stays empty.
  void SetUp() override {
    ::unsetenv("QUARVEL_HOME");
    test::writeFile(buildBin() / "BigList.txt", "db");
    fs::create_directories(root() / "usr" / "bin");
    test::writeFile(root() / "usr" / "share" / "quarvel" / "BigList.txt", "db");
    test::writeFile(root() / "usr" / "share" / "quarvel" / "neshacks.txt", "");
  }
  const fs::path& root() const { return home.root(); }
  fs::path buildBin() const { return root() / "build" / "bin"; }
  fs::path installedBin() const { return root() / "usr" / "bin"; }
  fs::path userData() const { return home.dataHome() / "quarvel"; }

  // Constructed before SetUp runs, so the path helpers above can be used there.
  test::TempHome home;
};

TEST_F(PathsTest, BuildTreeKeepsEverythingBesideTheProgram) {
  // Apart from BigList.txt none of these files exists, so the paths must be formed without the
  // files being there. hacks() and userHacks() agree because one folder serves for reading and
  // writing, yet Quarvel.ini still goes to the configuration folder.
  const Paths p = Paths::forExecutableDir(buildBin());
  EXPECT_FALSE(p.installedLayout);
  EXPECT_EQ(p.bigList(), buildBin() / "BigList.txt");
  EXPECT_EQ(p.hacks(), buildBin() / "neshacks.txt");
  EXPECT_EQ(p.userHacks(), buildBin() / "neshacks.txt");
  EXPECT_EQ(p.crcCache(), buildBin() / "crc32cache.ini");
  EXPECT_EQ(p.script(), buildBin() / "DFScript.txt");
  EXPECT_EQ(p.quarvelIni(), home.configDir() / "Quarvel.ini");
}

TEST_F(PathsTest, QuarvelHomeWinsOverEveryLayout) {
  ::setenv("QUARVEL_HOME", (root() / "mine").c_str(), 1);
  // The "mine" folder is never created, so the variable has to win by being set, even over the
  // build tree's existing BigList.txt.
  for (const fs::path& bin : {buildBin(), installedBin()}) {
    const Paths p = Paths::forExecutableDir(bin);
    EXPECT_FALSE(p.installedLayout);
    EXPECT_EQ(p.bigList(), root() / "mine" / "BigList.txt");
    EXPECT_EQ(p.crcCache(), root() / "mine" / "crc32cache.ini");
  }
}

TEST_F(PathsTest, InstalledTreeReadsShareAndWritesTheUserDataFolder) {
  const Paths p = Paths::forExecutableDir(installedBin());
  EXPECT_TRUE(p.installedLayout);
  // In this layout programDir is the shared data folder, not the folder that holds the executable.
  EXPECT_EQ(p.programDir, root() / "usr" / "share" / "quarvel");
  EXPECT_EQ(p.bigList(), p.programDir / "BigList.txt");
  EXPECT_EQ(p.hacks(), p.programDir / "neshacks.txt");
  EXPECT_EQ(p.crcCache(), userData() / "crc32cache.ini");
  EXPECT_EQ(p.script(), userData() / "DFScript.txt");
  // userHacks() is where changes are written and names the user's folder even before a file is
  // there, while hacks() above still reads the shipped copy.
  EXPECT_EQ(p.userHacks(), userData() / "neshacks.txt");

  // The user's own databases win over the shipped ones.
  test::writeFile(userData() / "neshacks.txt", "// Mine (U)\r\n");
  test::writeFile(userData() / "BigList.txt", "mine");
  // `p` was made before the user's files were written, so the choice between the two copies has to
  // be made at each call and not stored by forExecutableDir.
  EXPECT_EQ(p.hacks(), userData() / "neshacks.txt");
  EXPECT_EQ(p.bigList(), userData() / "BigList.txt");
}

TEST_F(PathsTest, UserDataFolderFallsBackToHomeWhenXdgDataHomeIsUnsetOrRelative) {
  // The check for null is needed because building a std::string from a null pointer is undefined.
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", "/home/someone", 1);
  // The XDG base directory rules treat an empty value as unset and tell programs to ignore a
  // relative one, so both must end in .local/share under HOME.
  for (const char* xdg : {"", "relative/share"}) {
    ::setenv("XDG_DATA_HOME", xdg, 1);
    EXPECT_EQ(userDataDir(), fs::path("/home/someone/.local/share/quarvel")) << xdg;
    EXPECT_EQ(Paths::forExecutableDir(installedBin()).crcCache(),
              fs::path("/home/someone/.local/share/quarvel/crc32cache.ini"));
  }
  ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(PathsTest, PictureModuleIsBesideTheProgramOrUnderLib) {
  // The library exists only in build/bin. For usr/bin the lookup finds nothing beside the program
  // and must answer usr/lib/quarvel, although no file is there either.
  test::writeFile(buildBin() / "libm.so", "");
  EXPECT_EQ(Paths::programLibrary(buildBin(), "libm.so"), buildBin() / "libm.so");
  EXPECT_EQ(Paths::programLibrary(installedBin(), "libm.so"),
            root() / "usr" / "lib" / "quarvel" / "libm.so");
}

}  // namespace
}  // namespace quarvel
