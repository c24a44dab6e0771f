// get_file_content and save_file_content.

#include "commands/file.h"

#include "util/files.h"
#include "util/path.h"
#include "util/utf8.h"

namespace quorvel::commands::file {

std::optional<std::string> get_file_content(const std::string& path, app::GuidesApp& app) {
  auto held = app.lock();
  if (!held.project()) return std::nullopt;
  const std::string full = util::join_path(held.project()->path, path);
  std::string text;
  if (util::read_file(full, text) || !util::is_valid_utf8(text)) return std::nullopt;
  return text;
}

void save_file_content(const std::string& path, const std::string& content) {
  util::write_file_atomic(path, content);
}

}  // namespace quorvel::commands::file
