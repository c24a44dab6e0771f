// `quorvel check` on small fixture projects: exit statuses, the three output
// formats, unreadable guides, and --fix and --upgrade changing only the
// rewritten targets (or nothing, when the guide cannot be written); and
// the bundled reader in JavaScriptCore against the editor's reader.

#include "check/check.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "check/guide_reader.h"
#include "check/project_guides.h"
#include "code_file/code_file.h"
#include "parser/languages.h"
#include "test_support.h"
#include "util/files.h"

namespace quorvel {
namespace {

// Runs the check command in process, with string streams in place of the console, so a test can
// compare the exit status and the exact text. The fixture tests build a project in a temporary
// folder, take symbol identifiers from its source, write guides whose links carry them, and often
// rewrite the source so that links break or move. An identifier for a link that should break has
// to be taken before the rewrite, since the helpers parse what is on disk at the time of the call.
// The last two suites leave the command aside and test the guide reader and the offset-to-position
// conversion directly.
struct CheckRun {
  int status;
  std::string out, err;
};

// The arguments are those after the subcommand: `check({root()})` passes just the project folder.
CheckRun check(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = check::run_check(args, out, err);
  return {status, out.str(), err.str()};
}

// GoogleTest constructs a new fixture for each test, so a test may rewrite the configuration,
// source and guides without affecting the next one.
class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
    // Tests depend on this layout: counted from zero, the name `greet` is at row 0, column 9 and
    // `helper` at row 3, column 9.
    dir_.write("src/greet.js", "function greet(name) {\n  return name;\n}\nfunction helper() {}\n");
    // The configured guides folder has to exist: a configuration that names a missing one ends the
    // run with status 2.
    dir_.mkdir("docs");
  }
  // The identifier under `version` of the first symbol named `name` in `file`.
  std::string id_of(const std::string& file, const std::string& name, const std::string& version = "0.2") {
    // The version must be the one the link will carry, because the identifier for one symbol can
    // differ between versions; the default pairs with link(), which writes "0.2".
    const auto code = code_file::CodeFile::with_parser_version((dir_.path() / file).string(), version);
    // A file that could not be opened skips the loop and ends in the same exception as an unknown
    // name. When several symbols share the name, the first in symbol order is taken.
    for (std::size_t i = 0; code && i < code->symbol_count(); ++i) {
      if (code->symbol(i).name == name) return code->symbol(i).id;
    }
    throw std::runtime_error("no symbol " + name);
  }
  // The identifier under `version` of the symbol at (row, column) of `file`.
  std::string id_at(const std::string& file, std::uint64_t row, std::uint64_t column, const std::string& version) {
    // Needed where a name occurs more than once, since id_of stops at the first. Rows and columns
    // count from zero here but from one in reports, so (0, 9) is printed as 1:10.
    const auto code = code_file::CodeFile::with_parser_version((dir_.path() / file).string(), version);
    if (!code) throw std::runtime_error("cannot read " + file);
    return code->find_symbol_in_position(row, column).value().id;
  }
  static std::string link(const std::string& name, const std::string& file, const std::string& id) {
    // The target has four parts separated by `||`: scheme, version, path and identifier. It starts
    // after `[name](`, so its column is the column of the link plus the name's length plus 3.
    return "[" + name + "](quorvels||0.2||" + file + "||" + id + ")";
  }
  std::string root() const { return dir_.path().string(); }

  testing::TempDir dir_;
};

