// The symbol commands through the router: argument decoding, the JSON
// answers and their null cases, identifiers followed across edits, and relink
// suggestions after renames, wraps, moves and edits.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/guides_app.h"
#include "code_file/file_cache.h"
#include "commands/router.h"
#include "test_support.h"
#include "wire/message.h"

namespace quorvel {
namespace {

using commands::Answer;
using nlohmann::json;

}  // namespace
}  // namespace quorvel

namespace quorvel::commands {
// It lives in the namespace of Answer because GoogleTest finds PrintTo by argument-dependent
// lookup. From anywhere else it would be passed over, and a failed comparison would not show the
// answer as "ok" or "err" followed by its text.
void PrintTo(const Answer& answer, std::ostream* os) { *os << (answer.ok ? "ok " : "err ") << answer.value; }
}  // namespace quorvel::commands

namespace quorvel {
namespace {

using commands::Answer;
using nlohmann::json;
using testing::kGreet;

// Each test gets its own directory, app and router. The router is built from app_, so app_ has to
// stay declared before it: members are initialised in declaration order and destroyed in reverse.
class CodeCommandsTest : public ::testing::Test {
 protected:
  // A separate step rather than part of the set-up, so that a test can write its files first, or
  // ask questions while no project is open.
  void open() { app_.open_project(dir_.path().string()); }

  // The router takes the arguments by pointer. A braced object written at the call site lives
  // until the end of that full expression, which covers the whole call.
  Answer call(const char* command, const json& args) const { return router_.call(command, &args); }

  testing::TempDir dir_;
  app::GuidesApp app_;
  commands::Router router_{app_};
};

// The identifier is the chain of node kinds from the root down to the symbol. The function's name
// follows its declaration and the symbol's own text comes last. It holds no row or column, which
// is what lets it outlive edits elsewhere in the file.
const std::string kLengthId =
    "root:function_declaration:greet:statement_block:return_statement:member_expression:property_identifier:length";

TEST_F(CodeCommandsTest, AnswersCarryTheWireShapes) {
  dir_.write("src/greet.js", kGreet);
  open();
  // Column 37 falls inside `length`, which spans columns 35 to 41. The answer is compared as text,
  // so the order of the keys and the missing spaces are part of what is checked, not just the
  // values.
  EXPECT_EQ(call("find_symbol_in_position", {{"filePath", "src/greet.js"}, {"row", 0u}, {"column", 37u}}),
            (Answer{true, R"({"kind":"property_identifier","id":")" + kLengthId +
                              R"(","name":"length","start_line":0,"start_col":35,"end_line":0,"end_col":41,)"
                              R"("parser_version":"0.1"})"}));
  // ordered_json keeps the keys in the order written here, while dump() drops the line breaks and
  // spaces. A plain json object would sort the keys, put end_col first and fail to match the wire
  // text.
  EXPECT_EQ(call("symbols_for_file", {{"filePath", "src/greet.js"}}).value,
            nlohmann::ordered_json::parse(R"({"items":[{"start_row":0,"start_col":9,"end_row":0,"end_col":14},
              {"start_row":0,"start_col":15,"end_row":0,"end_col":19},
              {"start_row":0,"start_col":30,"end_row":0,"end_col":34},
              {"start_row":0,"start_col":35,"end_row":0,"end_col":41}]})")
                .dump());
  // The answer for an identifier names its lines start_row and end_row, whereas the position query
  // above says start_line and end_line. The two shapes are not interchangeable for a caller.
  EXPECT_EQ(call("symbol_details_from_id", {{"filePath", "src/greet.js"}, {"id", kLengthId}, {"version", "0.1"}}),
            (Answer{true, R"({"start_row":0,"start_col":35,"end_row":0,"end_col":41})"}));
  // An absolute filePath replaces the project root.
  EXPECT_EQ(call("find_symbol_in_position",
                 {{"filePath", (dir_.path() / "src/greet.js").string()}, {"row", 0u}, {"column", 9u}})
                .ok,
            true);
  // Four numbers stand for each symbol: the step from the previous symbol's start row, the start
  // column, the rows from start to end, and the end column. Every symbol here is on row 0, so both
  // row numbers are 0 throughout.
  EXPECT_EQ(call("symbols_for_file", {{"filePath", "src/greet.js"}, {"form", "compact"}}).value,
            R"({"compact":[0,9,0,14,0,15,0,19,0,30,0,34,0,35,0,41]})");
  // A file that can be read but holds no symbols answers an empty list. Null is kept for queries
  // that fail, so a caller can tell the two apart.
  dir_.write("empty.rs", "");
  EXPECT_EQ(call("symbols_for_file", {{"filePath", "empty.rs"}}), (Answer{true, R"({"items":[]})"}));
}

