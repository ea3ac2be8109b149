// `quarvel-cli project list` of a project of 100,000 records, the whole command as a
// user runs it (standard output to /dev/null); target: under 0.5 s.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "core/session.h"
#include "romlist/project.h"

// Declared at global scope because inside the unnamed namespace it would be a different variable
// from the C library's.
extern char** environ;

namespace {
namespace fs = std::filesystem;
constexpr int kRecords = 100000;

// A private program and settings folder holding the project and a BuffSize that takes it.
struct Workspace {
  fs::path root;
  fs::path project;
  Workspace() {
    std::string tmpl = (fs::temp_directory_path() / "quarvel-bench-XXXXXX").string();
    root = ::mkdtemp(tmpl.data());
    fs::create_directories(root / "program");
    fs::create_directories(root / "config" / "quarvel");
    // Written before any run, since the command is a separate process that learns of its folders
    // only through the two environment variables set below.
    quarvel::WriteWholeFile(root / "config" / "quarvel" / "Quarvel.ini",
                            "[options]\r\nBuffSize=" + std::to_string(kRecords) + "\r\n");
    ::setenv("QUARVEL_HOME", (root / "program").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    quarvel::RomBuffer roms(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      quarvel::RomEntry& e = roms[i];
      quarvel::splitPath("/roms/collection/Game " + std::to_string(i) + " (U).nes", e.FileDir,
                         e.FileName);
      e.Title = "Game " + std::to_string(i);
      e.Size = 16400 + i;
      e.Crc = "0123ABCD";
    }
    project = root / "big.qvr";
    quarvel::WriteWholeFile(project, quarvel::romlist::serializeProject(roms));
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Runs the command once and waits for it. Returns its exit code, or -1 if it could not be spawned
// or was ended by a signal, so only 0 means success.
int runList(const fs::path& project) {
  const std::string cli = QUARVEL_BIN_DIR "/quarvel-cli";
  std::string a0 = cli, a1 = "project", a2 = "list", a3 = project.string();
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Opens /dev/null as the child's standard output only; the benchmark's own output is untouched.
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Passing environ hands the child the variables Workspace set. The result is an error number,
  // not -1 with errno.
  const int rc = ::posix_spawn(&pid, cli.c_str(), &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ProjectList100k(benchmark::State& state) {
  // Made before the loop, so building the project is not timed, and kept alive until the last run
  // because its destructor deletes the files.
  const Workspace w;
  for (auto _ : state) {
    if (runList(w.project) != 0) {
      state.SkipWithError("quarvel-cli project list failed");
      return;
    }
  }
}
// The work happens in a child process, whose CPU time is not counted as this one's, so wall-clock
// time is the figure to report.
BENCHMARK(BM_ProjectList100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
