// Loading and first-start creation of the per-user settings file.

#include "app/configuration.h"

#include <cstdlib>
#include <system_error>
#include <toml++/toml.h>

#include "util/files.h"

namespace quorvel::configuration {

std::filesystem::path settings_file_path() {
  std::filesystem::path folder;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    folder = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return folder / "quorvels" / "default-config.toml";
}

GuideConfig load_guide_config(const std::filesystem::path& file) {
  GuideConfig config;
  if (file.empty()) return config;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    if (error) return config;
    std::filesystem::create_directories(file.parent_path(), error);
    if (!error) util::write_file_atomic(file.string(), "");
    return config;
  }
  const auto text = util::read_file(file.string());
  if (!text.ok()) return config;
  try {
    const toml::table table = toml::parse(text.value());
    if (auto project = table["current_project"].value<std::string>()) config.current_project = *project;
  } catch (const toml::parse_error&) {
    // An invalid file is left as it is; the defaults stand.
  }
  return config;
}

}  // namespace quorvel::configuration
