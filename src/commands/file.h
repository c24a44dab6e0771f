// Command handlers that read project files and write guides.
#pragma once

#include <optional>
#include <string>

#include "app/guides_app.h"

namespace quorvel::commands::file {

// The text of the file at `path` (relative to the project or absolute), or
// nothing when there is no project, no such file, a folder, or not UTF-8.
std::optional<std::string> get_file_content(const std::string& path, app::GuidesApp& app);

// Replaces the file at `path` with `content`, atomically; failures are dropped.
void save_file_content(const std::string& path, const std::string& content);

}  // namespace quorvel::commands::file
