// The project watcher and watch_changes: the first listing of the tree places
// the watches, changes of structure anywhere in the project are counted,
// excluded folders cost nothing, new and moved folders are followed, a burst
// settles into one refresh, and file stamps follow rewrites.

#include "watch/watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "commands/changes.h"
#include "commands/router.h"
#include "file_tree/file_tree.h"
#include "wire/message.h"
#include "test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using watch::Clock;
using watch::Snapshot;
using namespace std::chrono_literals;

// Polls `done` until it holds or `limit` has passed.
bool eventually(const std::function<bool()>& done, Clock::duration limit = 10s) {
  // The condition is tested before the deadline, so it runs at least once and once more after the
  // last sleep. It is called many times, so it must bear being repeated.
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// The same pattern stands in the quorvel.json that write_project makes. The watcher hands out its
// first listing only for the patterns it was started with, so start and list both use this
// constant.
const std::vector<std::string> kExclude = {"**/build"};

class WatcherTest : public ::testing::Test {
 protected:
  // The order matters: the project must exist before the watcher starts, and the listing needs a
  // watcher to place its watches. Waiting for ready gives each test a finished set of watches and
  // a generation of 1.
  void SetUp() override {
    write_project();
    start();
    message::FileNodeBuilder tree;
    list(tree);
    ASSERT_TRUE(eventually([&] { return watcher->snapshot().ready; }));
  }

  // The folder counts in the tests come from this tree. The project, docs, src, src/a and src/a/b
  // make 5, while node_modules, .git and both build folders stay out. Another folder here changes
  // those numbers.
  void write_project() {
    dir.write("quorvel.json", R"({"directory": "docs", "exclude": ["**/build"]})");
    dir.write("docs/intro.md", "# Intro\n");
    dir.write("src/a/b/code.ts", "let x;\n");
    dir.write("node_modules/lib/index.js", "");
    dir.write(".git/objects/00", "");
    dir.write("build/out.o", "");
    dir.write("src/a/build/gen.ts", "");
  }

  // Calling this again replaces the watcher, and the assignment destroys the earlier one. A failed
  // ASSERT leaves only this helper, not the test that called it.
  void start() {
    auto started = watch::watch_project(root(), kExclude);
    ASSERT_TRUE(started.ok()) << started.error().reason();
    watcher = std::move(started.value());
  }

  // Lists the project into `sink` as get_files does: the first listing
  // places the watches.
  void list(message::FileNodeSink& sink) {
    const file_tree::FileTree tree{kExclude};
    const auto listing = watcher->take_first_listing(kExclude);
    ASSERT_TRUE(listing);
    sink.add_entry("project", "project", true);
    ASSERT_TRUE(tree.traverse_directory(root(), sink, root(), listing.get()).ok());
    // Reached only when the traversal succeeded. A listing dropped before this call leaves the
    // rest of the walk to the watcher, which FirstListingTest checks.
    listing->completed();
    sink.leave_folder();
  }

  // The trailing slash is required, since watch_project refuses a root without one.
  std::string root() const { return dir.path().string() + "/"; }
  std::uint64_t generation() const { return watcher->snapshot().generation; }
  std::size_t folders() const { return watcher->snapshot().folders; }

  // Waits until the generation passes `before`; false when it never does.
  bool bumped_past(std::uint64_t before) const {
    return eventually([&] { return generation() > before; });
  }

  // Runs `ignored`, then creates a sentinel file in the project folder: once
  // the sentinel is counted, every earlier event has been handled, so the
  // generation must have grown by exactly one.
  void expect_ignored(const std::string& what, const std::function<void()>& ignored) {
    const auto before = generation();
    ignored();
    // The name contains the current generation, so each call creates a new file.
    const auto sentinel = dir.write("sentinel-" + std::to_string(before), "");
    ASSERT_TRUE(bumped_past(before)) << what;
    EXPECT_EQ(generation(), before + 1) << what;
    fs::remove(sentinel);
    // Removing the sentinel is a change as well. From 4, its creation gives 5 and its removal 6,
    // and waiting for the 6 keeps that event from leaking into the next measurement.
    ASSERT_TRUE(bumped_past(before + 1));
  }

  // Declared before the watcher and so destroyed after it: the watcher stops first, and the
  // cleanup of the folder happens with nobody watching.
  testing::TempDir dir;
  std::unique_ptr<watch::ProjectWatcher> watcher;
};

TEST_F(WatcherTest, CountsEveryChangeOfStructureInNestedFolders) {
  EXPECT_EQ(generation(), 1u);
  EXPECT_EQ(folders(), 5u) << "the project, docs, src, src/a and src/a/b; never node_modules, .git or build";
  EXPECT_FALSE(watcher->snapshot().limited);

  const fs::path nested = dir.path() / "src/a/b";
  // The steps build on each other and must keep their order. The rename needs the created file,
  // and the delete needs the renamed one. The moves cross into and out of build, which is not
  // watched, so only the event on the watched side can be counted.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"create", [&] { dir.write("src/a/b/new.ts", ""); }},
      {"rename", [&] { fs::rename(nested / "new.ts", nested / "renamed.ts"); }},
      {"delete", [&] { fs::remove(nested / "renamed.ts"); }},
      {"move out", [&] { fs::rename(nested / "code.ts", dir.path() / "build/code.ts"); }},
      {"move in", [&] { fs::rename(dir.path() / "build/out.o", nested / "out.o"); }},
      {"a new file in the guides folder", [&] { dir.write("docs/next.md", ""); }},
  };
  for (const auto& [what, change] : changes) {
    const auto before = generation();
    change();
    EXPECT_TRUE(bumped_past(before)) << what;
  }
}

