// The glob matcher and the project file tree walk.

#include "file_tree/file_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/guides_app.h"
#include "commands/project.h"
#include "commands/router.h"
#include "file_tree/glob.h"
#include "test_support.h"

namespace quorvel {
namespace {

using file_tree::Glob;
using message::FileNode;

TEST(Glob, MatchesWholeTexts) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"**/node_modules/**", "/p/node_modules/x/index.js", true},
      {"**/node_modules/**", "node_modules/x", true},
      {"**/node_modules/**", "/p/node_modules", false},
      {"**/node_modules", "/p/a/node_modules", true},
      {"**/node_modules", "node_modules", true},
      {"**/node_modules", "/p/my_node_modules", false},
      {"**/.*", ".git", true},
      {"**/.*", "src/.env", true},
      {"**/.*", "/home/me/.work/app/src/a.ts", true},
      {"**/.*", "src/a.ts", false},
      {"**/.*", "src/a.b/c.d", false},
      {"**/.*", "src/a./.b", true},
      {"**/.*", ".", true},
      {"**/.*", "", false},
      {"**/.e*", "a.e/b.ex/.ex", true},
      {"**/.e*", "a.e/b.ex/c", false},
      {"**/é*", "x/aé/éa", true},
      {"**/é*", "x/aé", false},
      {"**/ab*", "x/aab", false},
      {"**/ab*", "x/aab/ab", true},
      {"**/a/b*", "x/a/bc", true},
      {"**/a/b*", "xa/bc", false},
      {"**/\\*x*", "d/*xy", true},
      {"**/\\*x*", "d*xy", false},
      {"*.log", "/p/deep/dir/x.log", true},
      {"*.log", "/p/x.log.txt", false},
      {"**/target", "/p/target", true},
      {"target", "/p/target", false},
      {"target/**", "/p/target/x", false},
      {"**/dist/**", "/p/dist", false},
      {"**/dist/**", "/p/dist/a/b", true},
      {"/p/**/x", "/p/x", true},
      {"/p/**/x", "/p/a/b/x", true},
      {"/p/**/x", "/p/ax", false},
      {"**", "/anything/at/all", true},
      {"a?c", "a/c", true},
      {"a?c", "abbc", false},
      {"?", "é", true},
      {"[abc]", "b", true},
      {"[a-c]x", "cx", true},
      {"[!a-c]x", "cx", false},
      {"[!a-c]x", "dx", true},
      {"[]]", "]", true},
      {"[a-]", "-", true},
      {"*.{ts,tsx}", "/p/a.tsx", true},
      {"*.{ts,tsx}", "/p/a.js", false},
      {"{}", "", true},
      {"/p/{a,b/**}", "/p/b/c", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"*", "", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"Case", "case", false},
      {"café/*", "café/文档.md", true},
  };
  // A long literal folder in front gives automata too large for the bit-set
  // runner, so both runners see every case.
  for (const std::string& prefix : {std::string(), std::string(80, 'L') + "/"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(prefix + c.pattern + " ~ " + prefix + c.text);
      const auto glob = Glob::compile(prefix + c.pattern);
      ASSERT_TRUE(glob) << glob.error().reason();
      EXPECT_EQ(glob->matches(prefix + c.text), c.matches);
    }
  }
}

TEST(Glob, RejectsInvalidSyntax) {
  // These are an unclosed class, an unclosed group, a group inside a group, a backslash with
  // nothing after it, a range that runs backwards and a negated class left open.
  for (const char* pattern : {"[a", "{a,b", "{a,{b}}", "x\\", "[z-a]", "[!"}) {
    const auto glob = Glob::compile(pattern);
    ASSERT_FALSE(glob) << pattern;
    EXPECT_EQ(glob.error().kind, errors::AppError::Kind::InvalidInput) << pattern;
    EXPECT_FALSE(glob.error().message.empty()) << pattern;
  }
}

TEST(Glob, StaysLinearOnManyStars) {
  // The text holds no b, so the match must fail. A matcher that backtracks would first try a vast
  // number of ways to share the a's among the stars, and this test would hardly end.
  const auto glob = Glob::compile(std::string(200, '*') + "*a*a*a*a*a*a*a*a*a*a*b");
  ASSERT_TRUE(glob);
  EXPECT_FALSE(glob->matches(std::string(100000, 'a')));
}