TEST_F(CheckTest, ResolvingLinksPassAndBrokenOnesFailWithTheirPlace) {
  const std::string greet = id_of("src/greet.js", "greet");
  // The web link and the link to another guide are there to be ignored: the summary below counts
  // one symbol link.
  dir_.write("docs/intro.md", "# Intro\n\nCall " + link("greet", "src/greet.js", greet) +
                                  " first; see [docs](https://example.org) and [notes](other.md).\n");
  // Lies in the guides folder but is not Markdown, so the summary still says one guide.
  dir_.write("docs/notes.txt", "not a guide");
  const CheckRun ok = check({root()});
  EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
  EXPECT_EQ(ok.out, "1 guides, 1 symbol links, 0 broken, 0 unreadable\n");

  // Only the function's name changes; its parameters and body stay, which is what lets the check
  // suggest `hello` with the reason "renamed".
  dir_.write("src/greet.js", "function hello(name) {\n  return name;\n}\nfunction helper() {}\n");
  const CheckRun text = check({root()});
  EXPECT_EQ(text.status, 1);
  // Column 14 is where the target starts: "Call " takes 5 characters and "[greet](" 8, so 13 come
  // before it. The suggestion's 1:10 is the place of the new name in the source.
  EXPECT_EQ(text.out,
            "docs/intro.md:3:14: error: symbol link \"greet\" (src/greet.js) no longer resolves\n"
            "docs/intro.md:3:14: note: did you mean greet \u2192 hello at src/greet.js:1:10?\n"
            "1 guides, 1 symbol links, 1 broken, 0 unreadable\n");

  const CheckRun github = check({"--format", "github", root()});
  EXPECT_EQ(github.status, 1);
  // This format puts the suggestion on the same line as the error, so the first line holds the
  // whole annotation.
  EXPECT_EQ(github.out.substr(0, github.out.find('\n')),
            "::error file=docs/intro.md,line=3,col=14::symbol link \"greet\" (src/greet.js) no longer resolves; "
            "did you mean greet \u2192 hello at src/greet.js:1:10?");

  // Also covers the `--format=json` spelling; the run above passes the value as a separate
  // argument.
  const CheckRun json = check({"--format=json", root()});
  EXPECT_EQ(json.status, 1);
  const auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["guides"], 1);
  EXPECT_EQ(doc["links"], 1);
  EXPECT_EQ(doc["broken"], 1);
  EXPECT_EQ(doc["problems"][0]["line"], 3);
  EXPECT_EQ(doc["problems"][0]["column"], 14);  // where the link target starts
  EXPECT_EQ(doc["problems"][0]["id"], greet);
  EXPECT_EQ(doc["problems"][0]["suggestion"]["name"], "hello");
  EXPECT_EQ(doc["problems"][0]["suggestion"]["reason"], "renamed");
}

// Links into the languages born on "0.3" resolve, break and are fixed as
// JavaScript's are.
TEST_F(CheckTest, LinksIntoPythonAndGoResolveAndAreFixed) {
  dir_.write("src/stock.py",
             "class Stock:\n    def add(self, n):\n        return n\n\n    def drop(self, n):\n        return n\n");
  dir_.write("src/route.go",
             "package route\n\ntype R struct{}\n\nfunc (r *R) Serve(p string) string {\n\treturn p\n}\n");
  // link() writes "0.2", so these links need their own builder that pairs version "0.3" with
  // identifiers computed for "0.3".
  auto link03 = [&](const std::string& name, const std::string& file) {
    return "[" + name + "](quorvels||0.3||" + file + "||" + id_of(file, name, "0.3") + ")";
  };
  const std::string guide = "See " + link03("add", "src/stock.py") + " and " + link03("Serve", "src/route.go") + ".\n";
  dir_.write("docs/g.md", guide);
  const CheckRun ok = check({root()});
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_EQ(ok.out, "1 guides, 2 symbol links, 0 broken, 0 unreadable\n");

  // The class is renamed: the method's chain changes and --fix follows it.
  dir_.write("src/stock.py",
             "class Store:\n    def add(self, n):\n        return n\n\n    def drop(self, n):\n        return n\n");
  const CheckRun fixed = check({"--fix", root()});
  // A link that was fixed no longer counts as broken, so the run that repairs the last one already
  // succeeds.
  EXPECT_EQ(fixed.status, 0) << fixed.out;
  EXPECT_NE(fixed.out.find(": fixed: add \u2192 add at src/stock.py:2:9"), std::string::npos) << fixed.out;
  EXPECT_EQ(check({root()}).status, 0);
  // id_of now reads the renamed class, so this looks for the new identifier, in version "0.5"
  // although the link was written as "0.3".
  EXPECT_NE(testing::read_text(dir_.path() / "docs/g.md").find(id_of("src/stock.py", "add", "0.5")), std::string::npos);
}