TEST_F(WatcherTest, ExcludedPathsAreNeitherWatchedNorCounted) {
  expect_ignored("inside node_modules", [&] { dir.write("node_modules/lib/more.js", ""); });
  expect_ignored("inside .git", [&] { dir.write(".git/objects/01", ""); });
  expect_ignored("inside an excluded folder", [&] { dir.write("src/a/build/more.ts", ""); });
  // Creating and removing the file are two events, and neither may raise the generation.
  expect_ignored("a hidden file and its removal", [&] {
    dir.write("src/a/.code.ts.swp", "");
    fs::remove(dir.path() / "src/a/.code.ts.swp");
  });
  expect_ignored("a new node_modules and what goes into it", [&] { dir.write("src/a/b/node_modules/x/y.js", ""); });
  expect_ignored("a new excluded folder", [&] { dir.mkdir("docs/build"); });
  // Still 5 after a new node_modules and a new docs/build, so excluded folders get no watch when
  // they appear later either.
  EXPECT_EQ(folders(), 5u);
}

TEST_F(WatcherTest, NewFoldersAreWatchedWithWhatTheyAlreadyHold) {
  // Made as fast as possible: the inner folders may exist before the watcher
  // sees the outer one, and must be found by its walk.
  const auto before = generation();
  dir.write("src/n1/n2/n3/deep.ts", "");
  ASSERT_TRUE(bumped_past(before));
  // The 5 folders of the project plus n1, n2 and n3 make 8.
  ASSERT_TRUE(eventually([&] { return folders() == 8; })) << folders();

  const auto settled = generation();
  EXPECT_TRUE(eventually([&] { return generation() == settled; }));
  // The file lies in the innermost new folder, so it is noticed only if the watch reached all the
  // way down.
  dir.write("src/n1/n2/n3/later.ts", "");
  EXPECT_TRUE(bumped_past(settled)) << "a change inside the new folders";
}

TEST_F(WatcherTest, MovedAndDeletedFoldersTakeTheirWatchesAlong) {
  // Moved inside the project: watched under the new name.
  auto before = generation();
  // The whole subtree moves, so the count stays 5: the project, docs, docs/a, docs/a/b and src.
  // The build folder inside it remains excluded under its new path.
  fs::rename(dir.path() / "src/a", dir.path() / "docs/a");
  ASSERT_TRUE(bumped_past(before));
  ASSERT_TRUE(eventually([&] { return folders() == 5; }));
  before = generation();
  dir.write("docs/a/b/moved.ts", "");
  EXPECT_TRUE(bumped_past(before));

  // Moved out of the project: what happens to it there is not counted.
  testing::TempDir elsewhere;
  // A rename works only within one file system, so both temporary folders have to be on the same
  // one. With a and b gone, the project, docs and src are left, which makes 3.
  fs::rename(dir.path() / "docs/a", elsewhere.path() / "a");
  ASSERT_TRUE(eventually([&] { return folders() == 3; })) << folders();
  expect_ignored("a change in a folder moved away", [&] { elsewhere.write("a/b/x.ts", ""); });

  // Deleted: its watch is given up.
  fs::remove_all(dir.path() / "src");
  // Without src, only the project folder and docs remain.
  ASSERT_TRUE(eventually([&] { return folders() == 2; })) << folders();
}

