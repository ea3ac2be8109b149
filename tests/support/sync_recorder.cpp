/*
 * Puts a recording function in place of the device sync while a SyncRecorder lives, and the
 * previous one back when it ends. That function receives only the descriptor, so its log is a
 * global that recorders share: constructing a second one empties the first one's records.
 */
#include "support/sync_recorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace quarvel::test {
namespace fs = std::filesystem;
namespace {

std::vector<SyncCall> g_calls;

int recordingSync(int fd) {
  SyncCall c;
  std::error_code ec;
  // Read at the call, since a later rename changes the name; a failed read leaves the path empty.
  c.path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  struct stat st {};
  c.folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  g_calls.push_back(c);
  return ::fsync(fd);
}

}  // namespace

SyncRecorder::SyncRecorder() : previous_(setDeviceSync(recordingSync)) { g_calls.clear(); }
SyncRecorder::~SyncRecorder() { setDeviceSync(previous_); }

const std::vector<SyncCall>& SyncRecorder::calls() const { return g_calls; }
void SyncRecorder::clear() { g_calls.clear(); }

int SyncRecorder::filesNamed(const std::string& name) const {
  int n = 0;
  for (const SyncCall& c : g_calls) {
    const std::string got = c.path.filename().string();
    // A temporary file is "." + name + "." and a suffix; the blank save's link keeps it.
    if (!c.folder && (got == name || got.rfind("." + name + ".", 0) == 0)) ++n;
  }
  return n;
}

// Compares by file identity, so other spellings of dir match; a path that no longer exists does
// not count.
int SyncRecorder::foldersAt(const fs::path& dir) const {
  int n = 0;
  for (const SyncCall& c : g_calls)
    if (std::error_code ec; c.folder && fs::equivalent(c.path, dir, ec)) ++n;
  return n;
}

}  // namespace quarvel::test
