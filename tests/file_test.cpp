// Reading project files and saving guides, including the crash-safe save.

#include "commands/file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using commands::file::get_file_content;
using commands::file::save_file_content;

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileContent, ReadsRelativeAndAbsolutePathsAsTheyAre) {
  testing::TempDir project, elsewhere;
  project.write("src/a.ts", "let a = 1;\r\n");
  project.write("bom.txt", "\xEF\xBB\xBFno final line break");
  project.write("empty.txt", "");
  project.write("binary.bin", std::string("\x00\xff\x01", 3));
  const auto guide = elsewhere.write("guides/x.md", "# X");
  app::GuidesApp app;
  EXPECT_EQ(get_file_content(guide.string(), app), std::nullopt);  // no project yet

  app.open_project(project.path().string());
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"src/a.ts", "let a = 1;\r\n"},
      {guide.string(), "# X"},
      {"bom.txt", "\xEF\xBB\xBFno final line break"},
      {"empty.txt", ""},
      {"src", std::nullopt},
      {"binary.bin", std::nullopt},
      {"missing.ts", std::nullopt},
      {std::string("src/a.ts\0x", 10), std::nullopt},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(get_file_content(path, app), expected) << path;
}

TEST(FileContent, SaveReplacesTheWholeFileAndKeepsItsMode) {
  testing::TempDir dir;
  const auto file = dir.write("guide.md", "old text that is longer");
  fs::permissions(file, fs::perms(0640));
  save_file_content(file.string(), "new\r\n");
  EXPECT_EQ(testing::read_text(file), "new\r\n");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640));
  save_file_content(file.string(), "");
  EXPECT_EQ(fs::file_size(file), 0u);
  save_file_content((dir.path() / "fresh.md").string(), "created");
  EXPECT_EQ(testing::read_text(dir.path() / "fresh.md"), "created");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"fresh.md", "guide.md"}));
}

TEST(FileContent, SaveThroughASymbolicLinkReplacesItsTarget) {
  testing::TempDir dir;
  const auto target = dir.write("real/guide.md", "old");
  fs::create_symlink("real/guide.md", dir.path() / "link.md");
  save_file_content((dir.path() / "link.md").string(), "new");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.md"));
  EXPECT_EQ(testing::read_text(target), "new");
  EXPECT_EQ(entries(dir.path() / "real"), std::vector<std::string>{"guide.md"});
}

TEST(FileContent, FailedSavesChangeNothing) {
  testing::TempDir dir;
  save_file_content((dir.path() / "missing/x.md").string(), "text");
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  dir.mkdir("folder");
  save_file_content((dir.path() / "folder").string(), "text");
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));

  // A write that fails half-way (here: the file size limit) keeps the old guide.
  const auto file = dir.write("guide.md", "precious");
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  save_file_content(file.string(), std::string(100000, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(testing::read_text(file), "precious");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"folder", "guide.md"}));
}

}  // namespace
}  // namespace quorvel