TEST_F(WatcherTest, TheProjectFolderItselfGoingAwayIsAChange) {
  testing::TempDir elsewhere;
  const auto before = generation();
  fs::rename(dir.path(), elsewhere.path() / "moved");
  EXPECT_TRUE(bumped_past(before));
  // Moved back so that the path held by dir exists again when the fixture cleans up.
  fs::rename(elsewhere.path() / "moved", dir.path());
}

TEST_F(WatcherTest, StopsPromptlyWhileStillWalkingALargeTree) {
  // Makes 300 folders with one inside each, so together with "wide" there are 601 more to walk.
  for (int i = 0; i < 300; ++i) dir.mkdir("wide/f" + std::to_string(i) + "/g");
  // Several rounds, because the point the walk has reached when it is stopped differs from run to
  // run.
  for (int round = 0; round < 5; ++round) {
    const auto started = Clock::now();
    auto large = watch::watch_project(root(), {});
    ASSERT_TRUE(large.ok());
    // Other patterns than the watcher's: it walks the project itself.
    EXPECT_FALSE(large.value()->take_first_listing(kExclude));
    // Destroying the watcher is part of the measured time. If stopping waited for something that
    // does not end promptly, the limit below would be missed.
    large.value().reset();
    EXPECT_LT(Clock::now() - started, 2s);
  }
}

// The watcher before and during the first listing of the tree.
class FirstListingTest : public WatcherTest {
 protected:
  // Leaves out the listing that WatcherTest does here, so each test decides when and how the first
  // listing happens.
  void SetUp() override {
    write_project();
    start();
  }
};

TEST_F(FirstListingTest, AnEntryMadeInAFolderAlreadyListedIsCounted) {
  dir.write("src/before.ts", "");
  // Gives a wrongly placed watch time to report the file. Without the pause, the generation could
  // still be 1 just because the event had not arrived.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(generation(), 1u) << "nothing is watched before the tree is listed";
  EXPECT_EQ(folders(), 0u);
  EXPECT_FALSE(watcher->snapshot().ready);

  // Makes a file in src/a once src/a has been listed: the listing cannot
  // hold it, so the watcher must count it.
  class MakesAFileAfterItsFolder final : public message::FileNodeSink {
   public:
    explicit MakesAFileAfterItsFolder(const testing::TempDir& dir) : dir_(dir) {}
    void add_entry(std::string_view, std::string_view path, bool) override {
      // The entry for src/a/b is reported while src/a is being traversed. Its watch has to be in
      // place by then, or late.ts would be neither listed nor counted.
      if (path == "src/a/b") dir_.write("src/a/late.ts", "");
    }
    void leave_folder() override {}

   private:
    const testing::TempDir& dir_;
  } sink(dir);
  list(sink);
  // The generation was 1 before the listing, so passing 1 shows that late.ts was noticed.
  EXPECT_TRUE(bumped_past(1));
  ASSERT_TRUE(eventually([&] { return watcher->snapshot().ready; }));
  EXPECT_EQ(folders(), 5u);
  // The patterns match this time, so the refusal comes only from the first listing having been
  // taken already.
  EXPECT_FALSE(watcher->take_first_listing(kExclude)) << "only the first listing places watches";
  const auto before = generation();
  dir.write("src/a/b/new.ts", "");
  EXPECT_TRUE(bumped_past(before));
}

