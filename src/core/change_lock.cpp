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
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // no folder yet: the write itself reports what is wrong
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  for (const Held& h : t_held)
    if (!known || (h.device == st.st_dev && h.inode == st.st_ino)) {
      ::close(fd);  // held already by an enclosing lock of this thread
      return;
    }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {  // locks not supported here
      ::close(fd);
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      throw FileBusy(file);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  t_held.push_back(Held{st.st_dev, st.st_ino, fd});
  fd_ = fd;
}

ChangeLock::~ChangeLock() {
  if (fd_ < 0) return;
  std::erase_if(t_held, [&](const Held& h) { return h.fd == fd_; });
  ::close(fd_);  // releases the lock
}

}  // namespace quarvel