// The text writer is a second route to the same JSON, so it is held to the dump of the message,
// character for character.
TEST(CodeRangesTextTest, MatchesTheJsonForm) {
  // The inputs cover no items at all, single zeros, numbers of one to four digits, and the largest
  // 64-bit value, whose 20 digits are the longest a field can need.
  for (const message::CodeRanges& ranges :
       {message::CodeRanges{}, message::CodeRanges{{{0, 0, 0, 0}}},
        message::CodeRanges{{{1, 22, 333, 4444}, {UINT64_MAX, 9, 10, UINT64_MAX}, {0, 1, 0, 2}}}}) {
    EXPECT_EQ(message::code_ranges_to_json_text(ranges), message::Json(ranges).dump());
  }
}

// The compact form read back as a page reads it: running sums of the row steps.
TEST(CodeRangesTextTest, CompactFormReadsBackAsTheRanges) {
  // The start rows 1, 7, 2, 2 become the steps 1, 6, -5, 0, so one step is negative. In the first
  // range the end row 333 is written as 332, its distance from row 1.
  for (const message::CodeRanges& ranges :
       {message::CodeRanges{}, message::CodeRanges{{{0, 0, 0, 0}}},
        message::CodeRanges{{{1, 22, 333, 4444}, {7, 9, 7, 12}, {2, 1, 3, 0}, {2, 5, 2, 6}}}}) {
    const auto compact = nlohmann::json::parse(message::code_ranges_to_compact_json_text(ranges))["compact"];
    // This has to stop the test when it fails: the loop indexes a const JSON array, and reading
    // past the end of one is undefined behaviour rather than an error.
    ASSERT_EQ(compact.size(), ranges.items.size() * 4);
    // The running row is signed because a step may go backwards. It is turned into an unsigned row
    // only after the step has been added.
    std::int64_t row = 0;
    for (std::size_t i = 0; i < ranges.items.size(); ++i) {
      row += compact[4 * i].get<std::int64_t>();
      const message::CodeRange read{static_cast<std::uint64_t>(row), compact[4 * i + 1].get<std::uint64_t>(),
                                    static_cast<std::uint64_t>(row + compact[4 * i + 2].get<std::int64_t>()),
                                    compact[4 * i + 3].get<std::uint64_t>()};
      EXPECT_EQ(message::Json(read), message::Json(ranges.items[i])) << i;
    }
  }
}

