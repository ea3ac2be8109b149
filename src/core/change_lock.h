// Two programs that read a file, change it and write it back at the same time would
// lose one change: the second rename replaces the first. Each holds a ChangeLock from
// its read to its write, so the second waits for the first and reads its result.
#pragma once

#include <chrono>
#include <filesystem>

#include "core/files.h"

namespace quarvel {

// How long a writer waits for another one before it gives up.
inline constexpr std::chrono::milliseconds kChangeLockWait{5000};

// Another program held the lock for the whole wait; nothing was read or written.
class FileBusy : public FileError {
 public:
  explicit FileBusy(const std::filesystem::path& file);
};

// An advisory lock on the folder of `file` (links followed), so that it holds across
// the rename that replaces the file; the folder stays as it was. Locks taken again by
// the same thread while it holds one (a save that writes two settings) are granted at
// once. Where the folder cannot be locked (a file system without locks) the change goes
// ahead unlocked, as it did before. Throws FileBusy after `wait`.
class ChangeLock {
 public:
  explicit ChangeLock(const std::filesystem::path& file,
                      std::chrono::milliseconds wait = kChangeLockWait);
  ~ChangeLock();
  ChangeLock(const ChangeLock&) = delete;
  ChangeLock& operator=(const ChangeLock&) = delete;

 private:
  UniqueFd fd_;  // the locked folder, when this object took the lock
};

}  // namespace quarvel