TEST_F(CheckTest, UnreadableGuidesFailWithoutStoppingTheOthers) {
  // No symbol has this identifier, so the link is broken without any change to the source.
  dir_.write("docs/a.md", "See " + link("helper", "src/greet.js", "root:gone:helper") + ".\n");
  // The byte 0xff cannot occur in UTF-8, so decoding fails before any link is looked at.
  dir_.write("docs/b.md", std::string("bad \xff bytes\n"));
  // A reference-style link: the reader refuses the whole guide because saving it would not give
  // back the same text. Its target is therefore missing from the link count below.
  dir_.write("docs/c.md", "[x][0]\n\n[0]: quorvels||0.2||src/greet.js||root\n");  // would change on save
  dir_.write("docs/d.md", "Plain text.\n");
  const CheckRun run = check({root()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("docs/b.md: error: guide cannot be read: not UTF-8\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("docs/c.md: error: guide cannot be read: Saving would change parts of this guide\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("docs/a.md:1:14: error: symbol link \"helper\""), std::string::npos) << run.out;
  // Unreadable guides count among the 4 guides but add no links; the single link is the one in
  // a.md.
  EXPECT_NE(run.out.find("4 guides, 1 symbol links, 1 broken, 2 unreadable\n"), std::string::npos) << run.out;
}

// Enough guides for two readers: what each guide says lands in its place,
// and the report follows the guides' order (the unreadable ones first)
// whichever reader took them.
TEST_F(CheckTest, ManyGuidesAreReportedInTheirOrder) {
  const std::string greet = id_of("src/greet.js", "greet");
  std::string broken, unreadable;
  for (int i = 0; i < 24; ++i) {
    // The zero padding makes the order of the names match the order of the numbers (g02 before
    // g10), so the expected lines can be collected in loop order.
    const std::string name = "docs/g" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".md";
    // The three kinds alternate, 8 guides of each, so neighbouring guides differ in outcome. The
    // 16 links of the summary are the 8 that resolve and the 8 that are broken.
    if (i % 3 == 0) {
      dir_.write(name, "See " + link("greet", "src/greet.js", greet) + ".\n");
    } else if (i % 3 == 1) {
      dir_.write(name, "See " + link("helper", "src/greet.js", "root:gone:helper") + ".\n");
      broken += name + ":1:14: error: symbol link \"helper\" (src/greet.js) no longer resolves\n";
    } else {
      dir_.write(name, std::string("bad \xff bytes\n"));
      unreadable += name + ": error: guide cannot be read: not UTF-8\n";
    }
  }
  const CheckRun run = check({root()});
  EXPECT_EQ(run.status, 1);
  // Suggestions for the broken links sit between their lines; only the errors are compared.
  std::string errors;
  // Each slice keeps its newline, so the joined lines compare directly with the expected text. The
  // walk relies on the report ending in a newline.
  for (std::size_t at = 0, end; at < run.out.size(); at = end + 1) {
    end = run.out.find('\n', at);
    const std::string line = run.out.substr(at, end - at + 1);
    if (line.find(": error: ") != std::string::npos) errors += line;
  }
  // Comparing the whole text checks the order too: unreadable guides come first, then broken
  // links, each group in guide order.
  EXPECT_EQ(errors, unreadable + broken) << run.out;
  EXPECT_TRUE(run.out.ends_with("24 guides, 16 symbol links, 8 broken, 8 unreadable\n")) << run.out;
}

TEST_F(CheckTest, UsageErrorsAndFoldersThatAreNotProjectsExitWithTwo) {
  testing::TempDir empty;
  // Each case pairs an argument list with a part of the message it must produce; `--format`
  // appears both with an unknown value and with none.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{empty.path().string()}, "is not a Quorvel project"},
      {{"--format", "xml", root()}, "--format takes text, json or github"},
      {{"--format"}, "--format takes text, json or github"},
      {{"--frobnicate", root()}, "unexpected argument"},
      {{root(), root()}, "unexpected argument"},
  };
  for (const auto& c : cases) {
    const CheckRun run = check(c.args);
    // Status 2 means that the check could not run, as opposed to status 1 for a check that found
    // problems. The message goes to the error stream, so a report read from the output stream
    // stays free of it.
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // The configuration is valid here, but the guides folder it names does not exist.
  dir_.write("quorvel.json", R"({"directory": "missing", "exclude": []})");
  EXPECT_EQ(check({root()}).status, 2);
  const CheckRun help = check({"--help"});
  EXPECT_EQ(help.status, 0);
  // The paragraph of files without symbols names exactly the parser's extensions, in lines of at most 80
  // columns.
  const std::size_t from = help.out.find("Not checked: links to files of types without symbols (only");
  ASSERT_NE(from, std::string::npos) << help.out;
  // The paragraph ends at the first blank line. Without one, the length computed from npos runs
  // past the end and substr takes the rest of the text.
  const std::string paragraph = help.out.substr(from, help.out.find("\n\n", from) - from);
  std::vector<std::string> listed, expected;
  std::istringstream words(paragraph);
  for (std::string word; words >> word;) {
    // Only the leading dot is removed, so the help has to separate extensions by spaces alone: in
    // ".js," the comma would stay and the comparison fail.
    if (word.starts_with(".")) listed.push_back(word.substr(1));
  }
  for (const parser::LanguageInfo& language : parser::languages()) {
    expected.insert(expected.end(), language.extensions.begin(), language.extensions.end());
  }
  // Compares the order as well: the help must list extensions language by language, as
  // parser::languages() gives them.
  EXPECT_EQ(listed, expected);
  std::istringstream lines(paragraph);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(CheckTest, FixRewritesOnlyUnambiguousTargets) {
  const std::string greet = id_of("src/greet.js", "greet");
  const std::string helper = id_of("src/greet.js", "helper");
  // Unusual spacing and a CRLF line must survive untouched.
  const std::string before = "Intro  text\r\n\n* " + link("greet", "src/greet.js", greet) + " and " +
                             link("helper", "src/greet.js", helper) + "\n\n> quoted " +
                             link("helper", "src/greet.js", helper) + "\n";
  dir_.write("docs/g.md", before);
  // greet moves into a block (one same-named candidate); helper is renamed
  // (candidates with other names only: not fixed).
  dir_.write("src/greet.js", "{\n  function greet(name) {\n    return name;\n  }\n}\nfunction assist() {}\n");
  // Taken after the rewrite and for version "0.5", because this is the identifier that the fix is
  // expected to write.
  const std::string moved = id_of("src/greet.js", "greet", "0.5");

  const CheckRun run = check({"--fix", root()});
  EXPECT_EQ(run.status, 1) << run.out;  // helper stays broken
  EXPECT_NE(run.out.find(": fixed: greet \u2192 greet at src/greet.js:2:12"), std::string::npos) << run.out;
  // The fixed link carries the suggestion's identifier, of version "0.5".
  std::string expected = before;
  const std::string old_target = "0.2||src/greet.js||" + greet + ")";
  // The search text runs from the version to the closing parenthesis, so it matches the greet link
  // alone; both helper links and the unusual spacing stay in the expected text.
  expected.replace(expected.find(old_target), old_target.size(), "0.5||src/greet.js||" + moved + ")");
  EXPECT_EQ(testing::read_text(dir_.path() / "docs/g.md"), expected);

  const CheckRun again = check({root()});
  // Reports put the name of a broken link in quotes, so the quoted form finds an error about greet
  // without matching other mentions of it.
  EXPECT_EQ(again.out.find("\"greet\""), std::string::npos) << again.out;
  // The two broken links are the two references to helper, one in the list and one in the
  // quotation.
  EXPECT_NE(again.out.find("3 symbol links, 2 broken"), std::string::npos) << again.out;
}

// A fix or an upgrade that cannot be written says so, with the link, keeps
// the guide and fails the run, even the upgrade alone, which leaves every
// link resolving.
TEST_F(CheckTest, ARewriteThatCannotBeWrittenIsReportedAndTheGuideKept) {
  const std::string before = "See " + link("greet", "src/greet.js", id_of("src/greet.js", "greet")) + ".\n";
  // In the first case greet has moved into a block, so its link is broken and --fix wants to
  // write. In the second the source is unchanged and the link resolves, so status 1 can come only
  // from the failed upgrade.
  const struct {
    const char* option;
    const char* code;  // src/greet.js when the check runs
    int status;
    std::vector<std::string> said;
  } cases[] = {
      {"--fix",
       "{\n  function greet(name) {\n    return name;\n  }\n}\n",
       1,
       {"docs/g.md: warning: not fixed: cannot write the guide: File too large\n",
        "docs/g.md:1:13: error: symbol link \"greet\""}},
      {"--upgrade",
       "function greet(name) {\n  return name;\n}\n",
       1,
       {"docs/g.md: warning: not upgraded: cannot write the guide: File too large\n",
        "docs/g.md:1:13: note: not upgraded: greet (src/greet.js, 0.2): cannot write the guide: File too large\n",
        "0 upgraded, 1 not upgraded"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    dir_.write("docs/g.md", before);
    dir_.write("src/greet.js", c.code);
    // Writes past 16 bytes fail (EFBIG), whoever runs the test.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, whose default action ends the process. With
    // the signal ignored, the write fails with EFBIG instead, and the check can report it.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, which is what allows an unprivileged
    // process to raise the soft limit again afterwards.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const CheckRun run = check({c.option, root()});
    // The limit holds for the whole process, so it is lifted before anything else is written, such
    // as the next case's guide and source.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(run.status, c.status);
    for (const std::string& said : c.said) EXPECT_NE(run.out.find(said), std::string::npos) << said << "\n" << run.out;
    // A rewrite that failed must not also be announced as done.
    EXPECT_EQ(run.out.find(": fixed:"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(": upgraded:"), std::string::npos) << run.out;
    EXPECT_EQ(testing::read_text(dir_.path() / "docs/g.md"), before);
    // Lists the guides folder to show that the failed write left no partial or temporary file
    // beside the guide.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "docs")) {
      left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"g.md"});
  }
}

// --upgrade on guides in LF and CRLF, in each format: the targets of
// resolving "0.1", "0.2" and "0.4" links become "0.5" (one 0.2 identifier
// being the start of another's), every other byte stays; the rest is left and
// said why, but for a link already of "0.5".
TEST_F(CheckTest, UpgradeRewritesOnlyTheTargetsOfResolvingOlderLinks) {
  // The last line uses two undeclared or declared names side by side: `greeting` at row 4, column
  // 14 and `greet` at column 24. They give the pair of identifiers where one begins with the
  // other.
  dir_.write("src/greet.js",
             "function greet(name) {\n  return name;\n}\nfunction helper() {}\nconst pair = [greeting, greet];\n");
  // A real file of a type without symbols: its link is left for that reason and not because the
  // file is absent.
  dir_.write("notes.txt", "greet\n");
  const std::string file = "src/greet.js";
  struct Link {
    const char* name;
    const char* version;
    std::string path, id, upgraded;  // `upgraded` empty: left as it is
  };
  // The first four links resolve and are upgraded. The others are each left for a different
  // reason: no such symbol, unknown version, no symbols in the file type, already newest. The
  // "9.9" link carries a valid "0.2" identifier, so its version alone is at fault.
  const std::vector<Link> links = {
      {"greeting", "0.2", file, id_at(file, 4, 14, "0.2"), id_at(file, 4, 14, "0.5")},
      {"greet", "0.2", file, id_at(file, 4, 24, "0.2"), id_at(file, 4, 24, "0.5")},
      {"greet", "0.1", file, id_at(file, 0, 9, "0.1"), id_at(file, 0, 9, "0.5")},
      {"helper", "0.4", file, id_at(file, 3, 9, "0.4"), id_at(file, 3, 9, "0.5")},
      {"gone", "0.2", file, "root:function_declaration:gone:identifier:gone", ""},
      {"greet", "9.9", file, id_at(file, 0, 9, "0.2"), ""},
      {"notes", "0.2", "notes.txt", "root:x", ""},
      {"helper", "0.5", file, id_at(file, 3, 9, "0.5"), ""},
  };
  // Checks the premise of the test: greet's identifier is a prefix of greeting's. A rewrite that
  // searched for the identifier as plain text could then change the wrong link.
  ASSERT_TRUE(links[0].id.starts_with(links[1].id));
  // The guide with each link's target as `target` gives it.
  auto guide = [&](const std::string& eol, auto target) {
    std::string text = "Intro  text" + eol + eol;
    // The two-byte character after each link makes byte offsets and character counts drift apart
    // from one line to the next, so a rewrite that mixed them up would damage the later links.
    for (const Link& l : links) text += "* [" + std::string(l.name) + "](" + target(l) + ") \u00e9" + eol;
    return text + eol + "> end" + eol;
  };
  auto as_written = [](const Link& l) { return "quorvels||" + std::string(l.version) + "||" + l.path + "||" + l.id; };
  auto as_upgraded = [&](const Link& l) {
    return l.upgraded.empty() ? as_written(l) : "quorvels||0.5||" + l.path + "||" + l.upgraded;
  };
  for (const char* eol : {"\n", "\r\n"}) {
    for (const char* format : {"text", "json", "github"}) {
      SCOPED_TRACE(std::string(format) + (eol[0] == '\r' ? " CRLF" : " LF"));
      // The previous round upgraded the guide, so each round starts by writing the old links
      // again.
      dir_.write("docs/g.md", guide(eol, as_written));
      const CheckRun run = check({"--upgrade", "--format", format, root()});
      EXPECT_EQ(run.status, 1) << run.out << run.err;  // "gone" and the 9.9 link are broken
      // Both texts come from the same builder and differ only in the targets, so equality shows
      // that line endings, accents and spacing survived.
      EXPECT_EQ(testing::read_text(dir_.path() / "docs/g.md"), guide(eol, as_upgraded));
      if (std::string(format) == "json") {
        const auto doc = nlohmann::json::parse(run.out);
        EXPECT_EQ(doc["upgraded"], 4);
        EXPECT_EQ(doc["not_upgraded"], 3);
        std::vector<std::string> got;
        for (const auto& u : doc["upgrades"]) {
          // An upgraded entry carries `new_id` and one that was left carries `reason`; the nested
          // defaults pick whichever is present, so one list checks both kinds in order.
          got.push_back(u["name"].get<std::string>() + " " + u["version"].get<std::string>() + " " +
                        u["kind"].get<std::string>() + " " + u.value("reason", u.value("new_id", "")));
        }
        EXPECT_EQ(got, (std::vector<std::string>{
                           "greeting 0.2 upgraded " + links[0].upgraded, "greet 0.2 upgraded " + links[1].upgraded,
                           "greet 0.1 upgraded " + links[2].upgraded, "helper 0.4 upgraded " + links[3].upgraded,
                           "gone 0.2 left broken: fix it first", "greet 9.9 left unknown identifier version \"9.9\"",
                           "notes 0.2 left file type without symbols"}));
        EXPECT_EQ(doc["upgrades"][0]["line"], 3);
        EXPECT_EQ(doc["upgrades"][0]["column"], 14);
      } else {
        const std::string left_prefix = std::string(format) == "text" ? "docs/g.md:7:10: note: "
                                                                      : "::notice file=docs/g.md,line=7,col=10::";
        // The guide holds 8 links but the summary counts 7, because the link to notes.txt is not
        // counted as a symbol link. That link still appears among the 3 not upgraded.
        for (const std::string& expected :
             {std::string("docs/g.md:3:14: upgraded: greeting (src/greet.js) 0.2 \u2192 0.5\n"),
              std::string("docs/g.md:4:11: upgraded: greet (src/greet.js) 0.2 \u2192 0.5\n"),
              std::string("docs/g.md:5:11: upgraded: greet (src/greet.js) 0.1 \u2192 0.5\n"),
              std::string("docs/g.md:6:12: upgraded: helper (src/greet.js) 0.4 \u2192 0.5\n"),
              left_prefix + "not upgraded: gone (src/greet.js, 0.2): broken: fix it first\n",
              std::string("not upgraded: greet (src/greet.js, 9.9): unknown identifier version \"9.9\"\n"),
              std::string("not upgraded: notes (notes.txt, 0.2): file type without symbols\n"),
              std::string("1 guides, 7 symbol links, 2 broken, 4 upgraded, 3 not upgraded, 0 unreadable\n")}) {
          EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
        }
        // The "0.5" link is neither upgraded nor said to be left.
        EXPECT_EQ(run.out.find("helper", run.out.find("helper") + 1), std::string::npos) << run.out;
      }
    }
  }
  // The upgraded links resolve; a second upgrade has nothing left to do.
  const CheckRun plain = check({root()});
  EXPECT_NE(plain.out.find("1 guides, 7 symbol links, 2 broken, 0 unreadable\n"), std::string::npos) << plain.out;
  const CheckRun again = check({"--upgrade", root()});
  EXPECT_NE(again.out.find(", 0 upgraded, 3 not upgraded,"), std::string::npos) << again.out;
  // The last round of the loops wrote the guide with CRLF, so that is the form to compare with.
  EXPECT_EQ(testing::read_text(dir_.path() / "docs/g.md"), guide("\r\n", as_upgraded));
}

// With --fix the broken link is fixed and the resolving one upgraded in one
// write; with nothing broken the run succeeds.
TEST_F(CheckTest, FixAndUpgradeTogetherWriteBothAsNewestLinks) {
  const std::string greet = id_of("src/greet.js", "greet");
  const std::string helper = id_of("src/greet.js", "helper");
  dir_.write("docs/g.md",
             "A " + link("greet", "src/greet.js", greet) + " B " + link("helper", "src/greet.js", helper) + "\n");
  // greet moves into a block, which breaks its link. helper only moves down, from row 3 to row 5,
  // and its old identifier still resolves, so it is a case for the upgrade.
  dir_.write("src/greet.js", "{\n  function greet(name) {\n    return name;\n  }\n}\nfunction helper() {}\n");
  const CheckRun run = check({"--fix", "--upgrade", root()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("docs/g.md:1:11: fixed: greet \u2192 greet at src/greet.js:2:12\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(": upgraded: helper (src/greet.js) 0.2 \u2192 0.5\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("0 broken, 1 fixed, 1 upgraded, 0 not upgraded"), std::string::npos) << run.out;
  // The identifiers are read from the rewritten source, where greet is at row 1, column 11 and
  // helper at row 5, column 9. Finding both in the file shows that neither rewrite undid the
  // other.
  EXPECT_EQ(testing::read_text(dir_.path() / "docs/g.md"),
            "A [greet](quorvels||0.5||src/greet.js||" + id_at("src/greet.js", 1, 11, "0.5") +
                ") B [helper](quorvels||0.5||src/greet.js||" + id_at("src/greet.js", 5, 9, "0.5") + ")\n");
}

// The corpus and the expected answers come from the editor's reader under
// Node (ui/src/guide-format/readerScript.test.ts); the bundle must answer the same.
TEST(GuideReaderTest, AgreesWithTheEditorsReaderOnTheCorpus) {
  const auto text = util::read_file(QUORVEL_READER_CORPUS);
  ASSERT_TRUE(text.ok());
  const auto corpus = nlohmann::json::parse(text.value());
  // Guards against an empty or cut-off corpus, with which the loop below would pass having
  // compared little or nothing.
  ASSERT_GT(corpus.size(), 1000u);
  const auto created = check::GuideReader::create();
  ASSERT_TRUE(created.ok()) << created.error().reason();
  // One reader serves the whole corpus, so a reading that left state behind could show up as a
  // wrong answer for a later entry.
  const auto& reader = created.value();
  std::size_t with_links = 0;
  for (const auto& entry : corpus) {
    const auto& expected = entry["expected"];
    const auto got = reader->read(entry["text"].get<std::string>());
    // Stops the test at the first disagreement, because the code below takes the links or the
    // error according to this outcome.
    ASSERT_EQ(got.ok(), expected["ok"].get<bool>())
        << entry["text"] << " " << (got.ok() ? std::string() : got.error().reason());
    if (!got.ok()) {
      // For a refused guide the wording must match too, so that the user gets the same explanation
      // from either reader.
      EXPECT_EQ(got.error().reason(), expected["message"]);
      continue;
    }
    const auto& links = got.value();
    // The sizes have to agree before the loop, which uses one index for both lists.
    ASSERT_EQ(links.size(), expected["links"].size()) << entry["text"];
    with_links += links.empty() ? 0 : 1;
    for (std::size_t i = 0; i < links.size(); ++i) {
      const auto& link = expected["links"][i];
      EXPECT_EQ(links[i].name, link["name"]);
      EXPECT_EQ(links[i].version, link["version"]);
      EXPECT_EQ(links[i].path, link["path"]);
      EXPECT_EQ(links[i].id, link["id"]);
    }
  }
  // Makes sure that the comparison of links really ran: a corpus of guides without links would
  // otherwise pass on empty lists.
  EXPECT_GT(with_links, 300u);
}

TEST(TextPositionsTest, LinesAndCharacterColumnsFromOne) {
  const std::string text = "ab\n\u00e9\u00e9x\n\nz";  // "é" is two bytes
  const check::TextPositions positions(text);
  struct Case {
    std::size_t offset, line, column;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{2, 1, 3}, Case{3, 2, 1}, Case{5, 2, 2}, Case{7, 2, 3}, Case{8, 2, 4},
                        Case{9, 3, 1}, Case{10, 4, 1}, Case{11, 4, 2}}) {
    const check::Position at = positions.at(c.offset);
    EXPECT_EQ(at.line, c.line) << "offset " << c.offset;
    EXPECT_EQ(at.column, c.column) << "offset " << c.offset;
  }
  EXPECT_EQ(positions.at(std::string::npos).line, 0u);
}

}  // namespace
}  // namespace quorvel
