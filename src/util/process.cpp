// posix_spawnp with both output streams on pipes, drained together with
// poll so that a child filling one pipe never blocks on it while the other
// is being read.

#include "util/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <vector>

namespace quorvel::util {
namespace {

errors::AppError os_error(int code) { return errors::AppError::io_error({code, std::generic_category()}); }

// The two ends of a pipe, closed with the object.
struct Pipe {
  std::array<int, 2> ends{-1, -1};
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    for (const int end : ends) {
      if (end >= 0) ::close(end);
    }
  }
  bool open() { return ::pipe2(ends.data(), O_CLOEXEC) == 0; }
  void close_end(std::size_t which) {
    ::close(ends.at(which));
    ends.at(which) = -1;
  }
};

// Reads both pipes to their end.
void drain(Pipe& out, Pipe& err, ProcessOutput& output) {
  std::array<pollfd, 2> watched{pollfd{out.ends[0], POLLIN, 0}, pollfd{err.ends[0], POLLIN, 0}};
  std::array<std::string*, 2> into{&output.out, &output.err};
  std::array<char, 65536> buffer{};
  std::size_t open = 2;
  while (open > 0) {
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < watched.size(); ++i) {
      if (watched.at(i).fd < 0 || watched.at(i).revents == 0) continue;
      const ssize_t got = ::read(watched.at(i).fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        watched.at(i).fd = -1;
        --open;
        continue;
      }
      into.at(i)->append(buffer.data(), static_cast<std::size_t>(got));
    }
  }
}

}  // namespace

errors::Result<ProcessOutput> run_process(std::span<const std::string> argv) {
  if (argv.empty()) return errors::AppError::invalid_input("no program to run");
  Pipe out, err;
  if (!out.open() || !err.open()) return os_error(errno);
  posix_spawn_file_actions_t actions;
  if (const int failed = posix_spawn_file_actions_init(&actions); failed != 0) return os_error(failed);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.ends[1], 2);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return os_error(spawned);
  out.close_end(1);
  err.close_end(1);
  ProcessOutput output;
  drain(out, err, output);
  // A child still writing after a failed poll gets an error instead of a full pipe.
  out.close_end(0);
  err.close_end(0);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return os_error(errno);
  }
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return output;
}

}  // namespace quorvel::util
