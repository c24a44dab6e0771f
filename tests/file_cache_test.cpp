// FileCache: kept files answer exactly as fresh builds, an edit that keeps
// the size and the time stamp is still seen, the bounds evict the least
// recently used, and concurrent queries stay correct.

#include "code_file/file_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "util/files.h"

namespace quorvel {
namespace {

using code_file::CodeFile;
using code_file::FileCache;

// Every symbol spelled out, then a position lookup at each symbol's start and
// end and one identifier lookup per symbol: the whole observable answer set.
std::vector<std::string> answers_of(const CodeFile& file) {
  std::vector<std::string> out;
  const auto text = [](const message::CodeSymbol& s) {
    return s.kind + " " + s.id + " " + s.name + " " + std::to_string(s.start_line) + ":" + std::to_string(s.start_col) +
           "-" + std::to_string(s.end_line) + ":" + std::to_string(s.end_col) + " " + s.parser_version;
  };
  for (std::size_t i = 0; i < file.symbol_count(); ++i) {
    const auto s = file.symbol(i);
    out.push_back(text(s));
    for (const auto& at : {file.find_symbol_in_position(s.start_line, s.start_col),
                           file.find_symbol_in_position(s.end_line, s.end_col)}) {
      out.push_back(at ? text(*at) : "none");
    }
    out.push_back(std::to_string(file.find_symbol_by_id(s.id).value_or(SIZE_MAX)));
  }
  return out;
}

TEST(FileCacheTest, KeptFilesAnswerAsFreshBuilds) {
  const std::string root = QUORVEL_SOURCE_DIR;
  FileCache cache(4, std::size_t{64} << 20);
  for (const std::string& path : {root + "/grammars/node_modules/tree-sitter-javascript/grammar.js",
                                  root + "/ui/node_modules/typescript/lib/lib.es2015.core.d.ts",
                                  root + "/ui/node_modules/@radix-ui/themes/src/components/select.css"}) {
    for (const char* version : {"0.1", "0.2", "0.5"}) {
      const auto fresh = CodeFile::with_parser_version(path, version);
      ASSERT_TRUE(fresh) << path;
      const auto expected = answers_of(*fresh);
      const auto first = cache.get(path, version);
      const auto again = cache.get(path, version);
      ASSERT_TRUE(first && again) << path;
      EXPECT_EQ(first->get(), again->get()) << "unchanged bytes reuse the kept file: " << path;
      // Resolved before it has made any identifier, then asked for them all.
      const std::string last = fresh->symbol(fresh->symbol_count() - 1).id;
      EXPECT_EQ((*first)->find_symbol_by_id(last), fresh->find_symbol_by_id(last)) << path << " " << version;
      EXPECT_EQ(answers_of(**again), expected) << path << " " << version;
    }
  }
}

// A kept file makes its identifiers for whichever thread asks first; every
// thread must spell what a fresh build spells.
TEST(FileCacheTest, ThreadsMakingIdentifiersAtOnceSpellTheSame) {
  testing::TempDir dir;
  std::string text = "describe('cache', () => {\n";
  for (int i = 0; i < 40; ++i) text += "  expect(get(" + std::to_string(i % 7) + ")).toBe(value);\n";
  text += "});\n";
  const std::string path = dir.write("rivals.test.js", text).string();
  const auto fresh = CodeFile::with_parser_version(path, "0.5");
  ASSERT_TRUE(fresh);
  const auto expected = answers_of(*fresh);
  for (int round = 0; round < 20; ++round) {
    FileCache cache(2, std::size_t{64} << 20);
    const auto kept = cache.get(path, "0.5");
    ASSERT_TRUE(kept);
    std::vector<std::vector<std::string>> seen(4);
    std::vector<std::thread> threads;
    threads.reserve(seen.size());
    for (auto& answers : seen) threads.emplace_back([&] { answers = answers_of(**kept); });
    for (auto& thread : threads) thread.join();
    for (const auto& answers : seen) EXPECT_EQ(answers, expected);
  }
}

TEST(FileCacheTest, AnEditIsSeenEvenWithTheSameSizeAndTimeStamp) {
  testing::TempDir dir;
  const auto path = dir.write("greet.js", "function greet(name) { return name; }\n");
  const auto stamp = std::filesystem::last_write_time(path);
  FileCache cache(4, std::size_t{64} << 20);
  const auto before = cache.get(path.string(), "0.2");
  ASSERT_TRUE(before);
  EXPECT_EQ((*before)->symbol(0).name, "greet");

  dir.write("greet.js", "function hello(name) { return name; }\n");
  std::filesystem::last_write_time(path, stamp);
  const auto after = cache.get(path.string(), "0.2");
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)->symbol(0).name, "hello");
  EXPECT_EQ(answers_of(**after), answers_of(*CodeFile::with_parser_version(path.string(), "0.2")));

