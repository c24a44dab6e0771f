// Recovery copies of unsaved guides: where they live, the round trip of any
// text byte for byte, private permissions, damaged or foreign records, and
// failures that must be reported.

#include "recovery/recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "app/configuration.h"
#include "test_support.h"

namespace quorvel::recovery {
namespace {

namespace fs = std::filesystem;

// Gives the time in the unit of saved_ms, so that a save can be bracketed between two readings.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Writes a record behind the store's back, replacing what the file held. The folder must already
// exist, as a stream does not create it.
void write_text(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The mask drops the file type and keeps the permission bits together with setuid, setgid and
// sticky, so an unexpected special bit also fails a comparison.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied before the change because setenv may invalidate the pointer getenv
  // returned. A null value removes the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // A variable that was not set before is removed again, not left empty, since the two can mean
  // different things to the code that reads it.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly after another test had changed it.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Just the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(RecoveryFolder, LivesInTheUsersDataFolder) {
  {
    const ScopedEnv data("XDG_DATA_HOME", "/xdg-data");
    EXPECT_EQ(recovery_folder(configuration::data_folder()), "/xdg-data/quorvels/recovery");
  }
  {
    // A relative XDG_DATA_HOME counts as not set, so the folder is derived from HOME.
    const ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
    const ScopedEnv home("HOME", "/home/me");
    EXPECT_EQ(recovery_folder(configuration::data_folder()), "/home/me/.local/share/quorvels/recovery");
  }
  {
    // With neither variable there is no place to keep copies. The result is an empty path, not one
    // relative to the working directory.
    const ScopedEnv data("XDG_DATA_HOME", nullptr);
    const ScopedEnv home("HOME", nullptr);
    EXPECT_TRUE(recovery_folder(configuration::data_folder()).empty());
  }
  // One record per guide path, named by its hash.
  const auto a = recovery_file("/r", "/p/docs/a.md");
  EXPECT_EQ(a.parent_path(), "/r");
  EXPECT_EQ(a.filename().string().size(), 64u + 5u);
  // The same guide always maps to the same file, so a later save replaces the earlier record,
  // while another guide gets its own.
  EXPECT_EQ(a, recovery_file("/r", "/p/docs/a.md"));
  EXPECT_NE(a, recovery_file("/r", "/p/docs/b.md"));
}

TEST(RecoveryStore, KeepsAnyTextByteForByteUntilRemoved) {
  testing::TempDir dir;
  // The temporary path lives until the end of this statement, long enough for setenv to copy the
  // text. The variable must be set before the store below asks for its folder.
  const ScopedEnv data("XDG_DATA_HOME", (dir.path() / "data").c_str());
  RecoveryStore store(recovery_folder(configuration::data_folder()));
  const std::string guide = (dir.path() / "project/docs/intro.md").string();
  EXPECT_FALSE(store.load(guide)) << "nothing kept yet";

  // The empty text matters: it must load as a copy with no content, not as no copy. The others
  // cover line endings, control characters, characters of several bytes and a large size.
  const std::string texts[] = {
      "",
      "# Intro\r\nWindows lines\r\n\r\nand a lone \r in the middle\n",
      "\xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80 \xE4\xB8\xAD\xE6\x96\x87 \"quoted\" \\ back\\slash \t "
      "tab\x01\x1F",
      std::string(300'000, 'x') + "\xF0\x9F\x8C\x8D",
  };
  for (const auto& text : texts) {
    // Taken before the save, so that saved_ms must lie between this reading and the one after
    // loading.
    const auto before = now_ms();
    ASSERT_TRUE(store.save(guide, text).ok());
    const auto copy = store.load(guide);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text, text);
    EXPECT_GE(copy->saved_ms, before);
    EXPECT_LE(copy->saved_ms, now_ms());
    EXPECT_FALSE(copy->file_ms) << "the guide file does not exist";
  }
  EXPECT_EQ(RecoveryStore(recovery_folder(configuration::data_folder())).load(guide)->text, texts[3])
      << "read back by a new store, as after a restart";

  // The guide file appears after the last save and the record is not written again, so file_ms
  // must come from the file at the time of loading.
  const auto written = dir.write("project/docs/intro.md", "# Intro\n");
  struct stat st {};
  ASSERT_EQ(::stat(written.c_str(), &st), 0);
  // Nanoseconds are cut down to whole milliseconds: 5 s and 123456789 ns give 5123.
  EXPECT_EQ(store.load(guide)->file_ms, st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1'000'000);
  EXPECT_FALSE(store.load(guide + "x")) << "another guide";

  ASSERT_TRUE(store.remove(guide).ok());
  EXPECT_FALSE(store.load(guide));
  EXPECT_TRUE(store.remove(guide).ok()) << "removing what is not there";
  EXPECT_TRUE(fs::is_empty(dir.path() / "data/quorvels/recovery")) << "no temporary file left behind";
}

TEST(RecoveryStore, FolderAndRecordsArePrivate) {
  testing::TempDir dir;
  // The umask belongs to the whole process. It is put back before the first ASSERT, which could
  // leave the test early and pass the open mask on to later tests.
  const mode_t old_umask = ::umask(0);  // the widest a user could set
  const fs::path folder = dir.path() / "data/quorvels/recovery";
  RecoveryStore store(folder);
  const auto saved = store.save("/p/a.md", "secret");
  // The second save replaces an existing record, and the permissions must hold on that path too.
  const auto saved_again = store.save("/p/a.md", "secret, again");
  ::umask(old_umask);
  ASSERT_TRUE(saved.ok() && saved_again.ok());
  // The parent folders made on the way must be private as well, not just the last one.
  for (const auto& made : {dir.path() / "data", dir.path() / "data/quorvels", folder}) {
    EXPECT_EQ(mode_of(made), 0700u) << made;
  }
  EXPECT_EQ(mode_of(recovery_file(folder, "/p/a.md")), 0600u);
}

TEST(RecoveryStore, DamagedOrForeignRecordsLoadAsNone) {
  testing::TempDir dir;
  const fs::path folder = dir.mkdir("recovery");
  RecoveryStore store(folder);
  const std::string guide = "/p/docs/a.md";
  const auto file = recovery_file(folder, guide);
  // Two of these are well-formed records that must not be used: one names another guide although
  // it lies under this guide's file name, and one names no guide at all.
  const std::string damaged[] = {
      "",
      "{\"guide\": \"/p/docs/a.md\", \"saved_ms\": 1, \"text\": \"cut sh",
      "not json",
      "[\"/p/docs/a.md\", 1, \"text\"]",
      R"({"guide": "/p/docs/b.md", "saved_ms": 1, "text": "another guide's"})",
      R"({"saved_ms": 1, "text": "no guide"})",
      R"({"guide": "/p/docs/a.md", "saved_ms": "1", "text": "saved_ms not a number"})",
      R"({"guide": "/p/docs/a.md", "saved_ms": 1, "text": 5})",
      std::string("\xff\xfe{", 3),
  };
  for (const auto& text : damaged) {
    write_text(file, text);
    EXPECT_FALSE(store.load(guide)) << text;
  }
  // An unknown member does not make a record damaged.
  write_text(file, R"({"guide": "/p/docs/a.md", "saved_ms": 12, "text": "kept", "other": 1})");
  ASSERT_TRUE(store.load(guide));
  EXPECT_EQ(store.load(guide)->saved_ms, 12);
  ASSERT_TRUE(store.save(guide, "replaced").ok()) << "a damaged record is replaced by the next save";
  EXPECT_EQ(store.load(guide)->text, "replaced");
}

TEST(RecoveryStore, FailuresAreReported) {
  testing::TempDir dir;
  dir.write("data", "a file where the folder should be");
  RecoveryStore blocked(dir.path() / "data/recovery");
  const auto saved = blocked.save("/p/a.md", "text");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().kind, errors::AppError::Kind::IOError);
  EXPECT_FALSE(saved.error().reason().empty());
  // Loading has no error to report, so a folder that cannot be reached looks the same as having no
  // copy.
  EXPECT_FALSE(blocked.load("/p/a.md"));