// The children of `node` by name, for order-independent checks.
std::vector<std::string> child_names(const FileNode& node) {
  std::vector<std::string> names;
  for (const auto& child : node.children) names.push_back(child.name);
  // Sorted because the tree keeps the order of the file system, which differs between machines.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives null when no child has the name. The pointer leads into the tree, so it is valid only
// while that tree lives and its children are not changed.
const FileNode* child(const FileNode& node, const std::string& name) {
  for (const auto& c : node.children) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

class FileTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { write_config("[]"); }

  // The argument is pasted in as JSON text, so it must be a complete array with its own quotes and
  // escapes.
  void write_config(const std::string& exclude) {
    dir.write("quorvel.json", R"({"directory": "docs", "exclude": )" + exclude + "}");
  }

  // Opens the project again on each call. What opening answers is not looked at; a missing
  // configuration, for example, shows up in the result of get_files.
  errors::Result<FileNode> files() {
    app.open_project(dir.path().string());
    return commands::project::get_files(app);
  }

  testing::TempDir dir;
  app::GuidesApp app;
};

// The exclude list is empty here, so leaving out these entries is built in and needs no
// configuration.
TEST_F(FileTreeTest, LeavesOutHiddenEntriesAndNodeModules) {
  dir.write("src/a.ts", "");
  dir.write("src/.env", "");
  dir.write("node_modules/x/index.js", "");
  dir.write(".git/HEAD", "");
  dir.write("README.md", "");
  const auto result = files();
  const FileNode& root = result.value();
  EXPECT_EQ(root.name, dir.path().filename().string());
  // The root's path is its own name, but the paths below do not start with it: the folder is
  // "src", not the root's name followed by "/src".
  EXPECT_EQ(root.path, root.name);
  EXPECT_EQ(child_names(root), (std::vector<std::string>{"README.md", "quorvel.json", "src"}));
  const FileNode* src = child(root, "src");
  ASSERT_EQ(src->children.size(), 1u);
  EXPECT_EQ(src->path, "src");
  EXPECT_EQ(src->children[0].path, "src/a.ts");
  EXPECT_TRUE(src->children[0].children.empty());
}

TEST_F(FileTreeTest, AnswerTextIsTheTreesJson) {
  dir.write("a/b/c.ts", "");
  dir.write("a/d.ts", "");
  dir.mkdir("a/empty");
  // A quote and a backslash in a name must be escaped in the JSON text.
  dir.write("quote\"and\\back.md", "");
  const auto tree = files();
  const commands::Router router(app);
  const nlohmann::json none = nlohmann::json::object();
  const auto answer = router.call("get_files", &none);
  ASSERT_TRUE(answer.ok);
  // The two texts come from separate walks, so equality also means that the order of entries is
  // repeatable.
  EXPECT_EQ(answer.value, message::file_tree_to_json_text(tree.value()));

  // The compact form read back by its rule (depths, paths joined below the root) is the same tree.
  const nlohmann::json compact_args = {{"form", "compact"}};
  const auto compact = router.call("get_files", &compact_args);
  ASSERT_TRUE(compact.ok);
  const auto parsed = nlohmann::json::parse(compact.value);
  const auto& names = parsed.at("names");
  const auto& depths = parsed.at("depths");
  ASSERT_EQ(names.size(), depths.size());
  FileNode root;
  // For the depths 0, 1, 2, 3, 2 the last entry cuts the list to two, the root and its child, and
  // so becomes a second child of that child.
  std::vector<FileNode*> open;  // open[d]: the latest entry at depth d
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto depth = depths[i].get<std::size_t>();
    const auto name = names[i].get<std::string>();
    // An entry can lie at most one level below the one before it; a larger jump would have no
    // parent.
    ASSERT_LE(depth, open.size());
    // Cutting the list also keeps the pointers valid. Adding a child may move its older siblings
    // in memory, but those have just been dropped, and the ancestors that remain do not move.
    open.resize(depth);
    FileNode* node = &root;
    if (depth == 0) {
      root = {name, name, {}};
    } else {
      FileNode& parent = *open.back();
      // At depth 1 the path is the bare name, as the root's name is not part of the paths below
      // it. Deeper down it is joined: a, then a/b, then a/b/c.ts.
      node = &parent.children.emplace_back(FileNode{name, depth == 1 ? name : parent.path + "/" + name, {}});
    }
    open.push_back(node);
  }
  // Comparing the texts checks names, paths, nesting and order in one step.
  EXPECT_EQ(message::file_tree_to_json_text(root), answer.value);

  // The error is itself a JSON string, hence the outer quotes and the escaped ones around short.
  const nlohmann::json unknown = {{"form", "short"}};
  EXPECT_EQ(
      router.call("get_files", &unknown).value,
      R"("invalid args `form` for command `get_files`: invalid value: string \"short\", expected \"full\" or \"compact\"")");
}

