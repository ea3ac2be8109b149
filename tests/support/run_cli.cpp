/*
 * Starts the command line program with its three standard streams on pipes, feeds its input and
 * gathers its output in one poll loop, then waits for its exit. The loop runs until both output
 * pipes are closed, and only then is the child reaped. Pipe closes leftover descriptors when
 * runCli returns or throws.
 */
#include "support/run_cli.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quarvel::test {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("runCli: " + what + ": " + std::strerror(errno));
}

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    // Close-on-exec keeps the original descriptors out of the child, while the copies made by dup2
    // stay open. Otherwise the child would hold the write end of its own input and never see that
    // input end.
    if (::pipe2(fd, O_CLOEXEC) != 0) fail("pipe");
  }
  ~Pipe() {
    closeEnd(0);
    closeEnd(1);
  }
  void closeEnd(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    // The -1 makes a second close harmless, and poll skips negative descriptors.
    fd[i] = -1;
  }
};

std::vector<std::string> mergedEnvironment(
    const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string_view kv(*e);
    const std::string_view key = kv.substr(0, kv.find('='));
    bool replaced = false;
    for (const auto& [k, v] : env) replaced = replaced || k == key;
    if (!replaced) out.emplace_back(kv);
  }
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

// The pointers lead into texts, which must stay alive and unchanged until the spawn; the closing
// null ends the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> p;
  for (auto& t : texts) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

CliRun runCli(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env,
              std::string_view stdinText) {
  args.insert(args.begin(), std::string(QUARVEL_BIN_DIR) + "/quarvel-cli");
  auto envTexts = mergedEnvironment(env);
  auto argv = pointers(args);
  auto envp = pointers(envTexts);

  Pipe in, out, err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // posix_spawn returns its error number, while fail reads errno.
    errno = spawned;
    fail("cannot start " + args[0]);
  }
  // If the parent kept the write ends of the output pipes, its reads would never reach end of
  // file.
  in.closeEnd(0);
  out.closeEnd(1);
  err.closeEnd(1);

  // A child that stops reading its input must not hang the test.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);

  CliRun run;
  size_t written = 0;
  if (stdinText.empty()) in.closeEnd(1);
  // Both outputs are read as they come, so a child filling one pipe cannot block.
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    pollfd fds[3] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}, {in.fd[1], POLLOUT, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    char buf[65536];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Pipe& p = i == 0 ? out : err;
      const ssize_t n = ::read(p.fd[0], buf, sizeof buf);
      if (n > 0)
        (i == 0 ? run.out : run.err).append(buf, size_t(n));
      else if (n == 0 || errno != EINTR)
        p.closeEnd(0);
    }
    if (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const ssize_t n = ::write(in.fd[1], stdinText.data() + written, stdinText.size() - written);
      if (n > 0) written += size_t(n);
      // A failed write, such as EPIPE from a child that closed its input, counts as all sent, so
      // the next line closes the pipe.
      if (n < 0 && errno != EINTR) written = stdinText.size();
      if (written == stdinText.size()) in.closeEnd(1);
    }
  }
  in.closeEnd(1);
  ::sigaction(SIGPIPE, &old, nullptr);

  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0)
    if (errno != EINTR) fail("waitpid");
  // A child ended by signal 9, for instance, gives 137.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return run;
}

}  // namespace quarvel::test
