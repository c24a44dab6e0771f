// The services this program adds to the shell's own for its pages: the folder
// given on the command line, handed over once, the recent-projects list and
// the recovery copies of unsaved guides.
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
// "recovery_save" {guide, text}: keeps `text` as the recovery copy of the
//   guide at the full path `guide`; null when written, else an error text
//   "Could not keep a recovery copy: REASON".
// "recovery_load" {guide}: null when there is no usable copy, else
//   {text, saved_ms, file_ms}: the text, when it was kept and the guide
//   file's modification time now (null when the file is missing), both in ms
//   since the epoch.
// "recovery_remove" {guide}: drops the copy; null also when there was none,
//   else an error text.
shell::ProgramServices program_services(std::optional<std::string> startup_folder,
                                        const std::filesystem::path& recent_projects_file,
                                        const std::filesystem::path& recovery_folder);

}  // namespace quorvel::program
