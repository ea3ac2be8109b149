// Runs the built quarvel-cli as a child process, the way a script would, and
// collects what it wrote to each stream.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::test {

struct CliRun {
  int status = -1;  // exit status; 128 + signal number when a signal ended it
  std::string out;  // standard output
  std::string err;  // standard error
};

// Starts quarvel-cli of the build tree with the given arguments (without the
// program name), this process's environment with env's variables set on top,
// and stdinText on its standard input; waits for it to end.
CliRun runCli(std::vector<std::string> args,
              std::vector<std::pair<std::string, std::string>> env = {},
              std::string_view stdinText = {});

}  // namespace quarvel::test