// The file and the project are in place, so the refused rows fail on their type or value alone.
// The last case decodes properly and reaches the lookup, which answers null because column 0 is in
// the keyword `function`.
TEST_F(CodeCommandsTest, ArgumentsAreDecodedBeforeTheCommandRuns) {
  dir_.write("greet.js", kGreet);
  open();
  const std::string prefix = "invalid args `row` for command `find_symbol_in_position`: ";
  // An error's value is itself JSON: the message goes through json(...).dump(), which adds the
  // quotes and escapes the inner ones, as in the string case. A whole number written as 3.0 is
  // still a floating point value and is refused, and -1 is an integer but out of range.
  const struct {
    json row;
    Answer answer;
  } cases[] = {
      {3.0, {false, json(prefix + "invalid type: floating point `3.0`, expected u64").dump()}},
      {-1, {false, json(prefix + "invalid value: integer `-1`, expected u64").dump()}},
      {"3", {false, json(prefix + "invalid type: string \"3\", expected u64").dump()}},
      {0u, {true, "null"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("find_symbol_in_position", {{"filePath", "greet.js"}, {"row", c.row}, {"column", 0u}}), c.answer)
        << c.row;
  }
  // This command has no default version, unlike the position and file queries, so leaving it out
  // is an argument error and not a null answer.
  EXPECT_EQ(call("symbol_details_from_id", {{"filePath", "greet.js"}, {"id", "root"}}),
            (Answer{false, json("invalid args `version` for command `symbol_details_from_id`: command "
                                "symbol_details_from_id missing required key version")
                               .dump()}));
  // Key names must match exactly; the snake case spelling counts as a missing filePath.
  EXPECT_EQ(call("symbols_for_file", {{"file_path", "greet.js"}}).ok, false);
  // An unknown form is reported as an error. Falling back to the full form would hand the caller a
  // shape it did not ask for.
  EXPECT_EQ(call("symbols_for_file", {{"filePath", "greet.js"}, {"form", "short"}}),
            (Answer{false, json("invalid args `form` for command `symbols_for_file`: invalid value: string "
                                "\"short\", expected \"full\" or \"compact\"")
                               .dump()}));
}

// A lookup that fails still answers ok with the text null; errors are for arguments that cannot be
// decoded. The position and the identifier below both name the real symbol `greet`, so each null
// is due to the one thing that was changed.
TEST_F(CodeCommandsTest, EveryFailureAnswersNull) {
  const json greet_position = {{"filePath", "greet.js"}, {"row", 0u}, {"column", 9u}};
  const json greet_id = {
      {"filePath", "greet.js"}, {"id", "root:function_declaration:greet:identifier:greet"}, {"version", "0.1"}};
  dir_.write("greet.js", kGreet);
  const Answer null{true, "null"};
  // No project open.
  EXPECT_EQ(call("symbols_for_file", {{"filePath", "greet.js"}}), null);
  EXPECT_EQ(call("find_symbol_in_position", greet_position), null);
  EXPECT_EQ(call("symbol_details_from_id", greet_id), null);

  open();
  dir_.mkdir("folder.js");
  dir_.write("bad.js", "let a = '\xff';");
  // In turn: a file that does not exist, a directory with a source extension, a file whose bytes
  // are not UTF-8, and a path that is itself not valid UTF-8. All three commands must answer null
  // for each of them.
  for (const char* path : {"missing.js", "folder.js", "bad.js", "greet.js\xff"}) {
    EXPECT_EQ(call("symbols_for_file", {{"filePath", std::string(path)}}), null) << path;
    json position = greet_position, id = greet_id;
    position["filePath"] = id["filePath"] = std::string(path);
    EXPECT_EQ(call("find_symbol_in_position", position), null) << path;
    EXPECT_EQ(call("symbol_details_from_id", id), null) << path;
  }
  // "0.6" is well-formed text, so it passes the argument decoding, but it names no known version
  // and the answer is null.
  json other_version = greet_id;
  other_version["version"] = "0.6";
  EXPECT_EQ(call("symbol_details_from_id", other_version), null);
  json unknown_id = greet_id;
  // The stored name is `greet`, so this identifier runs three letters past a real one. It must not
  // match on the shared beginning.
  unknown_id["id"] = "root:function_declaration:greet:identifier:greeting";
  EXPECT_EQ(call("symbol_details_from_id", unknown_id), null);
}

TEST_F(CodeCommandsTest, StoredIdentifiersFollowEditsUntilRenamed) {
  // The link is fixed once and reused for every edit below, as a stored link would be. It is the
  // file on disk that changes, so each answer must reflect the latest text and not an earlier
  // parse.
  const json link = {{"filePath", "app.ts"}, {"id", kLengthId}, {"version", "0.1"}};
  dir_.write("app.ts", kGreet);
  open();
  EXPECT_EQ(call("symbol_details_from_id", link).value, R"({"start_row":0,"start_col":35,"end_row":0,"end_col":41})");
  // Three lines go in above the function, so the row moves from 0 to 3 while the columns stay the
  // same. The chain of enclosing nodes is untouched and the identifier still matches.
  dir_.write("app.ts", std::string("// new header\n\nlet x = 1;\n") + kGreet);
  EXPECT_EQ(call("symbol_details_from_id", link).value, R"({"start_row":3,"start_col":35,"end_row":3,"end_col":41})");
  // The function's name is part of the identifier of everything inside it. Renaming `greet`
  // therefore breaks the link to `length`, although `length` itself was not edited.
  dir_.write("app.ts", "function hello(name) { return name.length; }");
  EXPECT_EQ(call("symbol_details_from_id", link).value, "null");

  // Both calls have the same chain and the same text, hence one identifier between them. It
  // resolves to the first, on row 0.
  dir_.write("calls.js", "a();\na();\n");
  EXPECT_EQ(call("symbol_details_from_id", {{"filePath", "calls.js"},
                                            {"id", "root:expression_statement:call_expression:identifier:a"},
                                            {"version", "0.1"}})
                .value,
            R"({"start_row":0,"start_col":0,"end_row":0,"end_col":1})");
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// The version argument: left out it means "0.1"; "0.2" and later answer the
// newer identifiers; a version that does not exist answers null; it must be text.
TEST_F(CodeCommandsTest, VersionChoosesTheIdentifierRules) {
  dir_.write("store.js", "class Store {\n  load() { return this.cache; }\n  save() { return this.cache; }\n}\n");
  open();
  // Row 2 is the `save` method, where `cache` spans columns 23 to 28. The same expression occurs
  // in `load` one row up, which is what separates the identifier rules.
  const json at_second = {{"filePath", "store.js"}, {"row", 2u}, {"column", 24u}};
  // Under "0.1" neither the class nor the method adds its name, so the uses in `load` and `save`
  // share this identifier.
  const std::string v1_id =
      "root:class_declaration:class_body:method_definition:statement_block:return_statement:member_expression:"
      "property_identifier:cache";
  // From "0.2" on the chain carries `Store` and `save`, which makes the two uses distinct.
  const std::string v2_id =
      "root:class_declaration:Store:class_body:method_definition:save:statement_block:return_statement:"
      "member_expression:property_identifier:cache";
  const struct {
    std::optional<std::string> version;
    std::optional<std::string> id;  // nothing: the answer is null
  } cases[] = {{std::nullopt, v1_id}, {"0.1", v1_id}, {"0.2", v2_id},        {"0.3", v2_id},
               {"0.4", v2_id},        {"0.5", v2_id}, {"0.6", std::nullopt}, {"", std::nullopt}};
  // The ranges do not depend on the identifier rules, so the listing without a version serves as
  // the yardstick for each known version. The check for null that follows keeps a failed listing
  // from becoming that yardstick.
  const std::string items = call("symbols_for_file", {{"filePath", "store.js"}}).value;
  ASSERT_NE(items, "null");
  for (const auto& c : cases) {
    json position = at_second, file = {{"filePath", "store.js"}};
    // The key is added only when the case has a version, because an absent key and an empty string
    // behave differently: the first means "0.1", the second answers null.
    if (c.version) position["version"] = file["version"] = *c.version;
    const Answer found = call("find_symbol_in_position", position);
    const Answer ranges = call("symbols_for_file", file);
    ASSERT_TRUE(found.ok && ranges.ok) << c.version.value_or("absent");
    if (!c.id) {
      EXPECT_EQ(found.value, "null");
      EXPECT_EQ(ranges.value, "null");
      continue;
    }
    const json symbol = json::parse(found.value);
    EXPECT_EQ(symbol["id"], *c.id);
    // The answer echoes the version that was asked for, even where several versions give the same
    // identifier. A caller must store both together to resolve the link later.
    EXPECT_EQ(symbol["parser_version"], c.version.value_or("0.1"));
    EXPECT_EQ(symbol["start_line"], 2);
    EXPECT_EQ(ranges.value, items);
  }
  // Each version resolves its own identifiers: the "0.2" one finds the
  // second use, the "0.1" one still the first, as it always did.
  EXPECT_EQ(call("symbol_details_from_id", {{"filePath", "store.js"}, {"id", v2_id}, {"version", "0.2"}}).value,
            R"({"start_row":2,"start_col":23,"end_row":2,"end_col":28})");
  EXPECT_EQ(call("symbol_details_from_id", {{"filePath", "store.js"}, {"id", v1_id}, {"version", "0.1"}}).value,
            R"({"start_row":1,"start_col":23,"end_row":1,"end_col":28})");
  // No chain under "0.2" lacks the class and method names here, so the older identifier finds
  // nothing instead of being matched loosely.
  EXPECT_EQ(call("symbol_details_from_id", {{"filePath", "store.js"}, {"id", v1_id}, {"version", "0.2"}}).value,
            "null");

  // The number 0.2 is an argument error, while the unknown text "0.6" above is a null answer.
  json numeric = at_second;
  numeric["version"] = 0.2;
  EXPECT_EQ(call("find_symbol_in_position", numeric),
            (Answer{false, json("invalid args `version` for command `find_symbol_in_position`: invalid type: "
                                "floating point `0.2`, expected a string")
                               .dump()}));
  // A version given as JSON null is not the same as one left out; it is refused.
  EXPECT_EQ(call("symbols_for_file", {{"filePath", "store.js"}, {"version", nullptr}}).ok, false);
}

// The wire answers of every symbol command are the same text whether the
// file was kept from an earlier query or parsed afresh for this one.
TEST_F(CodeCommandsTest, KeptFilesAnswerTheSameTextAsFreshParses) {
  const std::string file = std::string(QUORVEL_SOURCE_DIR) + "/ui/node_modules/typescript/lib/lib.es2015.core.d.ts";
  open();
  for (const char* version : {"0.1", "0.2"}) {
    // The cache is shared by the whole process, so it is emptied before each version; otherwise
    // the listing could come from a file kept by an earlier round or test.
    code_file::FileCache::shared().clear();
    const std::string ranges = call("symbols_for_file", {{"filePath", file}, {"version", version}}).value;
    const auto items = json::parse(ranges)["items"];
    // This also protects the loop below. Its step is the item count divided by 40, which would be
    // 0 for fewer than 40 items and the loop would not end. With 200 items the step is 5 and 40
    // symbols are probed.
    ASSERT_GT(items.size(), 100u);
    EXPECT_EQ(call("symbols_for_file", {{"filePath", file}, {"version", version}}).value, ranges);
    for (std::size_t i = 0; i < items.size(); i += items.size() / 40) {
      // The column is the symbol's end, which still counts as inside it. Pairing it with the start
      // row relies on the symbol lying on a single line.
      const json at = {
          {"filePath", file}, {"row", items[i]["start_row"]}, {"column", items[i]["end_col"]}, {"version", version}};
      // The file is still kept at this point, from the listing in the first round and from the
      // last query of the previous round afterwards. Clearing the cache then forces the second,
      // identical call to parse again.
      const Answer kept = call("find_symbol_in_position", at);
      code_file::FileCache::shared().clear();
      const Answer fresh = call("find_symbol_in_position", at);
      ASSERT_EQ(kept, fresh);
      const json by_id = {{"filePath", file}, {"id", json::parse(kept.value)["id"]}, {"version", version}};
      // The fresh query just above has put the file back in the cache, so this answer comes from a
      // kept file. It is taken before the next clear; the other order would compare two fresh
      // parses.
      const Answer kept_details = call("symbol_details_from_id", by_id);
      code_file::FileCache::shared().clear();
      EXPECT_EQ(kept_details, call("symbol_details_from_id", by_id));
    }
  }
}

// Relink suggestions on small projects: the link is made on the first
// version of the code under each identifier version, then the code changes
// on disk. Every suggestion carries a "0.5" identifier.
TEST_F(CodeCommandsTest, SuggestionsFollowRenamesWrapsAndMovedFiles) {
  struct Case {
    const char* label;
    const char* link_file;
    const char* before;
    std::vector<std::pair<const char*, const char*>> after;  // files written after the link was made ("" removes)
    // The expected best suggestion, or none when `name` is null.
    const char* path;
    const char* name;
    const char* reason;
    std::uint64_t line;
  };
  // `greet` starts at row 0, column 9, right after "function ". All the sources to be linked share
  // that beginning, so one position serves for every case.
  const char* const kBefore = "function greet(name) {\n  return name;\n}\nfunction helper() {}\n";
  const Case cases[] = {
      {"renamed",
       "src/a.js",
       kBefore,
       {{"src/a.js", "function hello(name) {\n  return name;\n}\nfunction helper() {}\n"}},
       "src/a.js",
       "hello",
       "renamed",
       0},
      {"wrapped in a block",
       "src/a.js",
       kBefore,
       {{"src/a.js", "greet('x');\n{\n  function greet(name) {\n    return name;\n  }\n}\n"}},
       "src/a.js",
       "greet",
       "moved in the file",
       2},
      {"wrapped in a class",
       "src/a.js",
       kBefore,
       {{"src/a.js", "greet('x');\nclass Greeter {\n  greet(name) {\n    return name;\n  }\n}\n"}},
       "src/a.js",
       "greet",
       "moved in the file",
       2},
      {"wrapped in a module",
       "src/a.ts",
       "function greet(name: string) { return name; }\n",
       {{"src/a.ts", "namespace Words {\n  export function greet(name: string) { return name; }\n}\n"}},
       "src/a.ts",
       "greet",
       "moved in the file",
       1},
      {"file moved",
       "src/a.js",
       kBefore,
       {{"src/a.js", ""}, {"lib/words/b.js", kBefore}},
       "lib/words/b.js",
       "greet",
       "moved to another file",
       0},
      {"unrelated code",
       "src/a.js",
       kBefore,
       {{"src/a.js", "const answer = 42;\nclass Box { open() { return answer; } }\n"}},
       nullptr,
       nullptr,
       nullptr,
       0},
  };
  for (const char* version : {"0.1", "0.2", "0.3", "0.4", "0.5"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " under " + version);
      // Each run has its own directory, app and router instead of the fixture's. Files left by one
      // case would be candidates in the next: lib/words/b.js from the moved file still defines
      // `greet`, and the unrelated case expects no suggestion at all.
      testing::TempDir dir;
      dir.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
      dir.write(c.link_file, c.before);
      app::GuidesApp app;
      commands::Router router{app};
      app.open_project(dir.path().string());
      const json args = {{"filePath", c.link_file}, {"row", 0u}, {"column", 9u}, {"version", version}};
      const Answer picked = router.call("find_symbol_in_position", &args);
      ASSERT_TRUE(picked.ok);
      const json symbol = json::parse(picked.value);
      ASSERT_EQ(symbol["name"], "greet");
      const json query = {{"filePath", c.link_file}, {"id", symbol["id"]}, {"version", version}, {"name", "greet"}};
      // While the link resolves there is nothing to suggest.
      EXPECT_EQ(router.call("suggest_symbols", &query), (Answer{true, "[]"}));

      // The project stays open while its files change, so the second query has to work from what
      // is on disk now. An empty text stands for removal, tested by its first character.
      for (const auto& [file, text] : c.after) {
        if (*text) {
          dir.write(file, text);
        } else {
          std::filesystem::remove(dir.path() / file);
        }
      }
      const Answer answer = router.call("suggest_symbols", &query);
      ASSERT_TRUE(answer.ok) << answer.value;
      const json found = json::parse(answer.value);
      ASSERT_TRUE(found.is_array());
      EXPECT_LE(found.size(), 5u);
      // With nothing that resembles the link, the answer is an empty array and not null, the same
      // text as for a link that still resolves.
      if (!c.name) {
        EXPECT_EQ(found, json::array());
        continue;
      }
      ASSERT_FALSE(found.empty());
      EXPECT_EQ(found[0]["filePath"], c.path);
      EXPECT_EQ(found[0]["reason"], c.reason);
      EXPECT_EQ(found[0]["symbol"]["name"], c.name);
      EXPECT_EQ(found[0]["symbol"]["start_line"], c.line);
      // The suggestion is the "0.5" symbol at its place, and resolves there.
      const json at = {{"filePath", found[0]["filePath"]},
                       {"row", found[0]["symbol"]["start_line"]},
                       {"column", found[0]["symbol"]["start_col"]},
                       {"version", "0.5"}};
      // The whole symbol object is compared, so a suggestion can be stored as it is and behaves
      // like a fresh pick at that place, whichever version the broken link had.
      EXPECT_EQ(found[0]["symbol"], json::parse(router.call("find_symbol_in_position", &at).value));
      const json details = {{"filePath", found[0]["filePath"]}, {"id", found[0]["symbol"]["id"]}, {"version", "0.5"}};
      const Answer resolved = router.call("symbol_details_from_id", &details);
      EXPECT_EQ(json::parse(resolved.value)["start_row"], c.line);
    }
  }
}

// A link deep in nested code whose place is gone: the same name nearest in
// depth keeps the most of its place (its chain holds more than 64 parts), a
// level deeper before a level shallower, which drops two of the old parts.
TEST_F(CodeCommandsTest, ADeepLinkIsOfferedTheSymbolsNearestInDepth) {
  // This builds `x = (a, (a, ... a))` with 60 levels. Each level adds four characters, "(a, ", so
  // its `a` is one column after the bracket.
  std::string before = "x = ";
  for (int level = 0; level < 60; ++level) before += "(a, ";
  before += "a" + std::string(60, ')') + ";\n";
  // The `a` 40 levels deep; the one `levels` deeper stands 4 columns on per level.
  constexpr std::uint64_t kColumn = 4 + 4 * 39 + 1;
  dir_.write("a.js", before);
  open();
  const Answer picked = call(
      "find_symbol_in_position",
      {{"filePath", "a.js"}, {"row", std::uint64_t{0}}, {"column", kColumn}, {"version", "0.5"}});
  const json linked = json::parse(picked.value);
  // If the query had hit a neighbouring `a`, the expected columns below would be measured from the
  // wrong place.
  ASSERT_EQ(linked["start_col"], kColumn);
  std::string after = before;
  // One letter is replaced by another, so no column shifts and the nesting stays the same; only
  // the linked name is gone.
  after[kColumn] = 'b';
  dir_.write("a.js", after);
  const json query = {{"filePath", "a.js"}, {"id", linked["id"]}, {"version", "0.5"}, {"name", "a"}};
  const json found = json::parse(call("suggest_symbols", query).value);
  std::vector<std::uint64_t> columns;
  for (const json& s : found) {
    EXPECT_EQ(s["reason"], "moved in the file");
    columns.push_back(s["symbol"]["start_col"]);
  }
  // With the link at 161 the order is 165, 157, 169, 153, 173: one level deeper, one shallower,
  // two deeper, two shallower, three deeper. The list ends at five suggestions, so 149 is left
  // out.
  EXPECT_EQ(columns, (std::vector<std::uint64_t>{kColumn + 4, kColumn - 4, kColumn + 8, kColumn - 8, kColumn + 12}));
}

// A "0.3" link breaks when its statement is edited; the symbols with its
// chain are offered first, the one at its offset in the statement before
// the others, then the same name elsewhere. The ending of a copy among
// identical statements (`:#N/M`) is no part of the place either. Among
// hundreds of equal candidates those first in the file are offered (the
// ranking keeps only the best few as they come); the edited copy, no longer
// spelled by its offset, after them.
TEST_F(CodeCommandsTest, AnEditedStatementOffersTheSymbolsOfItsChainFirst) {
  using Found = std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t>>;  // reason, line, column
  // The cases below hold pointers into this string and into the edited one, so both must outlive
  // them and stay unmodified.
  std::string many;
  for (int copy = 0; copy < 300; ++copy) many += "greet();\n";
  const std::string many_edited = "greet(1);\n" + many.substr(std::string_view("greet();\n").size());
  const struct {
    const char* label;
    const char* before;
    std::uint64_t row, column;  // the linked symbol
    const char* after;
    Found expected;
  } cases[] = {
      {"two in one statement",
       "function greet() {}\nconst pair = [greet, greet];\n",
       1,
       21,
       "function greet() {}\nconst pair = [greet, greet, 1];\n",
       {{"edited in place", 1, 21}, {"edited in place", 1, 14}, {"moved in the file", 0, 9}}},
      {"a copy of identical statements",
       "greet();\ngreet();\n",
       1,
       0,
       "greet();\ngreet(1);\n",
       {{"edited in place", 0, 0}, {"edited in place", 1, 0}}},
      {"one of many identical statements",
       many.c_str(),
       0,
       0,
       many_edited.c_str(),
       {{"edited in place", 1, 0},
        {"edited in place", 2, 0},
        {"edited in place", 3, 0},
        {"edited in place", 4, 0},
        {"edited in place", 5, 0}}},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case rewrites the same a.js, so a leftover parse from the previous case would show up
    // as a wrong start column or a wrong suggestion.
    dir_.write("a.js", c.before);
    const Answer picked = call("find_symbol_in_position",
                               {{"filePath", "a.js"}, {"row", c.row}, {"column", c.column}, {"version", "0.3"}});
    const json linked = json::parse(picked.value);
    ASSERT_EQ(linked["start_col"], c.column);
    const json query = {{"filePath", "a.js"}, {"id", linked["id"]}, {"version", "0.3"}, {"name", "greet"}};
    EXPECT_EQ(call("suggest_symbols", query), (Answer{true, "[]"}));

    dir_.write("a.js", c.after);
    const json found = json::parse(call("suggest_symbols", query).value);
    // The results are collected in the order given and compared as a list, so the ranking is
    // checked along with the contents.
    Found got;
    for (const json& s : found) got.emplace_back(s["reason"], s["symbol"]["start_line"], s["symbol"]["start_col"]);
    EXPECT_EQ(got, c.expected) << linked["id"];
    for (const json& s : found) EXPECT_EQ(s["symbol"]["parser_version"], "0.5");
  }
}

}  // namespace
}  // namespace quorvel