  RecoveryStore nowhere{fs::path()};
  EXPECT_FALSE(nowhere.save("/p/a.md", "text").ok()) << "no data folder at all";
  EXPECT_FALSE(nowhere.load("/p/a.md"));
  // Without a folder nothing can have been kept, so a removal has already got what it asks for and
  // succeeds.
  EXPECT_TRUE(nowhere.remove("/p/a.md").ok());

  RecoveryStore store(dir.mkdir("recovery"));
  EXPECT_FALSE(store.save("", "text").ok()) << "a guide without a path";
  // A record holds its text as JSON, which must be UTF-8. Other bytes are refused, not altered,
  // and the next check shows that no record was left.
  EXPECT_FALSE(store.save("/p/a.md", "\xff not UTF-8").ok());
  EXPECT_FALSE(store.load("/p/a.md")) << "a refused text is not kept";

  // The inner folder keeps the one at the record's place from being empty, because an empty folder
  // could be deleted by a plain fs::remove.
  fs::create_directories(recovery_file(dir.path() / "recovery", "/p/b.md") / "inside");
  EXPECT_FALSE(store.remove("/p/b.md").ok()) << "a folder where the record should be";
  EXPECT_FALSE(store.save("/p/b.md", "text").ok());
}

}  // namespace
}  // namespace quorvel::recovery
