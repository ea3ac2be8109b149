/*
 * Launches a child program with the caller's environment and reports on standard error whether it
 * started.
 */
#include "spawn_starter.h"

#include <spawn.h>

#include <iostream>

extern char** environ;

namespace quarvel::cli {

bool SpawnStarter::start(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments) {
  std::vector<std::string> args;
  args.push_back(program.native());
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These point into args, which must not grow from here on.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // No PATH search; zero says only that the child was created, not how it ends.
  const bool ok = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
  std::cerr << (ok ? "started " : "could not start ") << program.native() << '\n';
  return ok;
}

}  // namespace quarvel::cli
