// The recent-projects list: its rules and its JSON file,
// {"projects": ["/newest", ...]}.

#include "recent/recent_projects.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "util/files.h"

namespace quorvel::recent {

// An empty settings path gives an empty list path, which read_recent_projects answers with an
// empty list and write_recent_projects with an IOError.
std::filesystem::path recent_projects_file(const std::filesystem::path& settings_file) {
  if (settings_file.empty()) return {};
  return settings_file.parent_path() / "recent-projects.json";
}

// "/home/a//" becomes "/home/a". Nothing else is rewritten: "." components and symbolic links
// stay, so two spellings of one folder count as two entries.
std::string normalised_project_path(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return {};
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::vector<std::string> with_project_added(std::vector<std::string> list, std::string_view path) {
  std::string kept = normalised_project_path(path);
  if (kept.empty()) return list;
  // Dropping the old entry before inserting makes a repeated add a move: adding "/b" to "/a", "/b"
  // gives "/b", "/a".
  std::erase(list, kept);
  list.insert(list.begin(), std::move(kept));
  if (list.size() > kMaxRecentProjects) list.resize(kMaxRecentProjects);
  return list;
}

std::vector<std::string> with_project_removed(std::vector<std::string> list, std::string_view path) {
  // An unkeepable path normalises to the empty string, which matches no entry of a list built by
  // with_project_added.
  std::erase(list, normalised_project_path(path));
  return list;
}

std::vector<std::string> read_recent_projects(const std::filesystem::path& file) {
  if (file.empty()) return {};
  const auto text = util::read_file(file.string());
  if (!text.ok()) return {};
  // With exceptions turned off, malformed text gives a discarded value, which fails the object
  // test below.
  const auto parsed = nlohmann::json::parse(text.value(), nullptr, false);
  if (!parsed.is_object()) return {};
  const auto projects = parsed.find("projects");
  if (projects == parsed.end() || !projects->is_array()) return {};
  // Oldest first, so that each entry added moves in front of the older ones.
  std::vector<std::string> list;
  // For "/a", "/b", "/a" the steps give "/a", then "/b", "/a", then "/a", "/b": the newest
  // position of a duplicate wins. When there are too many entries, the oldest fall off the end.
  for (auto entry = projects->rbegin(); entry != projects->rend(); ++entry) {
    if (entry->is_string()) list = with_project_added(std::move(list), entry->get_ref<const std::string&>());
  }
  return list;
}

errors::Result<errors::Done> write_recent_projects(const std::filesystem::path& file,
                                                   const std::vector<std::string>& list) {
  using errors::AppError;
  if (file.empty()) return AppError::io_error(std::make_error_code(std::errc::no_such_file_or_directory));
  std::error_code error;  // std::filesystem's own way of reporting
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return AppError::io_error(error);
  const nlohmann::json document = {{"projects", list}};
  // The replace handler writes U+FFFD for bytes that are not UTF-8, where the default handler
  // would throw on such a path.
  return util::write_file_atomic(file.string(),
                                 document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

std::vector<std::string> RecentProjects::list() const {
  const std::lock_guard lock(mutex_);
  return read_recent_projects(file_);
}

errors::Result<std::vector<std::string>> RecentProjects::add(std::string_view path) {
  return change(with_project_added, path);
}

errors::Result<std::vector<std::string>> RecentProjects::remove(std::string_view path) {
  return change(with_project_removed, path);
}

errors::Result<std::vector<std::string>> RecentProjects::change(
    std::vector<std::string> (*apply)(std::vector<std::string>, std::string_view), std::string_view path) {
  // Held from the read to the write, so that two simultaneous changes through this object cannot
  // overwrite each other. The mutex is not recursive: calling list() from here would lock it
  // twice.
  const std::lock_guard lock(mutex_);
  auto after = apply(read_recent_projects(file_), path);
  auto written = write_recent_projects(file_, after);
  if (!written.ok()) return written.error();
  return after;
}

}  // namespace quorvel::recent