TEST_F(FileTreeTest, ConfiguredPatternsMatchTheFullPath) {
  dir.write("dist/out.js", "");
  dir.write("a/b/trace.log", "");
  dir.write("target", "");
  dir.mkdir("empty");
  const std::pair<const char*, std::function<void(const FileNode&)>> cases[] = {
      {R"(["**/dist/**", "**/dist"])", [](const FileNode& root) { EXPECT_FALSE(child(root, "dist")); }},
      {R"(["**/dist/**"])", [](const FileNode& root) { EXPECT_TRUE(child(root, "dist")->children.empty()); }},
      {R"(["dist", "target"])",
       [](const FileNode& root) {
         EXPECT_EQ(child(root, "dist")->children.size(), 1u);
         EXPECT_TRUE(child(root, "target"));
       }},
      {R"(["*.log"])", [](const FileNode& root) { EXPECT_TRUE(child(*child(root, "a"), "b")->children.empty()); }},
      {R"(["**/target"])", [](const FileNode& root) { EXPECT_FALSE(child(root, "target")); }},
  };
  for (const auto& [exclude, check] : cases) {
    SCOPED_TRACE(exclude);
    write_config(exclude);
    const auto result = files();
    ASSERT_TRUE(result.ok()) << result.error().reason();
    check(result.value());
    // A folder without files is still listed, whatever the patterns are.
    EXPECT_TRUE(child(result.value(), "empty")->children.empty());
  }
}

TEST_F(FileTreeTest, InvalidPatternFailsAndReleasesTheProject) {
  write_config(R"(["[a"])");
  const auto result = files();
  ASSERT_FALSE(result.ok());
  // The message has to quote the pattern so that the user can find it in the configuration.
  EXPECT_NE(result.error().reason().find("[a"), std::string::npos);
  write_config("[]");
  // Called without opening the project again: the failed call must not keep the project locked,
  // and the corrected configuration must be read afresh.
  EXPECT_TRUE(commands::project::get_files(app).ok());
}

// The built-in rule for hidden names looks only below the project folder. If it saw the full path,
// the .work above would hide everything; .cache inside the project is still left out.
TEST_F(FileTreeTest, ProjectInsideAHiddenFolderIsStillListed) {
  testing::TempDir outer;
  const auto project = outer.mkdir(".work/app");
  outer.write(".work/app/quorvel.json", R"({"directory": "docs", "exclude": []})");
  outer.write(".work/app/src/a.ts", "");
  outer.write(".work/app/src/.cache/x", "");
  app.open_project(project.string());
  const auto result = commands::project::get_files(app);
  const FileNode& root = result.value();
  EXPECT_EQ(root.name, "app");
  EXPECT_EQ(child_names(*child(root, "src")), std::vector<std::string>{"a.ts"});
}

// Following a link gives its entries paths through the link's name, so real/x.ts appears a second
// time as linked/x.ts.
TEST_F(FileTreeTest, SymbolicLinksAreFollowedButCyclesEnd) {
  dir.write("real/x.ts", "");
  std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "linked");
  // The link leads from inside real back to the project, so following it without a check would
  // never end.
  std::filesystem::create_directory_symlink(dir.path(), dir.path() / "real/loop");
  std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");
  const auto result = files();
  const FileNode& root = result.value();
  const FileNode* linked = child(root, "linked");
  ASSERT_TRUE(linked);
  EXPECT_EQ(child(*linked, "x.ts")->path, "linked/x.ts");
  // real/loop points back at the project, which is already being walked.
  EXPECT_TRUE(child(*child(root, "real"), "loop")->children.empty());
  // A link to nothing is still listed, as an entry without children, and does not make the walk
  // fail.
  EXPECT_TRUE(child(root, "dangling")->children.empty());
}

