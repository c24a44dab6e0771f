// quorvel-headless as a process: one answer line per request line, in order.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "test_support.h"

// GCC names an AddressSanitizer build with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_ADDRESS_SANITIZER
#endif
#endif

namespace quorvel {
namespace {

// The lines a shell command prints.
std::vector<std::string> output_lines(const std::string& command) {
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

std::vector<std::string> run_headless(const std::string& input, const testing::TempDir& home) {
  const auto in = home.write("requests.txt", input);
  return output_lines("HOME=" + home.path().string() + " XDG_CONFIG_HOME= " QUORVEL_HEADLESS_PATH " < " + in.string() +
                      "; echo exit=$?");
}

TEST(Headless, AnswersEveryLineInOrder) {
  testing::TempDir home;
  home.write("p/quorvel.json", R"({"directory": "docs", "exclude": []})");
  home.mkdir("p/docs");
  const std::string project = (home.path() / "p").string();
  const auto lines = run_headless("{\"cmd\": \"open_project\", \"args\": {\"path\": \"" + project +
                                      "\"}}\n"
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

// Requests of 100 MB: the answers quote a few hundred bytes of them, and with
// memory too short to hold a request the runner says so and goes on.
TEST(Headless, HugeRequestsGetShortAnswers) {
  testing::TempDir home;
  const std::string huge = "head -c 100000000 /dev/zero | tr '\\0' x";
  struct Case {
    const char* name;
    std::string requests;   // shell commands printing the request lines
    const char* memory_kb;  // a limit on the runner's address space, or empty
    const char* first_answer;
  };
  const Case cases[] = {
      {"unterminated string", "printf '{\"cmd\": \"'; " + huge + "; echo", "",
       R"({"err":"request is not valid JSON: [json.exception.parse_error.101] parse error)"},
      {"command name", "printf '{\"cmd\": \"'; " + huge + "; echo '\"}'", "", R"({"err":"command xxxxxxxx)"},
      {"argument value",
       "printf '{\"cmd\": \"open_project\", \"args\": {\"path\": 1, \"x\": \"'; " + huge + "; echo '\"}}'", "",
       R"({"err":"invalid args `path` for command `open_project`: invalid type: integer `1`)"},
      {"out of memory", "printf '{\"cmd\": \"'; " + huge + "; echo", "250000",
       R"({"err":"the request is too large to )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#if defined(QUORVEL_ADDRESS_SANITIZER)
    // AddressSanitizer reserves more address space than any such limit.
    if (*c.memory_kb) continue;
#endif
    const std::string limit = *c.memory_kb ? std::string("ulimit -v ") + c.memory_kb + "; " : "";
    const auto lines = output_lines("{ " + c.requests + "; echo '{\"cmd\": \"nope\"}'; } | (" + limit +
                                    "HOME=" + home.path().string() +
                                    " XDG_CONFIG_HOME= " QUORVEL_HEADLESS_PATH "; echo exit=$?)");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with(c.first_answer)) << lines[0].substr(0, 300);
    EXPECT_LT(lines[0].size(), 1000u);
    EXPECT_EQ(lines[1], R"({"err":"command nope not found"})");
    EXPECT_EQ(lines[2], "exit=0");
  }
}

}  // namespace
}  // namespace quorvel
