// The per-user settings record and its TOML file. Nothing reads the record
// after start; the file exists so that later versions can keep settings.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvel::configuration {

struct GuideConfig {
  std::optional<std::string> current_project;
};

// The settings file: default-config.toml in the folder "quorvels" of the
// user's settings folder (platform::user_config_folder; on Linux
// $XDG_CONFIG_HOME/quorvels, else ~/.config/quorvels). Empty when that folder
// is not known.
std::filesystem::path settings_file_path();

// The data folder of the application "quorvels", for files it keeps that are
// not settings (platform::user_data_folder; on Linux $XDG_DATA_HOME/quorvels,
// else ~/.local/share/quorvels). Empty when that folder is not known.
std::filesystem::path data_folder();

// Loads the record from `file`. A missing file is created, with its folders,
// holding the default record (an empty document). A file that cannot be read
// or parsed is left untouched, and the defaults are used.
GuideConfig load_guide_config(const std::filesystem::path& file);

}  // namespace quorvel::configuration