// The paths below `node`, in tree order.
void paths_in_order(const FileNode& node, std::vector<std::string>& out) {
  // Each folder comes before its own content, the same order in which listed_in_order reports it.
  for (const auto& c : node.children) {
    out.push_back(c.path);
    paths_in_order(c, out);
  }
}

// The same as the file system lists it, one folder after another.
void listed_in_order(const std::filesystem::path& folder, const std::string& prefix, std::vector<std::string>& out) {
  // This applies no exclusions, so it equals the tree only while the project holds nothing hidden,
  // no node_modules and no excluded file.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string path = prefix + entry.path().filename().string();
    out.push_back(path);
    if (entry.is_directory()) listed_in_order(entry.path(), path + "/", out);
  }
}

TEST_F(FileTreeTest, FoldersReadAheadKeepTheTreeOrder) {
  // This makes 12 top folders, 48 below them and 48 named deeper, 108 in all, so there is plenty
  // to read ahead of the walk.
  for (int top = 0; top < 12; ++top) {
    for (int sub = 0; sub < 4; ++sub) {
      const std::string folder = "t" + std::to_string(top) + "/s" + std::to_string(sub);
      dir.write(folder + "/a.ts", "");
      dir.write(folder + "/deeper/b.ts", "");
    }
    dir.write("t" + std::to_string(top) + "/c.ts", "");
  }
  const auto result = files();
  ASSERT_TRUE(result.ok());
  std::vector<std::string> walked, listed;
  paths_in_order(result.value(), walked);
  listed_in_order(dir.path(), "", listed);
  // Neither list is sorted: folders read early must still be put in the place where the file
  // system lists them.
  EXPECT_EQ(walked, listed);

  // A failure far along the walk, in a folder read ahead, is still the answer.
  dir.write(
      "t11/s3/deeper/bad\xff"
      "name",
      "");
  // One name that is not valid UTF-8 fails the whole answer instead of being skipped. The message
  // names its folder, since the name itself cannot be shown as text.
  const auto failed = files();
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().reason().find("t11/s3/deeper is not valid UTF-8"), std::string::npos)
      << failed.error().reason();
}

TEST_F(FileTreeTest, DeepNestingDoesNotRecurse) {
  std::string deep;
  // 1000 levels of "d/" make 2000 bytes, below the 4096 that Linux allows for one path, so the
  // file can still be created by its full path.
  for (int i = 0; i < 1000; ++i) deep += "d/";
  dir.write(deep + "leaf.txt", "");
  const auto result = files();
  const FileNode* node = &result.value();
  for (int i = 0; i < 1000; ++i) node = child(*node, "d");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->children.at(0).name, "leaf.txt");
  // Writing the tree as JSON has to cope with the same depth as the walk.
  const std::string text = message::file_tree_to_json_text(result.value());
  EXPECT_NE(text.find("leaf.txt"), std::string::npos);
}

TEST_F(FileTreeTest, FailuresOfTheWalk) {
  // Must come first, while app has no project open yet.
  EXPECT_EQ(commands::project::get_files(app).error().reason(), "no project is open");
  // The root of the file system has no last path component, and the tree needs one as the name of
  // its root.
  app.open_project("/");
  EXPECT_EQ(commands::project::get_files(app).error().reason(), "the project folder // has no name");
  std::filesystem::remove(dir.path() / "quorvel.json");
  EXPECT_EQ(files().error().reason(), "cannot read the project configuration: ProjectNotFoundInDirectory");
  // The configuration is put back so that the failure below can only come from the file name.
  write_config("[]");
  dir.write(
      "bad\xff"
      "name",
      "");
  EXPECT_FALSE(files().ok());
}

}  // namespace
}  // namespace quorvel
