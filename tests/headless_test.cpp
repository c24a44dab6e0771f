// quorvel-headless as a process: one answer line per request line, in order.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "test_support.h"

namespace quorvel {
namespace {

std::vector<std::string> run_headless(const std::string& input, const testing::TempDir& home) {
  const auto in = home.write("requests.txt", input);
  const std::string command = "HOME=" + home.path().string() + " XDG_CONFIG_HOME= " QUORVEL_HEADLESS_PATH " < " +
                              in.string() + "; echo exit=$?";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::vector<std::string> lines;
  char buffer[65536];
  std::string line;
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    line += buffer;
    if (line.back() == '\n') {
      line.pop_back();
      lines.push_back(line);
      line.clear();
    }
  }
  ::pclose(pipe);
  return lines;
}

TEST(Headless, AnswersEveryLineInOrder) {
  testing::TempDir home;
  home.write("p/quorvel.json", R"({"directory": "docs", "exclude": []})");
  home.mkdir("p/docs");
  const std::string project = (home.path() / "p").string();
  const auto lines = run_headless(
      "{\"cmd\": \"open_project\", \"args\": {\"path\": \"" + project + "\"}}\n"
      "not json\n"
      "[1, 2]\n"
      "{\"cmd\": 7}\n"
      "{\"cmd\": \"create_guide\", \"args\": {\"name\": \"Intro\"}}\n"
      "{\"cmd\": \"get_documents\"}\n"
      "{\"cmd\": \"nope\", \"args\": null}\n"
      "{\"cmd\": \"get_file_content\", \"args\": {\"path\": \"docs/Intro.md\"}}\n",
      home);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], R"({"ok":[]})");
  EXPECT_TRUE(lines[1].starts_with(R"({"err":"request is not valid JSON)")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with(R"({"err":"a request is)")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with(R"({"err":"a request is)")) << lines[3];
  EXPECT_EQ(lines[4], R"({"ok":null})");
  EXPECT_EQ(lines[5], R"({"ok":[{"name":"Intro.md","path":")" + project + R"(/docs/Intro.md"}]})");
  EXPECT_EQ(lines[6], R"({"err":"command nope not found"})");
  EXPECT_EQ(lines[7], R"({"ok":""})");
  EXPECT_EQ(lines[8], "exit=0");
  // First start made the settings file.
  EXPECT_TRUE(std::filesystem::exists(home.path() / ".config/quorvels/default-config.toml"));
}

}  // namespace
}  // namespace quorvel
