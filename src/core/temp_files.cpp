#include "core/temp_files.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/files.h"

namespace quarvel {
namespace {

// A fixed table: the handler may neither allocate nor lock. A slot is Filling while
// its path is copied in, so the handler only ever reads complete paths.
enum SlotState : int { kFree = 0, kFilling = 1, kReady = 2 };
constexpr int kSlots = 32;

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads these");

// Constant-initialised, so it costs no start-up work and its pages stay untouched until used.
constinit Slot g_slots[kSlots];

// Every signal whose default action ends the process and that a user, a script or a
// closed pipe sends in ordinary use; SIGKILL cannot be caught (the next writer beside
// the file removes what it leaves).
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE};

extern "C" void removeAndEnd(int sig) {
  const int savedErrno = errno;
  for (Slot& slot : g_slots)
    if (slot.state.load(std::memory_order_acquire) == kReady) ::unlink(slot.path);
  errno = savedErrno;
  // The handler was installed with SA_RESETHAND, so the signal now has its default
  // action; it stays blocked until this handler returns and then ends the process.
  ::raise(sig);
}

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void removeTemporaryFilesOnSignals() {
  for (const int sig : kSignals) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = removeAndEnd;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &sa, nullptr);
  }
  // A file size limit (ulimit -f) would end the process in the middle of a write;
  // ignored, the write fails with EFBIG and the writer reports it like any write error.
  ::signal(SIGXFSZ, SIG_IGN);
}

TemporaryFileSignalBlock::TemporaryFileSignalBlock() {
  const sigset_t set = endingSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

TemporaryFileSignalBlock::~TemporaryFileSignalBlock() {
  ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

int registerTemporaryFile(const char* path) {
  const size_t n = std::strlen(path);
  if (n >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
      continue;
    std::memcpy(g_slots[i].path, path, n + 1);
    g_slots[i].state.store(kReady, std::memory_order_release);
    return i;
  }
  return -1;
}

void forgetTemporaryFile(int slot) {
  if (slot >= 0 && slot < kSlots) g_slots[slot].state.store(kFree, std::memory_order_release);
}

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  std::string name = (dir / (prefix + "XXXXXX")).string();
  // Made with mode 0700: nobody else can put or swap files in it.
  if (!::mkdtemp(name.data())) throw FileError(name, std::strerror(errno));
  path_ = name;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace quarvel
