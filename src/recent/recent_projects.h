// The list of recently opened project folders shown on the home screen: at
// most five absolute paths, newest first, no duplicates. It is kept as a small
// JSON file beside the settings file and replaced atomically on every change;
// a missing or damaged file reads as an empty list and is replaced by the next
// change.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "errors/errors.h"

namespace quorvel::recent {

inline constexpr std::size_t kMaxRecentProjects = 5;

// The list file for a settings file: recent-projects.json in the same folder.
std::filesystem::path recent_projects_file(const std::filesystem::path& settings_file);

// A folder path as the list keeps it: trailing "/" removed (except for "/"
// itself). Empty when the path cannot be kept: empty, relative, or holding a
// NUL character.
std::string normalised_project_path(std::string_view path);

// `list` with `path` in front, an earlier entry of the same folder dropped and
// the list cut to kMaxRecentProjects. An unkeepable path leaves `list` as is.
std::vector<std::string> with_project_added(std::vector<std::string> list, std::string_view path);

// `list` without `path`.
std::vector<std::string> with_project_removed(std::vector<std::string> list, std::string_view path);

// The list read from `file`: an empty list when the file is missing, cannot
// be read or is not a list file; entries that cannot be kept are skipped and
// the rest is cut as with_project_added would.
std::vector<std::string> read_recent_projects(const std::filesystem::path& file);

// Writes `list` to `file` atomically, creating its folder when missing.
// Failures are IOErrors.
errors::Result<errors::Done> write_recent_projects(const std::filesystem::path& file,
                                                   const std::vector<std::string>& list);

// The list file with its changes serialised: each call reads the file, applies
// its change, writes it back and answers the resulting list. A failed write
// is an IOError and leaves the file as it was.
class RecentProjects {
 public:
  explicit RecentProjects(std::filesystem::path file) : file_(std::move(file)) {}

  std::vector<std::string> list() const;
  errors::Result<std::vector<std::string>> add(std::string_view path);
  errors::Result<std::vector<std::string>> remove(std::string_view path);

 private:
  errors::Result<std::vector<std::string>> change(std::vector<std::string> (*apply)(std::vector<std::string>,
                                                                                    std::string_view),
                                                  std::string_view path);

  std::filesystem::path file_;
  mutable std::mutex mutex_;
};

}  // namespace quorvel::recent
