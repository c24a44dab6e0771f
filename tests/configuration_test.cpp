// The per-user settings file.

#include "app/configuration.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvel {
namespace {

TEST(Settings, FirstStartCreatesAnEmptyFileWithItsFolders) {
  testing::TempDir dir;
  // None of the folders below the temporary one exist yet, so loading has to create them as well
  // as the file. The file stays at zero bytes: no default settings are written into it.
  const auto file = dir.path() / "a/b/quorvels/default-config.toml";
  const auto config = configuration::load_guide_config(file);
  EXPECT_FALSE(config.current_project);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST(Settings, ExistingFilesAreReadAndNeverRewritten) {
  testing::TempDir dir;
  // A value of the wrong type, broken TOML and bytes that are not UTF-8 all count as no project
  // instead of failing. The file keeps its text, so a typo costs the user nothing.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"current_project = \"/home/me/app\"\n", "/home/me/app"},
      {"current_project = 3\n", std::nullopt},
      {"this is [ not toml", std::nullopt},
      {"\xff\xfe", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    const auto file = dir.write("default-config.toml", text);
    EXPECT_EQ(configuration::load_guide_config(file).current_project, expected) << text;
    EXPECT_EQ(testing::read_text(file), text);
  }
}

TEST(Settings, FileLivesInTheConfigurationFolder) {
  ::setenv("XDG_CONFIG_HOME", "/xdg", 1);
  EXPECT_EQ(configuration::settings_file_path(), "/xdg/quorvels/default-config.toml");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  ::setenv("HOME", "/home/me", 1);
  // A relative XDG_CONFIG_HOME is ignored and the path falls back to .config under HOME.
  EXPECT_EQ(configuration::settings_file_path(), "/home/me/.config/quorvels/default-config.toml");
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace quorvel
