// get_file_content and save_file_content.

#include "commands/file.h"

#include <cstdlib>
#include <memory>

#include "util/files.h"
#include "util/path.h"
#include "util/utf8.h"

namespace quorvel::commands::file {
namespace {

using errors::AppError;

// `path` as the user knows it: relative to the project folder when inside it,
// without "./" components, shortened for a message.
std::string display_name(std::string path, const std::string& project_path) {
  if (!project_path.empty() && path.starts_with(project_path)) path.erase(0, project_path.size());
  // Erasing two characters leaves the second slash, so the next search finds a neighbour:
  // "a/././b" becomes "a/./b", then "a/b".
  for (auto dot = path.find("/./"); dot != std::string::npos; dot = path.find("/./")) path.erase(dot, 2);
  while (path.starts_with("./")) path.erase(0, 2);
  return util::shorten_for_message(path);
}

// Given no buffer, realpath allocates the result with malloc, hence std::free as the deleter.
std::unique_ptr<char, void (*)(void*)> real_path(const std::string& path) {
  return {path.find('\0') == std::string::npos ? ::realpath(path.c_str(), nullptr) : nullptr, std::free};
}

// Where a save of `path` may write: the path with its folder's symbolic links
// resolved, when that folder lies in the project's guides folder.
errors::Result<std::string> guide_target(const std::string& path, const quorvel::project::Project& project) {
  auto guides = project.get_real_docs_directory();
  if (!guides.ok()) return guides.error();
  const std::string full = util::join_path(project.path, path);
  // The folder part keeps its slash, so that a file in the root has the folder "/" and not an
  // empty one: "/p/guides/a.md" splits into "/p/guides/" and "a.md".
  const auto slash = full.rfind('/');
  const std::string name = full.substr(slash + 1);
  // The name is not resolved below, so ".." would climb out of the folder after the check.
  if (name.empty() || name == "." || name == "..")
    return AppError::io_error(std::make_error_code(std::errc::is_a_directory));
  // Only the folder is resolved, since realpath fails on a missing file and a save may create a
  // new one.
  const auto folder = real_path(full.substr(0, slash + 1));
  if (!folder) return AppError::io_error({errno, std::generic_category()});
  // Both sides are real paths, so "guides/../x.md" is judged by the folder it leads to.
  if (!util::is_inside_folder(folder.get(), guides.value())) {
    return AppError::refused(AppError::Kind::OutsideGuidesFolder, "it is outside the project's guides folder");
  }
  return util::join_path(folder.get(), name);
}

}  // namespace

errors::Result<std::string> get_file_content(const std::string& path, app::GuidesApp& app) {
  const auto project = app.snapshot().project;
  if (!project) return AppError::refused(AppError::Kind::NoProject, "no project is open");
  auto text = util::read_file(util::join_path(project->path, path));
  // A failed read skips this check and is returned as it is.
  if (text.ok() && !util::is_valid_utf8(text.value())) {
    return AppError::io_error(std::make_error_code(std::errc::illegal_byte_sequence));
  }
  return text;
}

errors::Result<errors::Done> save_file_content(const std::string& path, const std::string& content,
                                               app::GuidesApp& app) {
  const auto project = app.snapshot().project;
  auto fail = [&](AppError error) {
    // The right side, reason() included, is built before `message` is overwritten.
    error.message = "Could not save " + display_name(path, project ? project->path : std::string()) + ": " +
                    error.reason();
    return error;
  };
  if (!project) return fail(AppError::refused(AppError::Kind::NoProject, "no project is open"));
  auto target = guide_target(path, *project);
  if (!target.ok()) return fail(target.error());
  // The write goes to the resolved target, not to `path`, so it uses the folder that was checked.
  auto saved = util::save_file(target.value(), content);
  if (!saved.ok()) return fail(saved.error());
  return saved;
}

}  // namespace quorvel::commands::file
