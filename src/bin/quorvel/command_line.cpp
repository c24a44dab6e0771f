// Parsing of the program's arguments and the help text.

#include "command_line.h"

#include <filesystem>

namespace quorvel::program {

// Turns the arguments into one CommandLine, and supplies the help text and the absolute form of a
// folder. Parsing runs left to right and settles help or version only after the loop, so help wins
// in either order. An unknown option ends parsing at once as misuse, even after "--help". The
// first non-option argument is the folder, and later ones are ignored.
CommandLine parse_command_line(std::span<const char* const> arguments) {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool options_ended = false;
  for (const std::string_view argument : arguments) {
    if (argument.empty()) continue;
    // A lone "-" counts as a folder, and so does anything after "--": the arguments "--" and "-x"
    // give the folder "-x".
    const bool option = !options_ended && argument.size() > 1 && argument.front() == '-';
    if (!option) {
      if (!line.folder) line.folder = std::string(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      help = true;
    } else if (argument == "--version" || argument == "-V") {
      version = true;
    } else if (argument == "--automation") {
      line.automation = true;
    } else {
      line.action = CommandLine::Action::Misuse;
      line.problem = "quorvel: unknown option " + std::string(argument) +
                     " (usage: quorvel [--help] [--version] [FOLDER])";
      return line;
    }
  }
  if (help) {
    line.action = CommandLine::Action::Help;
  } else if (version) {
    line.action = CommandLine::Action::Version;
  }
  return line;
}

std::string help_text(std::string_view version) {
  return "Usage: quorvel [OPTION]... [FOLDER]\n"
         "Quorvel " +
         std::string(version) +
         ": guides to a code base, with links to its code symbols.\n"
         "\n"
         "  FOLDER          open this project folder at start and show its guides\n"
         "  -h, --help      show this help and exit\n"
         "  -V, --version   show the version and exit\n"
         "  --automation    only for WebKitWebDriver, which passes it when a WebDriver\n"
         "                  session starts the program\n"
         "\n"
         "Without a display, run it under a virtual X server: xvfb-run -a quorvel\n";
}

// Works on the text of the path, so the folder need not exist and symbolic links are not resolved.
std::string absolute_folder(std::string_view folder) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(folder), error);
  if (error) path = std::filesystem::path(folder);
  // Normalising keeps a trailing slash: "/a/b/../c/" becomes "/a/c/", which the loop cuts to
  // "/a/c". The size test keeps the root "/" whole.
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace quorvel::program