TEST_F(FirstListingTest, AListingCutShortOrOtherPatternsLeaveTheWalkToTheWatcher) {
  const std::pair<const char*, std::function<void()>> hand_overs[] = {
      {"a listing dropped without completed(): it failed further on",
       [&] {
         const auto listing = watcher->take_first_listing(kExclude);
         ASSERT_TRUE(listing);
         // The root and src are announced before the listing is dropped, and the watcher then
         // walks the project itself. The count must still come to 5, so these two may not be
         // counted twice.
         listing->before_listing(root());
         listing->before_listing(root() + "src/");
       }},
      {"a listing that leaves out other folders", [&] { EXPECT_FALSE(watcher->take_first_listing({})); }},
  };
  int round = 0;
  for (const auto& [what, hand_over] : hand_overs) {
    // Each round needs a new watcher, because the first listing can be taken only once and the
    // generation has to begin at 1 again.
    start();
    hand_over();
    ASSERT_TRUE(eventually([&] { return watcher->snapshot().ready; })) << what;
    EXPECT_EQ(folders(), 5u) << what;
    EXPECT_EQ(generation(), 1u) << what << ": what the walk finds is no news";
    // The number makes a new name in each round. Writing the same file again would not change the
    // structure and so would not be counted.
    dir.write("src/a/b/new" + std::to_string(++round), "");
    EXPECT_TRUE(bumped_past(1)) << what;
  }
}

TEST(WatchRules, ABurstIsReportedOnceItHasSettled) {
  const auto now = Clock::now();
  // The current time is passed in as an argument, so the rules can be tested without waiting. This
  // value has to be more recent than kSettleTime to stand for a change that is still settling.
  const auto fresh = now - 10ms;
  // Exactly kSettleTime ago, so these cases also fix the boundary: a change of that age counts as
  // settled.
  const auto old = now - watch::kSettleTime;
  struct Case {
    const char* what;
    std::uint64_t since;
    Snapshot seen;
    watch::TreeChanges expected;
  };
  // With since 3 and generation 5, a recent change is answered with 3 and false, so the caller
  // asks with 3 again and gets 5 once things are quiet. With since 40 and generation 2 the answer
  // is 2 at once, since a number above the generation must come from an earlier watcher.
  const Case cases[] = {
      {"nothing watched", 0, {0, old}, {0, false}},
      {"nothing watched, an old generation asked", 7, {0, old}, {0, false}},
      {"no change", 3, {3, old}, {3, false}},
      {"no change, the last one recent", 3, {3, fresh}, {3, false}},
      {"changes, settled", 3, {5, old}, {5, true}},
      {"changes still coming in: ask again with the same since", 3, {5, fresh}, {3, false}},
      {"a new watcher since the page last asked", 40, {2, fresh}, {2, true}},
      {"the first question of a page", 0, {1, old}, {1, true}},
  };
  for (const auto& c : cases) {
    const auto answer = watch::tree_changes(c.since, c.seen, now);
    EXPECT_EQ(answer.generation, c.expected.generation) << c.what;
    EXPECT_EQ(answer.tree, c.expected.tree) << c.what;
  }
}

TEST(WatchRules, BadStartsAreRefused) {
  EXPECT_FALSE(watch::watch_project("", {}).ok());
  EXPECT_FALSE(watch::watch_project("/tmp", {}).ok()) << "no trailing /";
  // The bracket is never closed, so the pattern is malformed. It is refused at the start instead
  // of being ignored, which would leave folders watched that were meant to be excluded.
  const auto pattern = watch::watch_project("/tmp/", {"[unclosed"});
  ASSERT_FALSE(pattern.ok());
  EXPECT_EQ(pattern.error().kind, errors::AppError::Kind::InvalidInput);
}

class WatchChangesTest : public ::testing::Test {
 protected:
  // The answer's value is JSON text, which is parsed here so that tests can compare fields. A
  // refused command is recorded as a failure with its message.
  json call(const json& args) {
    const auto answer = router.call("watch_changes", &args);
    EXPECT_TRUE(answer.ok) << answer.value;
    return json::parse(answer.value);
  }
  std::uint64_t open(const testing::TempDir& project) {
    const json args = {{"path", project.path().string()}};
    EXPECT_TRUE(router.call("open_project", &args).ok);
    // The page lists the tree first; that listing places the watches.
    EXPECT_TRUE(router.call("get_files", nullptr).ok);
    // A `since` above any generation is answered with the generation itself.
    return call({{"since", UINT64_MAX}, {"guide", ""}})["generation"].get<std::uint64_t>();
  }

