// A build that a signal ends while it writes a large image leaves no temporary file
// and the old image as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/files.h"
#include "romlist/project.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

// The hidden temporary files of a folder.
std::vector<fs::path> temporaryFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(".out.gba.", 0) == 0) found.push_back(e.path());
  return found;
}

TEST(InterruptedBuild, LeavesNoTemporaryFileAndTheOldImage) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    test::TempHome home;
    const fs::path dir = home.root() / "work";
    const fs::path out = dir / "out.gba";
    test::writeFile(dir / "pocketnes.gba", Bytes(45088, 'E'));
    const Bytes old = "the image the user has, byte for byte";
    test::writeFile(out, old);
    {
      // 16 ROMs of 2 MiB make the image large; then entries whose files are gone, each
      // with a long message on standard error. The pipe of standard error is never read,
      // so the build stops in the middle of writing, with the image partly written.
      Session s = home.session();
      for (int i = 0; i < 16; ++i) {
        const fs::path p = dir / ("big" + std::to_string(i) + ".nes");
        test::writeFile(p, test::nesRom(0, false, 2u << 20, static_cast<uint32_t>(i)));
        RomEntry& e = s.roms[s.roms.count()];
        splitPath(p, e.FileDir, e.FileName);
        e.Title = "Big " + std::to_string(i);
        e.Size = static_cast<int32_t>(fileLength(p));
      }
      const std::string longName(200, 'g');
      for (int i = 0; i < 400; ++i) {
        RomEntry& e = s.roms[s.roms.count()];
        splitPath(dir / "gone" / (longName + std::to_string(i) + ".nes"), e.FileDir, e.FileName);
        e.Title = "Gone";
        e.Size = 16400;
      }
      romlist::SaveProject(s, dir / "list.qvr");
    }

    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    ::fcntl(err[1], F_SETPIPE_SZ, 4096);
    const std::string cli = std::string(QUARVEL_BIN_DIR) + "/quarvel-cli";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(err[1], STDERR_FILENO);
      const int devnull = ::open("/dev/null", O_RDWR);
      ::dup2(devnull, STDOUT_FILENO);
      ::dup2(devnull, STDIN_FILENO);
      ::close(err[0]);
      ::execl(cli.c_str(), cli.c_str(), "build", "-e", (dir / "pocketnes.gba").c_str(), "-o",
              out.c_str(), "--project", (dir / "list.qvr").c_str(), "--force",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(err[1]);
    // Wait until the image is being written: its temporary file is there.
    bool writing = false;
    for (int i = 0; i < 6000 && !writing; ++i) {
      writing = !temporaryFiles(dir).empty();
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(writing) << "the build never began writing";
    ::kill(child, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(err[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    EXPECT_TRUE(temporaryFiles(dir).empty());
    EXPECT_TRUE(ReadWholeFile(out) == old);
  }
}

// A file size limit (ulimit -f) stops the build with a message, not a silent death.
TEST(InterruptedBuild, AFileSizeLimitEndsTheBuildWithAMessage) {
  test::TempHome home;
  const fs::path dir = home.root() / "work";
  const fs::path out = dir / "out.gba";
  test::writeFile(dir / "pocketnes.gba", Bytes(45088, 'E'));
  test::writeFile(dir / "big.nes", test::nesRom(0, false, 1u << 20, 5));
  test::writeFile(out, "the image the user has");
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit limit = before;
  limit.rlim_cur = 256 << 10;  // the child inherits it; this process writes nothing so large
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const auto r = test::runCli({"build", "-e", (dir / "pocketnes.gba").string(), "-o", out.string(),
                               (dir / "big.nes").string(), "--force"});
  ::setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("the file size limit this program runs under (ulimit -f)"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(temporaryFiles(dir).empty());
  EXPECT_EQ(ReadWholeFile(out), "the image the user has");
}

}  // namespace
}  // namespace quarvel
