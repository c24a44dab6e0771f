// Loading and first-start creation of the per-user settings file.

#include "app/configuration.h"

#include <cstdlib>
#include <system_error>
#include <toml++/toml.h>

#include "util/files.h"

namespace quorvel::configuration {

namespace {

// The application's folder of one XDG kind: below the absolute path in
// `variable`, else below `in_home` in the home folder; empty without either.
std::filesystem::path user_folder(const char* variable, const char* in_home) {
  if (const char* xdg = std::getenv(variable); xdg && *xdg == '/') return std::filesystem::path(xdg) / "quorvels";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / in_home / "quorvels";
  }
  return {};
}

}  // namespace

std::filesystem::path settings_file_path() {
  auto folder = user_folder("XDG_CONFIG_HOME", ".config");
  return folder.empty() ? folder : folder / "default-config.toml";
}

std::filesystem::path data_folder() { return user_folder("XDG_DATA_HOME", ".local/share"); }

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
