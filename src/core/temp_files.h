// The temporary files this process has open for writing, so that a signal that
// ends the program (Ctrl+C, a kill, a closed terminal) does not leave them behind.
#pragma once

#include <signal.h>

#include <filesystem>
#include <string>

namespace quarvel {

// Installs the handler for SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM
// and SIGPIPE: it removes every registered temporary file, then ends the process with
// that signal's usual status. SIGXFSZ is ignored, so that a file size limit makes a
// write fail with a message instead of ending the program. A signal
// the process was started ignoring (nohup) stays ignored. The front ends call it
// once at start; a library never changes signal handling on its own.
void removeTemporaryFilesOnSignals();

// While a TemporaryFileSignalBlock lives, this thread takes none of those signals,
// so a file is created and registered (or renamed and forgotten) as one step.
class TemporaryFileSignalBlock {
 public:
  TemporaryFileSignalBlock();
  ~TemporaryFileSignalBlock();
  TemporaryFileSignalBlock(const TemporaryFileSignalBlock&) = delete;
  TemporaryFileSignalBlock& operator=(const TemporaryFileSignalBlock&) = delete;

 private:
  sigset_t saved_;  // the thread's mask before
};

// Registers an open temporary file; returns the slot to forget it by, or -1 when
// every slot is taken or the path is too long to keep (the file is then not
// removed on a signal, but everything else works as before).
int registerTemporaryFile(const char* path);
void forgetTemporaryFile(int slot);

// A folder of its own under the temporary folder, removed with what it holds
// when this goes. Throws FileError when it cannot be made.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quarvel
