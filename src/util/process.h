// Running another program as a child process, without a shell: the
// arguments reach it exactly as given.
#pragma once

#include <span>
#include <string>

#include "errors/errors.h"

namespace quorvel::util {

// What a finished child process left: its exit status (128 + the signal's
// number when a signal ended it) and everything it wrote.
struct ProcessOutput {
  int status = 0;
  std::string out, err;
};

// Runs the program `argv[0]` (looked up in PATH when it holds no "/") with
// `argv` as its arguments, standard input from /dev/null, and waits for it,
// collecting standard output and standard error. A program that cannot be
// started is an IOError (ENOENT when it is not found); an empty `argv` is
// InvalidInput.
errors::Result<ProcessOutput> run_process(std::span<const std::string> argv);

}  // namespace quorvel::util
