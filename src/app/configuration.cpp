// Loading and first-start creation of the per-user settings file.

#include "app/configuration.h"

#include <system_error>
#include <toml++/toml.h>

#include "platform/platform.h"
#include "util/files.h"

namespace quorvel::configuration {

namespace {

// The application's own folder in one of the user's folders; empty when the
// user's folder is not known.
std::filesystem::path app_folder(const errors::Result<std::filesystem::path>& user_folder) {
  return user_folder.ok() ? user_folder.value() / "quorvels" : std::filesystem::path();
}

}  // namespace

std::filesystem::path settings_file_path() {
  auto folder = app_folder(platform::user_config_folder());
  return folder.empty() ? folder : folder / "default-config.toml";
}

std::filesystem::path data_folder() { return app_folder(platform::user_data_folder()); }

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
