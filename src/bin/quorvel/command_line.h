// The program's command line: an optional project folder to open at start,
// --help, --version, and --automation (passed by WebKitWebDriver). Parsing
// never touches the display, so help and version work without one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::program {

struct CommandLine {
  enum class Action { Run, Help, Version, Misuse };
  Action action = Action::Run;
  bool automation = false;
  // The first folder given, as typed; later ones are ignored, as the folder
  // picker opens only the first of several chosen folders.
  std::optional<std::string> folder;
  // For Misuse: the one line that says what was wrong.
  std::string problem;
};

// Reads the arguments after the program name. Options may come in any order;
// "--" ends them, so that a folder whose name starts with "-" can be given.
CommandLine parse_command_line(std::span<const char* const> arguments);

// The text --help prints.
std::string help_text(std::string_view version);

// The folder as an absolute path without "." or ".." parts or a trailing "/",
// relative paths taken from the current folder. Symbolic links are kept.
std::string absolute_folder(std::string_view folder);

}  // namespace quorvel::program
