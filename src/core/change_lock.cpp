#include "core/change_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

namespace quarvel {
namespace fs = std::filesystem;

FileBusy::FileBusy(const fs::path& file)
    : FileError(file, "another program is writing it; try again when it is done") {}

namespace {

struct Held {
  dev_t device;
  ino_t inode;
  int fd;
};
// The folders this thread holds locked; another thread of this process must wait
// like another program.
thread_local std::vector<Held> t_held;

}  // namespace

ChangeLock::ChangeLock(const fs::path& file, std::chrono::milliseconds wait) {
  const fs::path real = resolveLinks(file);
  const fs::path dir = real.has_parent_path() ? real.parent_path() : fs::path(".");
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return;  // no folder yet: the write itself reports what is wrong
  struct stat st {};
  const bool known = ::fstat(fd.get(), &st) == 0;
  for (const Held& h : t_held)
    if (!known || (h.device == st.st_dev && h.inode == st.st_ino))
      return;  // held already by an enclosing lock of this thread
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;  // locks not supported here
    if (std::chrono::steady_clock::now() >= deadline) throw FileBusy(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  t_held.push_back(Held{st.st_dev, st.st_ino, fd.get()});
  fd_ = std::move(fd);
}

ChangeLock::~ChangeLock() {
  if (!fd_) return;
  std::erase_if(t_held, [&](const Held& h) { return h.fd == fd_.get(); });
  // Closing the descriptor releases the lock.
}

}  // namespace quarvel
