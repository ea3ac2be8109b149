// Starting an outside program (the emulator, the flashing program) with an
// argument list, without a shell and without waiting for it. Each front end
// supplies its own way; tests record the calls.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quarvel {

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts `program` with exactly these arguments, each one argument of the new
  // process. False when the system refused; the program is not watched after.
  virtual bool start(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments) = 0;
  // Opens a document with the desktop's own handler for its type (a text
  // file in the user's editor). False when there is none or it refused.
  virtual bool openDocument(const std::filesystem::path& /*file*/) { return false; }
};

}  // namespace quarvel
