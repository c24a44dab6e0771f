// The command router: selection by name, argument decoding and its failure
// texts, answer forms and key order.

#include "commands/router.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "parser/languages.h"
#include "test_support.h"

namespace quorvel {
namespace {

using commands::Answer;
using nlohmann::json;

// Runs commands through a router built on one application object, so a project opened by one call
// stays open for later calls in the same test, while each test gets a fresh pair. A call names a
// command and passes a JSON argument object; the answer is a success flag plus a value that is
// itself JSON text, which is why expected strings carry their own quotes. Most tests use the call
// that runs a command to its end. One uses route, which gives back either a finished answer or
// work still to be run, with its ordering class. Temporary folders serve as projects.
class RouterTest : public ::testing::Test {
 protected:
  // The arguments go by pointer because the router also takes a null pointer, for a call that
  // brings no argument object.
  Answer call(const std::string& command, const json& args) { return router.call(command, &args); }

  app::GuidesApp app;
  // Must stay below app: members are constructed in declaration order, and this one is built from
  // app.
  commands::Router router{app};
};

TEST_F(RouterTest, FailuresOfSelectionAndDecoding) {
  struct Case {
    const char* command;
    json args;
    const char* failure;
  };
  // A key that is absent, spelled in another case, or looked up in an array counts as missing. A
  // key that is present with null is a type error instead, and the text names the type and value
  // found, so 3.0 is reported as a floating point and 1 as an integer.
  const Case cases[] = {
      {"Open_Project", json::object({{"path", "/x"}}), "command Open_Project not found"},
      {"", json::object(), "command  not found"},
      {"open_project", json::object(),
       "invalid args `path` for command `open_project`: command open_project missing required key path"},
      {"open_project", json::array({"/x"}),
       "invalid args `path` for command `open_project`: command open_project missing required key path"},
      {"open_project", json::object({{"path", nullptr}}),
       "invalid args `path` for command `open_project`: invalid type: null, expected a string"},
      {"open_project", json::object({{"path", 3.0}}),
       "invalid args `path` for command `open_project`: invalid type: floating point `3.0`, expected a string"},
      {"open_project", json::object({{"Path", "/x"}}),
       "invalid args `path` for command `open_project`: command open_project missing required key path"},
      // The first failing argument in declaration order answers.
      {"save_file_content", json::object(),
       "invalid args `path` for command `save_file_content`: command save_file_content missing required key path"},
      {"save_file_content", json::object({{"path", "/nowhere/x"}, {"content", 1}}),
       "invalid args `content` for command `save_file_content`: invalid type: integer `1`, expected a string"},
      {"suggest_symbols", json::object({{"filePath", "a.js"}, {"id", "root"}, {"version", "0.2"}}),
       "invalid args `name` for command `suggest_symbols`: command suggest_symbols missing required key name"},
      {"suggest_symbols", json::object({{"filePath", "a.js"}, {"id", "root"}, {"version", 2}, {"name", "x"}}),
       "invalid args `version` for command `suggest_symbols`: invalid type: integer `2`, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    // Dumping the text as JSON adds the quotes and escapes that the router's value has, so the
    // table can hold plain text.
    EXPECT_EQ(call(c.command, c.args), (Answer{false, json(c.failure).dump()}));
  }
}

TEST_F(RouterTest, CallsWithoutArgumentObject) {
  // Commands without arguments take none; the others report the first key.
  EXPECT_EQ(router.call("get_documents", nullptr), (Answer{true, "null"}));
  EXPECT_FALSE(router.call("create_guide", nullptr).ok);
}

// With no project open, get_documents and get_file_content succeed with null, whereas the two
// writing commands and get_files fail.
TEST_F(RouterTest, ProjectCommandsWithoutProjectAnswerTheirEmptyResult) {
  EXPECT_EQ(call("get_documents", json::object()), (Answer{true, "null"}));
  // The failure names the file that would have been made: the name Intro has already become
  // Intro.md.
  EXPECT_EQ(call("create_guide", json::object({{"name", "Intro"}})),
            (Answer{false, R"("Could not create Intro.md: no project is open")"}));
  EXPECT_EQ(call("save_file_content", json::object({{"path", "/nowhere/x.md"}, {"content", ""}})),
            (Answer{false, R"("Could not save /nowhere/x.md: no project is open")"}));
  // An absolute path to a file that commonly exists on Linux still gives null.
  EXPECT_EQ(call("get_file_content", json::object({{"path", "/etc/hostname"}})), (Answer{true, "null"}));
  EXPECT_FALSE(call("get_files", json::object()).ok);
}

TEST_F(RouterTest, RoutingRunsNothingAndOnlyWritesAreSerial) {
  const json none = json::object();
  // Routing only selects the command and decodes its arguments. The answer stays empty and the
  // command runs when the caller invokes work.
  auto routed = router.route("get_files", &none);
  EXPECT_FALSE(routed.answer.has_value());
  ASSERT_TRUE(routed.work);
  EXPECT_EQ(routed.order, commands::Router::Order::Parallel);
  EXPECT_FALSE(routed.work().ok);  // no project open yet
  // An unknown name leaves nothing to run, so its failure is in the answer at once.
  EXPECT_TRUE(router.route("nope", &none).answer.has_value());

  // The union of the arguments these commands need. Members a command does not know are ignored,
  // so one object decodes for all of them, and a wrong order cannot come from a decoding failure.
  const json args = {{"path", "a"}, {"content", ""}, {"name", "n"}, {"filePath", "a.js"},
                     {"row", 0u},   {"column", 0u},  {"id", "x"},   {"version", "0.1"}};
  // get_documents belongs to the serial group too, although its name suggests a plain read.
  for (const char* serial : {"open_project", "get_documents", "create_guide", "save_file_content"}) {
    EXPECT_EQ(router.route(serial, &args).order, commands::Router::Order::Serial) << serial;
  }
  for (const char* parallel :
       {"get_languages", "get_file_content", "symbols_for_file", "find_symbol_in_position", "symbol_details_from_id"}) {
    EXPECT_EQ(router.route(parallel, &args).order, commands::Router::Order::Parallel) << parallel;
  }
}

TEST_F(RouterTest, AnswersKeepKeyOrderAndExtraMembersAreIgnored) {
  testing::TempDir dir;
  dir.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
  dir.write("docs/a.md", "");
  dir.write("src/x.ts", "let x;");
  const std::string root = dir.path().string();
  const std::string name = dir.path().filename().string();

  // The numeric filePath would be a type error for a command that declares it; here it is ignored.
  // Comparing the raw text also fixes the key order, name before path.
  EXPECT_EQ(call("open_project", json::object({{"path", root}, {"filePath", 1}})),
            (Answer{true, R"([{"name":"a.md","path":")" + root + R"(/docs/a.md"}])"}));
  // A relative path is resolved against the root of the project opened just above.
  EXPECT_EQ(call("get_file_content", json::object({{"path", "src/x.ts"}, {"filePath", "zzz"}})),
            (Answer{true, R"("let x;")"}));

  // The settings change while the project is open. The next listing follows the new exclude list
  // without another open_project, so docs and quorvel.json are gone and only src is left.
  dir.write("quorvel.json", R"({"directory": "docs", "exclude": ["**/docs", "**/quorvel.json"]})");
  // The root's path is the folder's own name, while paths below it are relative to the root. A
  // file carries an empty children array.
  EXPECT_EQ(
      call("get_files", json::object()),
      (Answer{
          true,
          R"({"name":")" + name + R"(","path":")" + name +
              R"(","children":[{"name":"src","path":"src","children":[{"name":"x.ts","path":"src/x.ts","children":[]}]}]})"}));
}

// export_site writes the open project's site where it is told, answering
// the summary and each problem; it refuses without a project, a relative
// folder and the guides folder, writing nothing.
TEST_F(RouterTest, ExportSiteAnswersTheSummaryAndProblemsOrWhyNothingWasWritten) {
  // Two separate folders, because the export refuses a target that lies in the guides folder.
  testing::TempDir dir, out;
  dir.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
  dir.write("docs/a.md", "[gone](quorvels||0.3||src/x.js||root:nope)\n");
  dir.write("src/x.js", "let x;\n");
  const std::string site = (out.path() / "site").string();
  EXPECT_EQ(call("export_site", json::object({{"folder", site}})), (Answer{false, R"("no project is open")"}));

  ASSERT_TRUE(call("open_project", json::object({{"path", dir.path().string()}})).ok);
  EXPECT_EQ(call("export_site", json::object({{"folder", "site"}})),
            (Answer{false, R"("the site's folder must be an absolute path")"}));
  const Answer inside = call("export_site", json::object({{"folder", (dir.path() / "docs/site").string()}}));
  EXPECT_FALSE(inside.ok);
  EXPECT_NE(inside.value.find("lies in or holds the guides folder"), std::string::npos) << inside.value;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "docs/site"));

  const Answer exported = call("export_site", json::object({{"folder", site}}));
  ASSERT_TRUE(exported.ok) << exported.value;
  EXPECT_EQ(json::parse(exported.value),
            json({{"complete", false},
                  {"summary", "1 guides, 1 symbol links, 1 broken; 4 of 4 files written to " + site},
                  {"problems", {"docs/a.md:1:8: error: symbol link \"gone\" (src/x.js) no longer resolves"}}}));
  EXPECT_TRUE(std::filesystem::exists(out.path() / "site/guides/a.html"));
}

TEST_F(RouterTest, GetLanguagesAnswersEveryLanguageOfTheParser) {
  // No project is needed and arguments are ignored.
  const Answer answer = router.call("get_languages", nullptr);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(call("get_languages", json::object({{"x", 1}})), answer);
  // Searching the raw text pins the key order, which the parsed comparison below cannot see.
  EXPECT_NE(answer.value.find(R"({"name":"Python","extensions":["py","pyi"]})"), std::string::npos) << answer.value;
  const json items = json::parse(answer.value).at("items");
  ASSERT_EQ(items.size(), parser::languages().size());
  // Compared index by index, so the answer must also keep the order of the parser's table.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const parser::LanguageInfo& language = parser::languages()[i];
    EXPECT_EQ(items[i].at("name"), std::string(language.name));
    EXPECT_EQ(items[i].at("extensions"),
              std::vector<std::string>(language.extensions.begin(), language.extensions.end()));
  }
}

// Each step adds one thing to the same folder and so reaches the next failure: no settings file,
// then a missing guides folder, then a file in that folder's place.
TEST_F(RouterTest, OpenProjectFailuresAreBareStrings) {
  testing::TempDir dir;
  EXPECT_EQ(call("open_project", json::object({{"path", dir.path().string()}})),
            (Answer{false, R"("NoProjectFound")"}));
  dir.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
  EXPECT_EQ(call("open_project", json::object({{"path", dir.path().string()}})),
            (Answer{false, R"("GuidesFolderNotFound")"}));
  dir.write("docs", "a file, not a folder");
  EXPECT_EQ(call("open_project", json::object({{"path", dir.path().string()}})), (Answer{false, R"("InternalError")"}));
}

TEST_F(RouterTest, HostileInputsGetOrdinaryAnswers) {
  testing::TempDir dir;
  std::string noise(4096, '\0');
  // A repeatable byte pattern, starting 13, 151. As 251 is prime and does not divide 7919, each
  // value from 0 to 250 turns up, including zero bytes and bytes that are not valid UTF-8.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  dir.write("quorvel.json", noise);
  dir.write("binary.bin", noise);
  std::filesystem::resize_file(dir.write("large.txt", ""), 300u << 20);  // sparse, above the read limit

  // The settings file exists but cannot be parsed, which is told apart from a folder that has
  // none.
  EXPECT_EQ(call("open_project", json::object({{"path", dir.path().string()}})), (Answer{false, R"("InternalError")"}));
  EXPECT_EQ(call("get_file_content", json::object({{"path", "binary.bin"}})), (Answer{true, "null"}));
  EXPECT_EQ(call("get_file_content", json::object({{"path", "large.txt"}})), (Answer{true, "null"}));
  // The path is 10 MiB long (10 << 20 bytes), and the answer is the same as for an ordinary folder
  // without a project.
  EXPECT_EQ(call("open_project", json::object({{"path", std::string(10u << 20, 'x')}})),
            (Answer{false, R"("NoProjectFound")"}));
  EXPECT_EQ(call("get_file_content", json::object({{"path", std::string(10u << 20, '/')}})), (Answer{true, "null"}));
}

}  // namespace
}  // namespace quorvel
