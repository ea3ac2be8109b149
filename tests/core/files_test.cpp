#include "core/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>

#include "core/temp_files.h"
#include "support/fixtures.h"
#include "support/sync_recorder.h"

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

TEST(Files, ACommitPutsTheFileOnTheDeviceBeforeTheRenameAndTheFolderAfterIt) {
  test::TempHome home;
  const fs::path d = home.root() / "card";
  test::writeFile(d / "game.gba", "old");
  const test::SyncRecorder sync;
  WriteWholeFile(d / "game.gba", "new");
  WriteWholeFile(d / "new.sav", "made");
  ASSERT_EQ(sync.calls().size(), 4u);
  for (const int i : {0, 2}) {
    // Synced while it still had its temporary name, so before the rename.
    const std::string name = sync.calls()[i].path.filename().string();
    EXPECT_FALSE(sync.calls()[i].folder);
    EXPECT_EQ(name.rfind(i == 0 ? ".game.gba." : ".new.sav.", 0), 0u) << name;
    EXPECT_TRUE(sync.calls()[i + 1].folder);
    EXPECT_TRUE(fs::equivalent(sync.calls()[i + 1].path, d));
  }
  EXPECT_EQ(ReadWholeFile(d / "game.gba"), "new");
}

// A device that reports an error for the sync has not got the bytes: no rename.
TEST(Files, AFailedSyncLeavesTheOldFileAndNoTemporary) {
  test::TempHome home;
  const fs::path target = home.root() / "game.gba";
  test::writeFile(target, "old");
  const DeviceSync before = setDeviceSync([](int) {
    errno = EIO;
    return -1;
  });
  try {
    WriteWholeFile(target, "new");
    ADD_FAILURE() << "committed without the bytes on the device";
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason(), std::string("cannot put it on the device: ") + std::strerror(EIO));
  }
  setDeviceSync(before);
  EXPECT_EQ(ReadWholeFile(target), "old");
  EXPECT_EQ(namesIn(home.root()), (std::vector<std::string>{"config", "game.gba", "program"}));
}

// A name taken while the new file was written is left to what took it.
TEST(Files, CommitNewNeverReplacesAFileMadeMeanwhile) {
  test::TempHome home;
  const fs::path target = home.root() / "game.sav";
  {
    AtomicFileWriter w(target);
    w.write("blank");
    test::writeFile(target, "made meanwhile");
    EXPECT_FALSE(w.commitNew());
  }
  EXPECT_EQ(ReadWholeFile(target), "made meanwhile");
  fs::remove(target);
  AtomicFileWriter w(target);
  w.write("blank");
  EXPECT_TRUE(w.commitNew());
  EXPECT_EQ(ReadWholeFile(target), "blank");
  EXPECT_EQ(namesIn(home.root()), (std::vector<std::string>{"config", "game.sav", "program"}));
}

// A child process writes a file and stops midway; the signal that ends it must
// take the temporary file along and leave the old file as it was.
TEST(Files, AnEndingSignalRemovesTheTemporaryFilesAndKeepsTheOldFile) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE}) {
    test::TempHome home;
    const fs::path target = home.root() / "out.gba";
    test::writeFile(target, "old image");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      const struct rlimit noCore { 0, 0 };  // SIGQUIT would leave a core file
      ::setrlimit(RLIMIT_CORE, &noCore);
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

// Starts a child that opens a writer on `target`, writes into it and waits to be
// killed; returns its id once the temporary file is there.
pid_t startWriterChild(const fs::path& target) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    AtomicFileWriter w(target);
    w.write(std::string(65536, 'n'));
    if (::write(ready[1], "r", 1) != 1) ::_exit(3);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char c = 0;
  const bool started = child > 0 && ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  return started ? child : -1;
}

void killAndWait(pid_t child) {
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST(Files, ATemporaryFileNamesItsOwner) {
  test::TempHome home;
  AtomicFileWriter w(home.root() / "out.gba");
  const std::string name = w.temporary().filename().string();
  EXPECT_TRUE(std::regex_match(
      name, std::regex("\\.out\\.gba\\." + std::to_string(::getpid()) + "\\.[A-Za-z0-9]{6}")))
      << name;
}

// SIGKILL cannot be caught: what a killed writer leaves, the next writer beside it
// removes, while the file of a writer still at work stays.
TEST(Files, TheNextWriterRemovesWhatKilledWritersLeft) {
  test::TempHome home;
  const fs::path target = home.root() / "out.gba";
  test::writeFile(target, "old image");
  // Each killed writer's file goes when the next one starts beside it.
  for (int i = 0; i < 100; ++i) {
    const pid_t child = startWriterChild(target);
    ASSERT_GT(child, 0);
    killAndWait(child);
    ASSERT_EQ(namesIn(home.root()).size(), 4u) << "after run " << i;
  }
  // Names that only look alike are someone else's; a live writer's file is its own.
  const std::vector<std::string> foreign = {".out.gba.AbCdEf", ".out.gba.12x.AbCdEf",
                                            ".out.gba.1.AbCdE", ".other.gba.1.AbCdEf"};
  for (const auto& n : foreign) test::writeFile(home.root() / n, "not ours");
  const pid_t live = startWriterChild(target);
  ASSERT_GT(live, 0);
  const std::string liveName = ".out.gba." + std::to_string(live) + ".";
  // A file whose owner's number runs again: kept while it is newer than the system's
  // start, removed when it is older (a power cut stopped its writer).
  const fs::path running = home.root() / (".out.gba." + std::to_string(::getppid()) + ".AbCdEf");
  const fs::path beforeBoot = home.root() / (".out.gba." + std::to_string(::getppid()) + ".XyZ123");
  test::writeFile(running, "someone at work");
  test::writeFile(beforeBoot, "power cut");
  fs::last_write_time(beforeBoot, fs::file_time_type::clock::now() - std::chrono::hours(24 * 3650));

  WriteWholeFile(target, "new image");
  std::vector<std::string> left = namesIn(home.root());
  EXPECT_TRUE(fs::exists(running));
  EXPECT_FALSE(fs::exists(beforeBoot));
  EXPECT_EQ(left.size(), 3u + foreign.size() + 2);
  for (const auto& n : foreign) EXPECT_NE(std::find(left.begin(), left.end(), n), left.end()) << n;
  EXPECT_EQ(std::count_if(left.begin(), left.end(),
                          [&](const std::string& n) { return n.rfind(liveName, 0) == 0; }),
            1);
  killAndWait(live);
  EXPECT_EQ(ReadWholeFile(target), "new image");
}

// A file size limit is a write error like a full disk: a message, no temporary file,
// the old file as it was.
TEST(Files, AFileSizeLimitIsAnOrdinaryWriteError) {
  test::TempHome home;
  const fs::path target = home.root() / "out.gba";
  test::writeFile(target, "old image");
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    removeTemporaryFilesOnSignals();
    const struct rlimit limit { 1 << 16, 1 << 16 };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string what = "written";
    try {
      WriteWholeFile(target, std::string(1 << 20, 'n'));
    } catch (const FileError& e) {
      what = e.what();
    }
    if (::write(report[1], what.data(), what.size()) < 0) ::_exit(3);
    ::_exit(0);
  }
  ::close(report[1]);
  std::string what;
  char buf[512];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) what.append(buf, n);
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(what, target.string() +
                      ": cannot write: the file would pass the file size limit this program "
                      "runs under (ulimit -f)");
  EXPECT_EQ(namesIn(home.root()), (std::vector<std::string>{"config", "out.gba", "program"}));
  EXPECT_EQ(ReadWholeFile(target), "old image");
}

}  // namespace
}  // namespace quarvel
