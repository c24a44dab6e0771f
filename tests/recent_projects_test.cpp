// The recent-projects list: its order, limit and duplicates, the paths it
// keeps, and its file, including damaged files and a place that cannot be
// written.

#include <gtest/gtest.h>

#include "recent/recent_projects.h"
#include "test_support.h"

namespace quorvel::recent {
namespace {

using List = std::vector<std::string>;

// Applies the paths one at a time, each to the list the previous one produced, so the last path
// given ends up in front.
List added(List list, std::initializer_list<const char*> paths) {
  for (const char* path : paths) list = with_project_added(std::move(list), path);
  return list;
}

TEST(RecentProjectsRules, NewestFirstAtMostFiveAndAReopenedFolderMovesToTheFront) {
  struct Case {
    const char* what;
    List start;
    std::initializer_list<const char*> opened;
    List expected;
  };
  // With six folders opened, "/1" is the oldest and falls off the end. Opening "/1" again when it
  // is the last of five only moves it, so nothing is lost. Slashes at the end are cut before
  // comparing, which turns "/a/" into "/a", but "///" still leaves "/". Relative and empty paths
  // leave the list as it was.
  const Case cases[] = {
      {"newest first", {}, {"/a", "/b", "/c"}, {"/c", "/b", "/a"}},
      {"six folders keep the newest five", {}, {"/1", "/2", "/3", "/4", "/5", "/6"}, {"/6", "/5", "/4", "/3", "/2"}},
      {"a duplicate moves to the front", {"/c", "/b", "/a"}, {"/a"}, {"/a", "/c", "/b"}},
      {"the newest again changes nothing", {"/c", "/b"}, {"/c"}, {"/c", "/b"}},
      {"a trailing slash is the same folder", {"/b", "/a"}, {"/a/"}, {"/a", "/b"}},
      {"re-opening the oldest of five keeps all five",
       {"/5", "/4", "/3", "/2", "/1"},
       {"/1"},
       {"/1", "/5", "/4", "/3", "/2"}},
      {"unkeepable paths are ignored", {"/a"}, {"", "relative/x", "./y"}, {"/a"}},
      {"the root folder stays /", {}, {"///"}, {"/"}},
      {"names are compared exactly", {"/A"}, {"/a", "/café"}, {"/café", "/a", "/A"}},
  };
  for (const auto& c : cases) EXPECT_EQ(added(c.start, c.opened), c.expected) << c.what;

  // The length of 4 keeps the NUL and the "c" in the view; without it the path would be a plain
  // "/b" and would be added.
  EXPECT_EQ(with_project_added({"/a"}, std::string_view("/b\0c", 4)), List{"/a"}) << "a NUL character";
  // Removal ignores a trailing slash too, and a path that is not listed changes nothing.
  EXPECT_EQ(with_project_removed({"/c", "/b", "/a"}, "/b/"), (List{"/c", "/a"}));
  EXPECT_EQ(with_project_removed({"/c"}, "/nope"), List{"/c"});
}

TEST(RecentProjectsFile, RoundTripsBesideTheSettingsFile) {
  testing::TempDir dir;
  const auto file = recent_projects_file(dir.path() / "quorvels" / "default-config.toml");
  EXPECT_EQ(file, dir.path() / "quorvels" / "recent-projects.json");
  // Neither the file nor its folder exists yet. That reads as an empty list, and the first add
  // below has to create both.
  EXPECT_TRUE(read_recent_projects(file).empty());
  EXPECT_TRUE(recent_projects_file({}).empty());

  RecentProjects recent(file);
  List result;
  // The list grows to "/two", "/one", then the quoted name goes in front, and the second "/two"
  // moves to the top without leaving a copy behind.
  for (const char* path : {"/one", "/two", "/ünï \"quoted\"", "/two"}) {
    auto added = recent.add(path);
    ASSERT_TRUE(added.ok());
    result = added.value();
  }
  const List expected{"/two", "/ünï \"quoted\"", "/one"};
  EXPECT_EQ(result, expected);
  EXPECT_EQ(RecentProjects(file).list(), expected) << "read back by a new instance, as after a restart";
  ASSERT_TRUE(recent.remove("/one").ok());
  EXPECT_EQ(read_recent_projects(file), (List{"/two", "/ünï \"quoted\""}));
}

TEST(RecentProjectsFile, ADamagedFileReadsEmptyAndIsReplacedByTheNextChange) {
  testing::TempDir dir;
  const std::string damaged[] = {
      "", "{\"projects\": [\"/a\", ", "not json", "[\"/a\"]", "{\"projects\": \"/a\"}", std::string("\xff\xfe{", 3),
  };
  // Each damaged text is first read as it stands and then changed through add, which must neither
  // fail nor carry anything over from the damage.
  for (const auto& text : damaged) {
    const auto file = dir.write("recent-projects.json", text);
    EXPECT_TRUE(read_recent_projects(file).empty()) << text;
    const auto result = RecentProjects(file).add("/new");
    ASSERT_TRUE(result.ok()) << text;
    EXPECT_EQ(result.value(), List{"/new"});
    EXPECT_EQ(read_recent_projects(file), List{"/new"}) << "replaced after " << text;
  }

  // Entries of the wrong kind are skipped, duplicates and extra entries dropped.
  const auto file = dir.write(
      "recent-projects.json",
      R"({"projects": ["/a", 3, null, "relative", "/b/", "/b", "/c", "/d", "/e", "/f", "/g"], "other": 1})");
  // After the unusable entries are skipped, "/b/" and "/b" count as one folder. That leaves seven,
  // of which the first five in file order are kept, so "/f" and "/g" go.
  EXPECT_EQ(read_recent_projects(file), (List{"/a", "/b", "/c", "/d", "/e"}));
}

TEST(RecentProjectsFile, AWriteThatCannotHappenIsReported) {
  testing::TempDir dir;
  // A regular file takes the name of the settings folder, so the folder cannot be created.
  dir.write("quorvels", "a file, not a folder");
  const auto blocked = RecentProjects(dir.path() / "quorvels" / "recent-projects.json").add("/a");
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error().kind, errors::AppError::Kind::IOError);
  EXPECT_FALSE(blocked.error().reason().empty());
  // Here the folder can be used, but the list's own name is taken by a folder that is not empty,
  // so no file can be put in its place.
  dir.write("taken/recent-projects.json/inside", "a folder where the file should be");
  EXPECT_FALSE(RecentProjects(dir.path() / "taken" / "recent-projects.json").add("/a").ok());
  EXPECT_FALSE(RecentProjects({}).add("/a").ok()) << "no settings folder at all";
}

}  // namespace
}  // namespace quorvel::recent
