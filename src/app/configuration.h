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

// The settings file: default-config.toml in the configuration folder of the
// application "quorvels" ($XDG_CONFIG_HOME/quorvels, else ~/.config/quorvels).
// Empty when neither variable gives a usable folder.
std::filesystem::path settings_file_path();

// The data folder of the application "quorvels", for files it keeps that are
// not settings ($XDG_DATA_HOME/quorvels, else ~/.local/share/quorvels). Empty
// when neither variable gives a usable folder.
std::filesystem::path data_folder();

// Loads the record from `file`. A missing file is created, with its folders,
// holding the default record (an empty document). A file that cannot be read
// or parsed is left untouched, and the defaults are used.
GuideConfig load_guide_config(const std::filesystem::path& file);

}  // namespace quorvel::configuration