  // Creates files in `folder` until one is counted, which shows that the
  // first walk has put a watch on it (a file made before is only listed);
  // answers the settled generation, 0 when none was counted.
  std::uint64_t probe(const testing::TempDir& project, const std::string& folder) {
    // The starting point is fixed for all attempts, so a file counted late still ends the loop in
    // a later attempt.
    const auto start = call({{"since", UINT64_MAX}, {"guide", ""}})["generation"].get<std::uint64_t>();
    for (int attempt = 0; attempt < 40; ++attempt) {
      project.write(folder + "/probe" + std::to_string(attempt), "");
      std::uint64_t settled = 0;
      // Every new file restarts the settling, so the 300 ms have to be longer than kSettleTime or
      // no attempt would see a settled answer. 40 attempts bound the wait at about 12 seconds.
      if (eventually(
              [&] {
                const auto answer = call({{"since", start}, {"guide", ""}});
                // Assigned on every poll, also from unsettled answers. It is returned only when
                // tree was true, and then it holds the settled generation.
                settled = answer["generation"].get<std::uint64_t>();
                return answer["tree"].get<bool>();
              },
              300ms)) {
        return settled;
      }
    }
    return 0;
  }

  // Declared before the router, which is constructed from it, so the app is there first and is
  // destroyed last.
  app::GuidesApp app;
  commands::Router router{app};
};

TEST_F(WatchChangesTest, ABurstOfManyFilesBecomesOneRefresh) {
  testing::TempDir dir;
  dir.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
  dir.mkdir("docs");
  dir.mkdir("burst");
  ASSERT_GT(open(dir), 0u);
  // The probe shows that burst is watched before the files are made. Otherwise some of them might
  // only be listed and the exact count below would not hold.
  const std::uint64_t since = probe(dir, "burst");
  ASSERT_GT(since, 1u);

  constexpr int kFiles = 1000;
  for (int i = 0; i < kFiles; ++i) {
    dir.write("burst/f" + std::to_string(i), "");
    // Asks ten times during the burst. A slow machine may pause long enough for a settled answer,
    // so that is allowed, and only unsettled answers are checked.
    if (i % 100 == 0) {
      const auto answer = call({{"since", since}, {"guide", ""}});
      if (!answer["tree"].get<bool>()) {
        EXPECT_EQ(answer["generation"], since) << "unsettled answers keep since";
      }
    }
  }
  const auto last_write = Clock::now();
  json settled;
  ASSERT_TRUE(eventually([&] {
    settled = call({{"since", since}, {"guide", ""}});
    return settled["tree"].get<bool>();
  }));
  EXPECT_GE(Clock::now() - last_write, watch::kSettleTime);
  // The burst is still measured from the original since, because unsettled answers do not advance
  // it. 1000 files must add exactly 1000, so one lost or doubled event fails here.
  EXPECT_EQ(settled["generation"].get<std::uint64_t>(), since + kFiles) << "every file counted";
  // Asking with the generation just received must report nothing new. The empty guide and the
  // missing file both come back as null.
  const json again = call({{"since", settled["generation"]}, {"guide", ""}});
  EXPECT_EQ(again,
            (json{{"generation", settled["generation"]}, {"tree", false}, {"guide", nullptr}, {"file", nullptr}}));
}

// "modification time:size:inode", each a decimal number.
bool is_stamp(const std::string& text) {
  // Counts fields as colons are met, and a colon is valid only after a digit. "12:7:3" ends with 3
  // fields and a digit, so it passes. "12::3" stops at the second colon, and "12:7:" fails because
  // no digit follows the last one. A minus sign is refused too.
  int fields = 1;
  bool digit_before = false;
  for (const char c : text) {
    if (c == ':' && digit_before) {
      ++fields;
      digit_before = false;
    } else if (c >= '0' && c <= '9') {
      digit_before = true;
    } else {
      return false;
    }
  }
  return fields == 3 && digit_before;
}

