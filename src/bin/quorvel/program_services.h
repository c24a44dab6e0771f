// The services this program adds to the shell's own for its pages: the folder
// given on the command line, handed over once, and the recent-projects list.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shell/bridge.h"

namespace quorvel::program {

// "startup_folder": the folder to open at start, answered to the first call
//   only (null after that, and when none was given), so a later return to the
//   home screen stays there.
// "recent_projects": the list as [{path, exists}], newest first; `exists` is
//   whether the path is a folder now.
// "recent_projects_add" {path}, "recent_projects_remove" {path}: change the
//   list and answer it as "recent_projects" does; a failed write answers an
//   error text.
shell::ProgramServices program_services(std::optional<std::string> startup_folder,
                                        const std::filesystem::path& recent_projects_file);

}  // namespace quorvel::program
