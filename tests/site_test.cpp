// `quorvel export --format html` on a small project: the index, the guide
// and code pages, their links, broken links listed, HTML in a guide kept out
// of the markup, files outside the project left out, the same bytes on every
// run, and --strict; and the code page's lines and colours on their own.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check/export.h"
#include "check/site.h"
#include "code_file/code_file.h"
#include "test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Builds a small project in a temporary folder, exports it and compares what the export printed
// and wrote with what its guides should give. The fixture lays down the settings, a script and a
// file that no guide may reach; each test adds its guides, then calls run(), and reads the result
// back with site(). Links that should work come from target(), which asks the parser for the
// symbol's id. The last test needs no project: it hands source text straight to the code page's
// renderer.
constexpr const char* kScript = "// greetings\nfunction greet(name) {\n  return \"hi \" + name;\n}\n";

// Each test gets a new fixture and so an empty project folder, which is why one test's site can't
// be mistaken for another's.
class SiteTest : public ::testing::Test {
 protected:
  SiteTest() {
    dir_.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
    dir_.write("src/greet.js", kScript);
    dir_.write("secret.js", "function secret() {}\n");
  }
  // The target of a "0.3" link to the first symbol named `name` in `path`.
  std::string target(const std::string& path, const std::string& name) const {
    // The id comes from the parser, so the tests needn't know how ids are spelled. A file that
    // can't be opened skips the loop and ends in the same exception as a missing name.
    const auto code = code_file::CodeFile::with_parser_version((dir_.path() / path).string(), "0.3");
    for (std::size_t i = 0; code && i < code->symbol_count(); ++i) {
      if (code->symbol(i).name == name) return "quorvels||0.3||" + path + "||" + code->symbol(i).id;
    }
    throw std::runtime_error("no symbol " + name);
  }
  struct Run {
    int status;
    std::string out, err;
  };
  Run run(std::vector<std::string> args) const {
    // The project folder goes last, so run({"--strict"}) passes "--strict" and then the folder.
    args.push_back(dir_.path().string());
    std::ostringstream out, err;
    const int status = check::run_export(args, out, err);
    return {status, out.str(), err.str()};
  }
  // Every file of the site, by its path below the site's folder.
  std::map<std::string, std::string> site() const {
    std::map<std::string, std::string> files;
    // The iterator throws when this folder doesn't exist, so site() may only follow an export that
    // has written something.
    const fs::path root = dir_.path() / "build/guides-site";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      // Folders are skipped and the keys are relative, such as "guides/tour.html", so maps from
      // two runs can be compared directly.
      if (entry.is_regular_file()) files[entry.path().lexically_relative(root).string()] = testing::read_text(entry);
    }
    return files;
  }

  testing::TempDir dir_;
};

TEST_F(SiteTest, WritesTheIndexGuidesAndCodePagesWithBrokenLinksListed) {
  const std::string greet = target("src/greet.js", "greet");
  // Both symbol links stand on the guide's third line, after the heading and a blank line; the
  // "docs/tour.md:3:" checks below depend on that.
  dir_.write("docs/tour.md", "# Tour\n\nSee [greet](" + greet + ") and [gone](quorvels||0.3||src/greet.js||root:nope)" +
                                 " then [next](more.md#top).\n\n<script>alert(1)</script>\n\n" +
                                 "<img src=x onerror=alert(2)>\n\n![logo](img/logo.png) ![away](../secret.js)\n");
  dir_.write("docs/more.md", "More: [secret](quorvels||0.3||../secret.js||root:function_declaration:secret)\n");
  dir_.write("docs/img/logo.png", "PNG");

  const Run first = run({});
  EXPECT_EQ(first.status, 1) << first.out << first.err;
  // The three links are greet and gone in tour.md and secret in more.md. Gone names no symbol and
  // secret leaves the project, which makes two broken.
  EXPECT_NE(first.out.find("2 guides, 3 symbol links, 2 broken; "), std::string::npos) << first.out;
  EXPECT_NE(first.err.find("docs/tour.md:3:"), std::string::npos) << first.err;
  const auto files = site();
  // Three shared files, two guides, one image and one code page. The count catches surplus files,
  // such as a copy of secret.js; the loop below names a missing one.
  EXPECT_EQ(files.size(), 7U);
  for (const char* name : {"index.html", "site.css", "site.js", "guides/tour.html", "guides/more.html",
                           "guides/img/logo.png", "code/src/greet.js.html"}) {
    EXPECT_TRUE(files.contains(name)) << name;
  }

  const std::string& tour = files.at("guides/tour.html");
  EXPECT_NE(tour.find("Content-Security-Policy\" content=\"default-src 'none';"), std::string::npos);
  EXPECT_NE(tour.find("<a class=\"symbol-link\" href=\"../code/src/greet.js.html#L2-L2\""), std::string::npos) << tour;
  EXPECT_NE(tour.find("<span class=\"symbol-link broken\""), std::string::npos) << tour;
  EXPECT_NE(tour.find("href=\"more.html#top\""), std::string::npos) << tour;
  EXPECT_NE(tour.find("&#x3C;script>alert(1)&#x3C;/script>"), std::string::npos) << tour;
  // The page's own script tag carries a src, so it can't match this search.
  EXPECT_EQ(tour.find("<script>alert"), std::string::npos);
  EXPECT_EQ(tour.find("<img src=\"x\""), std::string::npos);
  EXPECT_NE(tour.find("<script src=\"../site.js\"></script>"), std::string::npos);

  const std::string& index = files.at("index.html");
  EXPECT_NE(index.find("<a href=\"guides/tour.html\">docs/tour.md</a>"), std::string::npos) << index;
  EXPECT_NE(index.find("docs/tour.md:3:"), std::string::npos) << index;
  EXPECT_NE(index.find("(../secret.js) names a file outside the project"), std::string::npos) << index;

  const std::string& code = files.at("code/src/greet.js.html");
  EXPECT_NE(code.find("<link rel=\"stylesheet\" href=\"../../site.css\">"), std::string::npos) << code;
  EXPECT_NE(code.find("id=\"L4\""), std::string::npos);

  EXPECT_EQ(run({}).status, 1);
  // The second export runs over the first one's output. Comparing the maps covers names as well as
  // contents, so it also shows that the earlier output wasn't taken in as input.
  EXPECT_EQ(site(), files);  // the same bytes again
}