TEST_F(WatchChangesTest, StampsFollowRewritesAndDeletions) {
  testing::TempDir dir;
  dir.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
  const auto guide = dir.write("docs/intro.md", "# Intro\n");
  const auto code = dir.write("src/main.ts", "let x;\n");
  dir.mkdir("src/folder");

  // Without a project only absolute paths are looked at.
  auto answer = call({{"since", 0u}, {"guide", guide.string()}, {"file", "src/main.ts"}});
  // With no project open there is no watcher, and that is reported as generation 0 with no change.
  EXPECT_EQ(answer["generation"], 0);
  EXPECT_EQ(answer["tree"], false);
  ASSERT_TRUE(answer["guide"].is_string());
  EXPECT_TRUE(is_stamp(answer["guide"].get<std::string>())) << answer["guide"];
  // The file exists, but its relative path has no project to be resolved against.
  EXPECT_TRUE(answer["file"].is_null());

  open(dir);
  answer = call({{"since", 0u}, {"guide", "docs/intro.md"}, {"file", "src/main.ts"}});
  const auto guide_stamp = answer["guide"].get<std::string>();
  const auto code_stamp = answer["file"].get<std::string>();
  EXPECT_EQ(call({{"since", 0u}, {"guide", guide.string()}})["guide"], guide_stamp) << "absolute or relative alike";
  EXPECT_EQ(call({{"since", 0u}, {"guide", "docs/intro.md"}})["file"], nullptr) << "file may be left out";

  // The new text is longer, so the size in the stamp changes even if both writes fall into the
  // same tick of the file system's clock.
  dir.write("docs/intro.md", "# Intro, longer\n");
  answer = call({{"since", 0u}, {"guide", "docs/intro.md"}, {"file", "src/main.ts"}});
  EXPECT_NE(answer["guide"], guide_stamp) << "rewritten";
  EXPECT_EQ(answer["file"], code_stamp) << "untouched";

  fs::remove(code);
  answer = call({{"since", 0u}, {"guide", "docs/intro.md"}, {"file", "src/main.ts"}});
  EXPECT_TRUE(answer["file"].is_null()) << "deleted";
  // The first two are existing folders, the third does not exist and the last is empty. None is a
  // file, so each gets null and not an error.
  for (const char* not_a_file : {"src/folder", "src", "missing.md", ""}) {
    EXPECT_TRUE(call({{"since", 0u}, {"guide", not_a_file}})["guide"].is_null()) << not_a_file;
  }
}

TEST_F(WatchChangesTest, OpeningAProjectReplacesTheWatcher) {
  testing::TempDir first, second;
  for (const auto* dir : {&first, &second}) {
    dir->write("quorvel.json", R"({"directory": "docs", "exclude": []})");
    dir->mkdir("docs");
  }
  ASSERT_EQ(open(first), 1u);
  const auto seen = probe(first, "docs");
  ASSERT_GT(seen, 1u);

  ASSERT_EQ(open(second), 1u) << "a new watcher starts again at 1";
  // The number from the first project is higher than the new generation of 1. It must still count
  // as a change, or the page would keep showing the old tree.
  EXPECT_EQ(call({{"since", seen}, {"guide", ""}})["tree"], true) << "since above the generation";
  const auto watched = probe(second, "docs");
  ASSERT_GT(watched, 1u);
  // Written to the first project before the second. If the old watcher still fed the count, the
  // result would be more than watched + 1.
  first.write("docs/b.md", "");
  second.write("docs/c.md", "");
  ASSERT_TRUE(eventually([&] { return call({{"since", watched}, {"guide", ""}})["tree"].get<bool>(); }));
  EXPECT_EQ(call({{"since", watched}, {"guide", ""}})["generation"], watched + 1) << "only the second project's change";

  // A project that does not open leaves nothing watched.
  testing::TempDir empty;
  const json args = {{"path", empty.path().string()}};
  // The folder has no quorvel.json and opening it fails. The second project's watcher must be gone
  // as well, so the next answer has generation 0 and not the old number.
  EXPECT_FALSE(router.call("open_project", &args).ok);
  EXPECT_EQ(call({{"since", 2u}, {"guide", ""}}),
            (json{{"generation", 0}, {"tree", false}, {"guide", nullptr}, {"file", nullptr}}));
}

TEST_F(WatchChangesTest, ArgumentsAreDecodedLikeEveryCommand) {
  const json missing = {{"guide", ""}};
  // The message is compared word for word, and dump() adds the quotes and escapes because an error
  // is also answered as JSON text.
  EXPECT_EQ(router.call("watch_changes", &missing),
            (commands::Answer{false, json("invalid args `since` for command `watch_changes`: command watch_changes "
                                          "missing required key since")
                                         .dump()}));
  // A negative number must be refused, not converted to a huge unsigned one, which would pass for
  // a since above any generation.
  const json negative = {{"since", -1}, {"guide", ""}};
  EXPECT_FALSE(router.call("watch_changes", &negative).ok);
  const json valid = {{"since", 0u}, {"guide", ""}};
  EXPECT_EQ(router.route("watch_changes", &valid).order, commands::Router::Order::Parallel);
}

}  // namespace
}  // namespace quorvel
