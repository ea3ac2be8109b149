// Records every fsync the writers ask for, by the path the descriptor had then,
// so that a test can tell which file or folder reached the device and when.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/files.h"

namespace quarvel::test {

struct SyncCall {
  std::filesystem::path path;  // the file or folder, as the kernel named it at the call
  bool folder = false;
};

// While it lives, the writers' syncs are recorded (and still done).
class SyncRecorder {
 public:
  SyncRecorder();
  ~SyncRecorder();
  SyncRecorder(const SyncRecorder&) = delete;
  SyncRecorder& operator=(const SyncRecorder&) = delete;

  const std::vector<SyncCall>& calls() const;
  void clear();
  // The syncs of files (not folders) whose name ends in `name`'s temporary-file form
  // or is `name` itself, and of the folder `dir`.
  int filesNamed(const std::string& name) const;
  int foldersAt(const std::filesystem::path& dir) const;

 private:
  DeviceSync previous_;
};

}  // namespace quarvel::test