  // A file that became unreadable or invalid answers nothing, not its old form.
  dir.write("greet.js", std::string("function \xff() {}"));
  EXPECT_FALSE(cache.get(path.string(), "0.2"));
  std::filesystem::remove(path);
  EXPECT_FALSE(cache.get(path.string(), "0.2"));
  EXPECT_FALSE(cache.get(dir.path().string(), "0.2"));
}

TEST(FileCacheTest, BoundsEvictTheLeastRecentlyUsed) {
  testing::TempDir dir;
  std::vector<std::string> paths;
  paths.reserve(3);
  for (int i = 0; i < 3; ++i) {
    paths.push_back(dir.write("f" + std::to_string(i) + ".js", "let a" + std::to_string(i) + " = 1;").string());
  }

  FileCache by_count(2, std::size_t{64} << 20);
  const auto first = by_count.get(paths[0], "0.1");
  by_count.get(paths[1], "0.1");
  EXPECT_EQ(by_count.get(paths[0], "0.1")->get(), first->get());  // paths[0] is now the most recent
  by_count.get(paths[2], "0.1");                                  // evicts paths[1]
  EXPECT_EQ(by_count.size(), 2u);
  EXPECT_EQ(by_count.get(paths[0], "0.1")->get(), first->get());
  // Versions are kept apart.
  EXPECT_EQ(by_count.get(paths[0], "0.2").value()->parser_version(), "0.2");
  EXPECT_EQ(by_count.get(paths[0], "0.1").value()->parser_version(), "0.1");
  EXPECT_FALSE(by_count.get(paths[0], "0.6"));

  // A file larger than the whole budget is answered but not kept.
  FileCache tiny(8, 64);
  ASSERT_TRUE(tiny.get(paths[0], "0.1"));
  EXPECT_EQ(tiny.size(), 0u);
}

TEST(FileCacheTest, ConcurrentQueriesWithEditsStayCorrect) {
  testing::TempDir dir;
  const std::string shared = dir.write("shared.js", "function one() {}").string();
  FileCache cache(2, std::size_t{64} << 20);
  std::vector<std::thread> threads;
  threads.reserve(4);
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::string own = dir.write("own" + std::to_string(t) + ".js", "let v" + std::to_string(t) + ";").string();
      for (int i = 0; i < 200; ++i) {
        const auto file = cache.get(i % 2 ? own : shared, "0.2");
        if (!file || (*file)->symbol_count() != 1) ++wrong;
        if (i % 2 && file && (*file)->symbol(0).name != "v" + std::to_string(t)) ++wrong;
      }
    });
  }
  // Replaced whole, as editors save, so a reader never sees half a file.
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(util::write_file_atomic(shared, i % 2 ? "function two() {}" : "function one() {}"));
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(cache.size(), 2u);
  EXPECT_EQ(cache.get(shared, "0.2").value()->symbol(0).name, "two");
}

}  // namespace
}  // namespace quorvel
