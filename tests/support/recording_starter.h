// A ProgramStarter for tests: records every start instead of running anything.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/program_starter.h"

namespace quarvel::test {

class RecordingStarter : public ProgramStarter {
 public:
  struct Start {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    bool operator==(const Start&) const = default;
  };
  bool start(const std::filesystem::path& program,
             const std::vector<std::string>& arguments) override {
    starts.push_back({program, arguments});
    return true;
  }
  bool openDocument(const std::filesystem::path& file) override {
    opened.push_back(file);
    return true;
  }
  std::vector<Start> starts;
  std::vector<std::filesystem::path> opened;  // documents handed to the desktop
};

}  // namespace quarvel::test
