// How quarvel-cli starts the emulator and the flashing program after a build.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/program_starter.h"

namespace quarvel::cli {

// Starts a program with posix_spawn: the arguments as given, no shell, not waited for.
class SpawnStarter : public ProgramStarter {
 public:
  bool start(const std::filesystem::path& program,
             const std::vector<std::string>& arguments) override;
};

}  // namespace quarvel::cli
