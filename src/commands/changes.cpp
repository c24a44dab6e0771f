// watch_changes: the watcher's generation under the settle rule, and file stamps.

#include "commands/changes.h"

#include <sys/stat.h>

#include <memory>

#include "util/path.h"
#include "watch/watch.h"

namespace quorvel::commands::changes {

// The stamp joins three facts: a file changed at 12 s and 5 ns, 40 bytes long, inode 7, gives
// "12000000005:40:7". The inode tells a replacement apart even when time and size are the same.
std::optional<std::string> file_stamp(const std::string& path) {
  // c_str() ends at the first NUL, so such a path would stamp another file.
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return std::to_string(nanoseconds) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_ino);
}

Changes watch_changes(std::uint64_t since, const std::string& guide, const std::string& file, app::GuidesApp& app) {
  const auto [project, watcher] = app.snapshot();
  const std::string folder = project ? project->path : std::string();
  // Relative paths mean nothing without a project.
  const auto resolved = [&folder](const std::string& path) {
    // The empty string makes file_stamp answer nothing.
    if (path.empty() || (folder.empty() && path.front() != '/')) return std::string();
    return util::join_path(folder, path);
  };
  Changes changes;
  // Without a watcher `generation` stays 0 and `tree` false, but the two stamps are still taken.
  if (watcher) {
    const auto tree = watch::tree_changes(since, watcher->snapshot(), watch::Clock::now());
    changes.generation = tree.generation;
    changes.tree = tree.tree;
  }
  changes.guide = file_stamp(resolved(guide));
  changes.file = file_stamp(resolved(file));
  return changes;
}

}  // namespace quorvel::commands::changes
