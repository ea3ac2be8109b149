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
};

}  // namespace quarvel
