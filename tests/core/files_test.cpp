#include "core/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/temp_files.h"
#include "support/fixtures.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Names in a folder, hidden temporary files included.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the umask for one scope.
struct Umask {
  explicit Umask(mode_t m) : old(::umask(m)) {}
  ~Umask() { ::umask(old); }
  mode_t old;
};

TEST(Files, TargetExistsSeesEverythingAtThePath) {
  test::TempHome home;
  const fs::path d = home.root() / "t";
  test::writeFile(d / ".hidden.qvr", "x");
  test::writeFile(d / "plain.qvr", "x");
  fs::create_symlink("nowhere", d / "dangling.qvr");
  fs::create_directory(d / "folder.qvr");
  for (const char* name : {".hidden.qvr", "plain.qvr", "dangling.qvr", "folder.qvr"})
    EXPECT_TRUE(targetExists(d / name)) << name;
  EXPECT_FALSE(targetExists(d / "missing.qvr"));
  EXPECT_FALSE(targetExists(""));
  EXPECT_EQ(FileExists(d / ".hidden.qvr"), 0);  // the lookups still skip hidden files
}

TEST(Files, WritingThroughALinkChangesTheFileItLeadsTo) {
  test::TempHome home;
  const fs::path dots = home.root() / "dotfiles";
  const fs::path conf = home.root() / "conf";
  test::writeFile(dots / "Quarvel.ini", "old");
  fs::permissions(dots / "Quarvel.ini", fs::perms(0640));
  fs::create_directories(conf);
  // A relative link to a relative link: each leads on from its own folder.
  fs::create_symlink("../dotfiles/Quarvel.ini", conf / "first.ini");
  fs::create_symlink("first.ini", conf / "Quarvel.ini");

  WriteWholeFile(conf / "Quarvel.ini", "new");
  EXPECT_TRUE(fs::is_symlink(conf / "Quarvel.ini"));
  EXPECT_EQ(fs::read_symlink(conf / "Quarvel.ini"), "first.ini");
  EXPECT_EQ(ReadWholeFile(dots / "Quarvel.ini"), "new");
  EXPECT_EQ(modeOf(dots / "Quarvel.ini"), 0640u);
  EXPECT_EQ(namesIn(dots), std::vector<std::string>{"Quarvel.ini"});  // no temporary left
  EXPECT_EQ(namesIn(conf), (std::vector<std::string>{"Quarvel.ini", "first.ini"}));
}

TEST(Files, ADanglingLinkGetsItsFileOrARefusalWhenItsFolderIsMissing) {
  test::TempHome home;
  const fs::path d = home.root() / "d";
  fs::create_directories(d);
  fs::create_symlink("made.sav", d / "link.sav");
  WriteWholeFile(d / "link.sav", "bytes");
  EXPECT_TRUE(fs::is_symlink(d / "link.sav"));
  EXPECT_EQ(ReadWholeFile(d / "made.sav"), "bytes");

  fs::create_symlink(home.root() / "gone" / "x.sav", d / "lost.sav");
  try {
    WriteWholeFile(d / "lost.sav", "bytes");
    ADD_FAILURE() << "written through a link into a missing folder";
  } catch (const FileError& e) {
    EXPECT_NE(e.reason().find("does not exist"), std::string::npos) << e.what();
    EXPECT_NE(e.reason().find((home.root() / "gone").string()), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::is_symlink(d / "lost.sav"));

  fs::create_symlink("loop.sav", d / "loop.sav");
  EXPECT_THROW(WriteWholeFile(d / "loop.sav", "x"), FileError);
  EXPECT_TRUE(fs::is_symlink(d / "loop.sav"));
}

TEST(Files, AFolderOrDeviceInThePlaceOfTheTargetIsRefusedBeforeWriting) {
  test::TempHome home;
  const fs::path d = home.root() / "out.gba";
  fs::create_directories(d);
  try {
    AtomicFileWriter w(d);
    ADD_FAILURE() << "a writer opened over a folder";
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason(), "it is a folder, not a file");
  }
  EXPECT_THROW(AtomicFileWriter w("/dev/null"), FileError);
  EXPECT_EQ(namesIn(home.root()).size(), 3u);  // config, out.gba, program: nothing made
}

TEST(Files, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode) {
  test::TempHome home;
  const fs::path d = home.root();
  {
    const Umask m(077);
    WriteWholeFile(d / "private.qvr", "x");
  }
  {
    const Umask m(022);
    WriteWholeFile(d / "shared.qvr", "x");
  }
  {
    const Umask m(002);
    WriteWholeFile(d / "group.qvr", "x");
  }
  EXPECT_EQ(modeOf(d / "private.qvr"), 0600u);
  EXPECT_EQ(modeOf(d / "shared.qvr"), 0644u);
  EXPECT_EQ(modeOf(d / "group.qvr"), 0664u);

  fs::permissions(d / "shared.qvr", fs::perms(0604));
  const Umask m(077);
  WriteWholeFile(d / "shared.qvr", "y");
  EXPECT_EQ(modeOf(d / "shared.qvr"), 0604u);
}

// A child process writes a file and stops midway; the signal that ends it must
// take the temporary file along and leave the old file as it was.
TEST(Files, AnEndingSignalRemovesTheTemporaryFilesAndKeepsTheOldFile) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    test::TempHome home;
    const fs::path target = home.root() / "out.gba";
    test::writeFile(target, "old image");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      removeTemporaryFilesOnSignals();
      AtomicFileWriter first(target);
      first.write(std::string(1 << 20, 'n'));
      AtomicFileWriter second(home.root() / "other.sav");
      second.write("half");
      if (::write(ready[1], "r", 1) != 1) ::_exit(3);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(namesIn(home.root()).size(), 5u);  // both temporary files are there now
    ::kill(child, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(namesIn(home.root()), (std::vector<std::string>{"config", "out.gba", "program"}));
    EXPECT_EQ(ReadWholeFile(target), "old image");
  }
}

}  // namespace
}  // namespace quarvel
