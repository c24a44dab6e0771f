// watch_changes: what changed on disk since the page last looked, from the
// project watcher (the file tree) and from the files themselves (the open
// guide and the file in the code view).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/guides_app.h"

namespace quorvel::commands::changes {

struct Changes {
  // The watcher's generation, or `since` while a burst of changes settles; 0
  // when nothing is watched (no project, or a watcher that could not start).
  std::uint64_t generation = 0;
  // Whether the page should read its file tree again (watch::tree_changes).
  bool tree = false;
  // The stamps of the two files, as file_stamp gives them.
  std::optional<std::string> guide;
  std::optional<std::string> file;
};

// A stamp that changes whenever the file is rewritten or replaced:
// "MTIME_NS:SIZE:INODE" of the regular file at `path` (symbolic links
// followed), from one stat; nothing for an empty path, a missing file or
// anything but a regular file. The file is never opened.
std::optional<std::string> file_stamp(const std::string& path);

// The answer to watch_changes. `guide` and `file` are joined to the project
// folder as every command does (an absolute path stays as it is); without an
// open project only absolute paths are looked at.
Changes watch_changes(std::uint64_t since, const std::string& guide, const std::string& file, app::GuidesApp& app);

}  // namespace quorvel::commands::changes