// The failing export has to come first: the check that no site folder exists would mean nothing
// after a run that wrote one.
TEST_F(SiteTest, StrictWritesNothingWhenALinkIsBrokenAndAllResolvingExitsZero) {
  dir_.write("docs/tour.md", "[gone](quorvels||0.3||src/greet.js||root:nope)\n");
  const Run strict = run({"--strict"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.out.find("nothing written (--strict)"), std::string::npos) << strict.out;
  EXPECT_FALSE(fs::exists(dir_.path() / "build/guides-site"));

  dir_.write("docs/tour.md", "[greet](" + target("src/greet.js", "greet") + ")\n");
  const Run clean = run({"--format", "html", "--strict"});
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.err, "");
}

// Empty source still gives one numbered line, while a final newline opens no further one: the
// script case ends in a newline and stops at L2. Its comment runs over two lines, so the colour
// span is closed at the end of L1 and opened again on L2; otherwise the spans would overlap the
// line elements.
TEST(CodeLinesHtml, NumbersEscapesAndColoursEachLine) {
  const struct {
    const char* source;
    const char* path;
    const char* expected;
  } cases[] = {
      {"", "a.txt",
       "<div class=\"code\"><div class=\"chunk\"><span class=\"line\" id=\"L1\"><a class=\"n\" "
       "href=\"#L1\">1</a></span>\n</div></div>\n"},
      {"a>b 'd'", "a.txt",
       "<div class=\"code\"><div class=\"chunk\"><span class=\"line\" id=\"L1\"><a class=\"n\" "
       "href=\"#L1\">1</a>a&gt;b &#39;d&#39;</span>\n</div></div>\n"},
      {"a<b & \"c\"\nlast", "a.txt",
       "<div class=\"code\"><div class=\"chunk\"><span class=\"line\" id=\"L1\"><a class=\"n\" "
       "href=\"#L1\">1</a>a&lt;b &amp; &quot;c&quot;"
       "</span>\n<span class=\"line\" id=\"L2\"><a class=\"n\" href=\"#L2\">2</a>last</span>\n</div></div>\n"},
      {"/* a\nb */ var x = 'y';\n", "a.js",
       "<div class=\"code\"><div class=\"chunk\"><span class=\"line\" id=\"L1\"><a class=\"n\" href=\"#L1\">1</a><span "
       "class=\"tc\">/* a"
       "</span></span>\n<span class=\"line\" id=\"L2\"><a class=\"n\" href=\"#L2\">2</a><span class=\"tc\">b */</span>"
       " <span class=\"tk\">var</span> x = <span class=\"ts\">&#39;y&#39;</span>;</span>\n</div></div>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(check::code_lines_html(c.source, c.path), c.expected) << c.source;
}

}  // namespace
}  // namespace quorvel
