// `quorvel export --format markdown` on small projects in throwaway git
// repositories: permalinks in place of exactly the written targets, the
// project in a sub-folder of its repository, broken links with and without
// --strict, and the refusals that write nothing.

#include "check/export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "code_file/code_file.h"
#include "test_support.h"
#include "util/process.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The status is 0 for a full export, 1 when links are broken, and 2 when the export is refused or
// the arguments are wrong.
struct ExportRun {
  int status;
  std::string out, err;
};

// Runs the command inside the test process with string streams for its output. The arguments start
// after the word "export".
ExportRun export_guides(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = check::run_export(args, out, err);
  return {status, out.str(), err.str()};
}

// Runs git in `folder`; its standard output.
std::string git(const fs::path& folder, std::vector<std::string> args) {
  // The identity is passed on the command line because git refuses to commit without one and the
  // machine running the tests may have none configured. With -C the tests need not change their
  // working directory.
  std::vector<std::string> argv{"git",
                                "-C",
                                folder.string(),
                                "-c",
                                "user.name=Test",
                                "-c",
                                "user.email=test@example.org",
                                "-c",
                                "init.defaultBranch=main"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto ran = util::run_process(argv);
  // Covers both a git that could not be started, where only the error's reason exists, and one
  // that ran and failed.
  if (!ran || ran->status != 0) throw std::runtime_error("git failed: " + (ran ? ran->err : ran.error().reason()));
  return ran->out;
}

// Uses all five known placeholders, so one comparison of the output checks each of them.
constexpr const char* kTemplate = "https://host.example/{commit}/{path}?s={start}&e={end}&c={start_col}";
// The leading comment puts greet on line index 1 and helper on 4, so a permalink that forgot to
// count from one would show 1 and 4 instead of 2 and 5.
constexpr const char* kGreetJs = "// greetings\nfunction greet(name) {\n  return name;\n}\nfunction helper() {}\n";

// A project at `sub` of a git repository (its root when empty), with one
// script and a guides folder.
class ExportTest : public ::testing::Test {
 protected:
  // `sub` must be empty or end in a slash, since it is joined to the file names as plain text:
  // "tools/app" would give "tools/appquorvel.json".
  void make_project(const std::string& sub = "", const std::string& script = "src/greet.js") {
    project_ = repo_->path() / sub;
    script_ = script;
    repo_->write(sub + "quorvel.json", R"({"directory": "docs", "exclude": []})");
    repo_->write(sub + script, kGreetJs);
    repo_->mkdir(sub + "docs");
  }
  // Call this after the last linked file is written; a linked file changed or added later makes
  // the export refuse with status 2.
  void commit_all() {
    git(repo_->path(), {"init", "-q"});
    git(repo_->path(), {"add", "-A"});
    git(repo_->path(), {"commit", "-q", "-m", "start"});
  }
  std::string head() const {
    const std::string out = git(repo_->path(), {"rev-parse", "HEAD"});
    // Cuts the line feed that git prints after the hash, which would otherwise end up in the
    // expected links.
    return out.substr(0, out.find('\n'));
  }
  // The target of a "0.3" link to the first symbol named `name` in the script.
  std::string target(const std::string& name) const {
    // Reads the script from disk, so make_project must have run and the script must still exist. A
    // script that does not parse ends in the same exception as a missing name.
    const auto code = code_file::CodeFile::with_parser_version((project_ / script_).string(), "0.3");
    for (std::size_t i = 0; code && i < code->symbol_count(); ++i) {
      // The four fields are the scheme, the parser version, the path from the project folder (not
      // from the repository) and the symbol's identifier.
      if (code->symbol(i).name == name) return "quorvels||0.3||" + script_ + "||" + code->symbol(i).id;
    }
    throw std::runtime_error("no symbol " + name);
  }
  std::string guide(const std::string& name) const { return testing::read_text(project_ / "docs" / name); }
  // Where the export writes when no --out is given.
  fs::path out_dir() const { return project_ / "build/guides-markdown"; }
  // Extra options go before the project folder, which stays the last argument.
  ExportRun run(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args{"--format", "markdown", "--link", kTemplate};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(project_.string());
    return export_guides(args);
  }

  // Optional so that table-driven tests can call emplace for each case, which destroys the old
  // folder and starts with one that has no repository. in_place fills it from the start, so other
  // tests can use it directly.
  std::optional<testing::TempDir> repo_{std::in_place};
  fs::path project_;
  std::string script_;
};

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Only the targets change: a CRLF line, odd spacing, a target written twice,
// links to the web and to a file without symbols stay; the other files of
// the guides folder are copied as they are.
TEST_F(ExportTest, ReplacesExactlyTheTargetsAndCopiesTheOtherFiles) {
  make_project();
  const std::string greet = target("greet"), helper = target("helper");
  const std::string text = "# Intro  \r\n\nCall [greet](" + greet + ") \u00e9 then [helper](" + helper +
                           "),\nagain [greet](" + greet + ").\n\n![logo](img/logo.png) [web](https://example.org) " +
                           "[notes](quorvels||0.3||notes.txt||root:x)\n";
  repo_->write("docs/intro.md", text);
  // The length is given because the bytes contain a NUL, at which a plain literal would be cut.
  // The NUL and the byte 0xff would also show any treatment of the image as text.
  repo_->write("docs/img/logo.png", std::string("\x89PNG\r\n\x1a\n\0\xff", 10));
  repo_->write("docs/more/draft.md", "[greet](" + greet + ")\n");  // not a guide: copied as it is
  repo_->write("notes.txt", "notes\n");
  commit_all();

  // Needs this-> because the new variable is already in scope in its own initializer and hides the
  // method.
  const ExportRun run = this->run();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  const std::string commit = head();
  // greet is at line index 1 and column index 9, which gives s=2 and c=10; helper at line index 4
  // gives s=5. Start and end lines are equal because the symbol is the name, not the whole
  // function.
  const std::string expected = replaced(
      replaced(text, greet, "https://host.example/" + commit + "/src/greet.js?s=2&e=2&c=10"), helper,
      "https://host.example/" + commit + "/src/greet.js?s=5&e=5&c=10");
  EXPECT_EQ(testing::read_text(out_dir() / "intro.md"), expected);
  EXPECT_EQ(testing::read_text(out_dir() / "img/logo.png"), std::string("\x89PNG\r\n\x1a\n\0\xff", 10));
  EXPECT_EQ(testing::read_text(out_dir() / "more/draft.md"), "[greet](" + greet + ")\n");
  // The symbol links are greet twice and helper once; the link to notes.txt is not counted. The
  // three files are the guide, the image and the draft.
  EXPECT_NE(run.out.find("1 guides, 3 symbol links, 3 rewritten, 0 broken; 3 of 3 files written to "),
            std::string::npos)
      << run.out;
  EXPECT_EQ(guide("intro.md"), text);  // the guide itself is untouched
}

// {path} is the path from the repository's root, each segment encoded.
TEST_F(ExportTest, PathsAreFromTheRepositoryRootAndPercentEncoded) {
  // Slashes stay as separators while each segment is encoded by its UTF-8 bytes: the u with umlaut
  // is C3 BC and becomes %C3%BC, the plus sign becomes %2B and the space %20.
  const struct {
    const char* sub;
    const char* script;
    const char* path;
  } cases[] = {
      {"", "src/greet.js", "src/greet.js"},
      {"tools/app/", "src/greet.js", "tools/app/src/greet.js"},
      {"my app/", "src/gr\u00fc\u00dfe+1.js", "my%20app/src/gr%C3%BC%C3%9Fe%2B1.js"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sub);
    repo_.emplace();
    make_project(c.sub, c.script);
    // The target holds the path from the project folder, src/greet.js, so the "tools/app/" in the
    // expected result has to be added by the export.
    repo_->write(std::string(c.sub) + "docs/g.md", "[greet](" + target("greet") + ")\n");
    commit_all();
    // Also covers options written with an equals sign. A template of {path} alone leaves nothing
    // but the encoded path in the link.
    const ExportRun run = export_guides({"--format=markdown", "--link={path}", project_.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing::read_text(out_dir() / "g.md"), "[greet](" + std::string(c.path) + ")\n");
  }
}

// A broken link is reported at its place and left as written while the
// rest is exported; --strict writes nothing.
TEST_F(ExportTest, BrokenLinksAreReportedAndLeftOrStopEverythingWithStrict) {
  make_project();
  // Well formed and pointing to an existing script; only the symbol is missing.
  const std::string gone = "quorvels||0.3||src/greet.js||root:function_declaration:gone";
  const std::string text = "[greet](" + target("greet") + ")\n\n[gone](" + gone + ")\n";
  repo_->write("docs/g.md", text);
  repo_->write("docs/img/a.png", "png");
  commit_all();

  // The strict run has to come first: the later run creates the output folder, and the check that
  // none exists could no longer hold.
  const ExportRun strict = run({"--strict"});
  EXPECT_EQ(strict.status, 1);
  // Line and column count from one and point at the target, not at the bracket: "[gone](" takes
  // seven characters, so the target starts at column 8.
  EXPECT_NE(strict.err.find("docs/g.md:3:8: error: symbol link \"gone\" (src/greet.js) no longer resolves\n"),
            std::string::npos)
      << strict.err;
  EXPECT_NE(strict.out.find("nothing written (--strict)"), std::string::npos) << strict.out;
  EXPECT_FALSE(fs::exists(out_dir()));

  const ExportRun loose = run();
  // The status is 1 here as well, so a caller notices the broken link even though the files were
  // written.
  EXPECT_EQ(loose.status, 1);
  EXPECT_NE(loose.err.find("docs/g.md:3:8: error: symbol link \"gone\""), std::string::npos) << loose.err;
  EXPECT_NE(loose.out.find("2 symbol links, 1 rewritten, 1 broken; 2 of 2 files written"), std::string::npos)
      << loose.out;
  const std::string written = testing::read_text(out_dir() / "g.md");
  EXPECT_EQ(written,
            "[greet](https://host.example/" + head() + "/src/greet.js?s=2&e=2&c=10)\n\n[gone](" + gone + ")\n");
}

// With the project folder as the guides folder, what the file tree leaves
// out is not copied: the repository, node_modules, the configured patterns.
TEST_F(ExportTest, CopiesOnlyWhatTheFileTreeShows) {
  make_project();
  // Replaces the configuration written by make_project, so the guides folder is now the project
  // itself.
  repo_->write("quorvel.json", R"({"directory": ".", "exclude": ["**/private"]})");
  repo_->write("intro.md", "[greet](" + target("greet") + ")\n");
  repo_->write("img/logo.png", "png");
  repo_->write("node_modules/lib/index.js", "module.exports = 1;\n");
  repo_->write("private/notes.txt", "not for the export\n");
  commit_all();
  // The default output folder would lie inside the guides folder here, and such a place is
  // refused, so the export goes to a folder outside the project.
  testing::TempDir out;

  const ExportRun run = this->run({"--out", out.path().string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  std::vector<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(out.path())) {
    if (entry.is_regular_file()) written.push_back(entry.path().lexically_relative(out.path()).generic_string());
  }
  // Directory iteration has no fixed order, so the list is sorted before the comparison.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"img/logo.png", "intro.md", "quorvel.json", "src/greet.js"}));
}

// Line numbers are only true of files as committed: anything else is
// refused, naming the files, and nothing is written.
TEST_F(ExportTest, RefusesWhenTheLinkedFilesAreNotAsCommitted) {
  const struct {
    const char* name;
    // Runs after the guide is written, so a row that calls commit_all commits the guide too, and
    // what it changes afterwards is the only difference from HEAD. It reaches the repository
    // through `this` and so works on the one created for its own row.
    std::function<void()> setup;
    std::vector<std::string> said;
  } cases[] = {
      {"not a git work tree", [] {}, {"not in a git work tree"}},
      {"no commit",
       [this] {
         git(repo_->path(), {"init", "-q"});
       },
       {"no commit yet"}},
      {"modified",
       [this] {
         commit_all();
         repo_->write("src/greet.js", std::string("\n") + kGreetJs);
       },
       {"src/greet.js (modified)"}},
      {"staged",
       [this] {
         commit_all();
         repo_->write("src/greet.js", std::string("\n") + kGreetJs);
         // File and index now agree, so a comparison with the index alone would miss the change;
         // it has to be made with HEAD.
         git(repo_->path(), {"add", "src/greet.js"});
       },
       {"src/greet.js (staged)"}},
      {"untracked and ignored",
       [this] {
         // Committed before lib/old.js exists. git status leaves ignored files out by default, so
         // this row checks that a linked one is still found and named.
         repo_->write(".gitignore", "lib/\n");
         commit_all();
         repo_->write("src/new.js", kGreetJs);
         repo_->write("lib/old.js", kGreetJs);
       },
       {"src/new.js (untracked)", "lib/old.js (ignored)", "differ from HEAD"}},
      {"deleted",
       [this] {
         commit_all();
         fs::remove(repo_->path() / "src/greet.js");
       },
       {"src/greet.js (deleted)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    repo_.emplace();
    make_project();
    // Taken before the setup runs, because the last row deletes the script and target() would then
    // throw.
    const std::string body = "[greet](" + target("greet") + ")";
    repo_->write("docs/g.md",
                 body + " [n](quorvels||0.3||src/new.js||root:x) [o](quorvels||0.3||lib/old.js||root:x)\n");
    c.setup();
    const ExportRun run = this->run();
    // In most rows the two extra links point to files that do not exist. Status 2 instead of 1
    // shows that the refusal comes before any report of broken links.
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    for (const std::string& said : c.said) EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.err;
    EXPECT_FALSE(fs::exists(out_dir()));
  }
}

TEST_F(ExportTest, UsageErrorsAndUnsafeOutputFoldersExitWithTwo) {
  make_project();
  repo_->write("docs/g.md", "[greet](" + target("greet") + ")\n");
  commit_all();
  const std::string project = project_.string();
  // Has no quorvel.json, which is what makes a folder a project.
  testing::TempDir empty;
  // The output folder is refused when it is the guides folder, lies inside it or contains it; the
  // rows for docs, docs/site and the project itself cover the three. The last row ends at --link
  // without a project folder, and the missing value is what gets reported.
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"--format", "markdown", "--link", "https://h/{commit}/{file}#{line}", project},
       "unknown placeholders {file}, {line} (known: {commit}, {path}, {start}, {end}, {start_col})"},
      {{"--format", "markdown", "--link", "https://h/{path} x", project}, "--link cannot hold spaces"},
      {{"--format", "markdown", project}, "--format markdown needs --link TEMPLATE"},
      {{"--format", "html", "--link", kTemplate, project}, "--link is for --format markdown"},
      {{"--link", kTemplate, project}, "--link is for --format markdown"},
      {{"--format", "pdf", project}, "unknown format \"pdf\"; give --format html or --format markdown"},
      {{"--format", "html", "--out", project + "/docs", project}, "holds the guides folder"},
      {{"--format", "markdown", "--link", kTemplate, "--out", project + "/docs", project}, "holds the guides folder"},
      {{"--format", "markdown", "--link", kTemplate, "--out", project + "/docs/site", project},
       "holds the guides folder"},
      {{"--format", "markdown", "--link", kTemplate, "--out", project, project}, "holds the guides folder"},
      {{"--format", "markdown", "--link", kTemplate, empty.path().string()}, "is not a Quorvel project"},
      {{"--format", "markdown", "--link", kTemplate, "--bogus", project}, "unexpected argument"},
      {{"--format", "markdown", "--link"}, "--link needs a value"},
  };
  for (const auto& c : cases) {
    const ExportRun run = export_guides(c.args);
    EXPECT_EQ(run.status, 2) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.said << "\n" << run.err;
  }
  // Checks both default output folders, for Markdown and for HTML, and then that docs still holds
  // nothing but the guide, so no refused run has left anything behind.
  EXPECT_FALSE(fs::exists(out_dir()));
  EXPECT_FALSE(fs::exists(project_ / "build/guides-site"));
  EXPECT_FALSE(fs::exists(project_ / "docs/site"));
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(project_ / "docs"), fs::directory_iterator()),
            std::vector<fs::path>{project_ / "docs/g.md"});
  // Help that was asked for is no error: it exits with 0 and goes to standard output, while the
  // usage errors above go to the error stream.
  const ExportRun help = export_guides({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: quorvel export [--format html]"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("quorvel export --format markdown --link TEMPLATE"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace quorvel
