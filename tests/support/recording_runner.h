// A ProgramRunner for tests: knows which tools are "installed", records every
// call and answers with a chosen exit status; nothing is ever started.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/file_association.h"

namespace quarvel::test {

class RecordingRunner : public ProgramRunner {
 public:
  struct Call {
    std::string program;  // the name the tool was found by
    std::vector<std::string> args;
    bool operator==(const Call&) const = default;
  };

  // Every tool the association uses, installed and succeeding.
  RecordingRunner() : installed{"update-mime-database", "update-desktop-database", "xdg-mime"} {}

  std::filesystem::path find(const std::string& name) const override {
    return installed.count(name) ? std::filesystem::path("/fake/bin") / name
                                 : std::filesystem::path();
  }
  int run(const std::filesystem::path& program, const std::vector<std::string>& args) override {
    const std::string name = program.filename().string();
    calls.push_back({name, args});
    const auto it = status.find(name);
    return it == status.end() ? 0 : it->second;
  }

  std::set<std::string> installed;
  std::map<std::string, int> status;  // exit status per tool; 0 when not given
  std::vector<Call> calls;
};

}  // namespace quarvel::test
