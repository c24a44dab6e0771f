// Reading project files and saving guides: what may be read, where a save may
// write, and how a save keeps the guide whole, its mode, owner and links.

#include "commands/file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <set>
#include <thread>

#include "commands/project.h"
#include "test_support.h"
#include "util/files.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The text get_file_content gives, or nothing when it fails.
std::optional<std::string> content_of(const std::string& path, app::GuidesApp& app) {
  auto text = commands::file::get_file_content(path, app);
  // The reason is dropped here, so checks through this helper show only that a read failed, not
  // why.
  if (!text) return std::nullopt;
  return std::move(*text);
}

// The names are sorted because a directory iterator gives them in no set order. Dot files are
// included, so a temporary file left behind by a save makes a comparison fail.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A project with the guides folder docs/, opened.
class GuideFolder : public ::testing::Test {
 protected:
  // The configuration names docs as the guides folder, so in these tests a save may write below
  // docs/ and nowhere else in the project.
  GuideFolder() {
    dir.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
    dir.mkdir("docs");
    app.open_project(dir.path().string());
  }

  // The save's answer: nothing when saved, else its sentence.
  std::optional<std::string> save(const fs::path& path, const std::string& content) {
    // The path goes in as the test wrote it, with any "./", ".." or trailing slash, because
    // cleaning it is part of what the save is tested for.
    auto result = commands::file::save_file_content(path.string(), content, app);
    if (result.ok()) return std::nullopt;
    return result.error().reason();
  }
  fs::path docs() const { return dir.path() / "docs"; }

  // Declared before app, so it is destroyed after it and the folder outlives the app that has it
  // open.
  testing::TempDir dir;
  app::GuidesApp app;
};

// Reading is wider than saving: a relative path is taken from the open project, while an absolute
// one may lie outside it. Line endings and a byte order mark come back unchanged.
TEST(FileContent, ReadsRelativeAndAbsolutePathsAsTheyAre) {
  testing::TempDir project, elsewhere;
  project.write("src/a.ts", "let a = 1;\r\n");
  project.write("bom.txt", "\xEF\xBB\xBFno final line break");
  project.write("empty.txt", "");
  // The length is given because the text starts with a NUL byte; without it the string would be
  // empty. The byte 0xff can never occur in valid UTF-8, so the file is not text.
  project.write("binary.bin", std::string("\x00\xff\x01", 3));
  const auto guide = elsewhere.write("guides/x.md", "# X");
  app::GuidesApp app;
  EXPECT_EQ(content_of(guide.string(), app), std::nullopt);  // no project yet

  app.open_project(project.path().string());
  // The last path has 10 bytes: the 8 of src/a.ts, a NUL and an x. Handed on as a C string it
  // would end at the NUL and read src/a.ts, so it must be refused before that.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"src/a.ts", "let a = 1;\r\n"},
      {guide.string(), "# X"},
      {"bom.txt", "\xEF\xBB\xBFno final line break"},
      {"empty.txt", ""},
      {"src", std::nullopt},
      {"binary.bin", std::nullopt},
      {"missing.ts", std::nullopt},
      {std::string("src/a.ts\0x", 10), std::nullopt},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(content_of(path, app), expected) << path;
}

TEST(FileContent, OnlyRegularFilesUpToTheLimitAreRead) {
  testing::TempDir project;
  // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody does
  // here.
  ASSERT_EQ(::mkfifo((project.path() / "fifo").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (project.path() / "sock").string();
  // The size must be strictly smaller: copy() adds no terminator, so the zeroed rest of sun_path
  // provides it.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  // Binding creates the socket's entry in the folder; no one needs to listen on it.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The type that counts is that of the link's target, so a link must not hide the FIFO.
  fs::create_symlink(project.path() / "fifo", project.path() / "link-to-fifo");
  // Sparse: above the limit without using the disk.
  fs::resize_file(project.write("huge.txt", ""), util::kMaxReadSize + 1);
  // The added bytes read as NULs, which are valid UTF-8, so only the size decides. One byte
  // separates this file, which is read, from huge.txt, which is not.
  fs::resize_file(project.write("at-limit.txt", ""), util::kMaxReadSize);
  app::GuidesApp app;
  app.open_project(project.path().string());

  // Each of these would block, read without end or exhaust memory if opened
  // for an ordinary read; each answers nothing at once.
  for (const std::string path : {"fifo", "link-to-fifo", "sock", "/dev/zero", "/dev/null", "/dev/tty", "huge.txt"}) {
    EXPECT_EQ(content_of(path, app), std::nullopt) << path;
  }
  const auto at_limit = content_of("at-limit.txt", app);
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->size(), util::kMaxReadSize);
  ::close(sock);
}

// Covers three saves: over an existing guide, with empty text, and to a name that does not exist
// yet.
TEST_F(GuideFolder, SaveReplacesTheWholeGuideAndKeepsItsModeAndOwner) {
  // The old text has 23 bytes and the new one 5, so a save that wrote over the start without
  // cutting the file would leave a visible tail.
  const auto file = dir.write("docs/guide.md", "old text that is longer");
  fs::permissions(file, fs::perms(0640));
  // Only root may give a file to another user, so the owner is checked only then. The ids are
  // plain numbers and need no account behind them.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
  }
  EXPECT_EQ(save(file, "new\r\n"), std::nullopt);
  EXPECT_EQ(testing::read_text(file), "new\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask removes the file type and keeps the permission bits together with set-user-id,
  // set-group-id and sticky.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
  // Empty text is a valid save that empties the guide, not a request to skip it.
  EXPECT_EQ(save(file, ""), std::nullopt);
  EXPECT_EQ(fs::file_size(file), 0u);

  // A new guide gets the umask's mode, like any file the user creates.
  const mode_t old_mask = ::umask(027);
  EXPECT_EQ(save(docs() / "./fresh.md", "created"), std::nullopt);
  ::umask(old_mask);
  EXPECT_EQ(testing::read_text(docs() / "fresh.md"), "created");
  ASSERT_EQ(::stat((docs() / "fresh.md").c_str(), &st), 0);
  // A new file starts from 0666, and the umask 027 takes away group write and everything for
  // others: 0666 & ~027 = 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(docs()), (std::vector<std::string>{"fresh.md", "guide.md"}));
}

// While the new text is written, the file holding it is the owner's alone
// (0600), whatever the umask; it takes the guide's mode only once complete.
// A watcher thread looks at every file this process holds open in the guides
// folder (the unnamed temporary file included) during large saves.
TEST_F(GuideFolder, TheNewTextIsWrittenToAFileOnlyTheOwnerCanOpen) {
  const auto file = dir.write("docs/guide.md", "old");
  // This differs from 0600 on purpose: if the guide's mode were set before the text is complete,
  // the watcher would record 0664.
  fs::permissions(file, fs::perms(0664));
  // 32 MiB keeps the write going long enough for the watcher to catch it unfinished.
  const std::string content(32u << 20, 'x');
  const std::string folder = docs().string() + "/";
  // With no umask, a temporary file created with wider permissions shows them in full instead of
  // being narrowed by chance.
  const mode_t old_mask = ::umask(0);
  std::set<mode_t> unfinished;  // modes seen while the file was shorter than the text
  // The watcher can miss a save, so up to 20 are tried, ending with the first one seen in
  // progress.
  for (int attempt = 0; attempt < 20 && unfinished.empty(); ++attempt) {
    std::atomic<bool> saving{true};
    std::thread watcher([&] {
      while (saving) {
        std::error_code error;
        // Each entry is a link to an open file. Linux shows a file without a name under the folder
        // it was made in, so the prefix check below finds it too.
        for (const auto& fd : fs::directory_iterator("/proc/self/fd", error)) {
          const std::string target = fs::read_symlink(fd.path(), error).string();
          struct stat st {};
          // A descriptor may be closed between listing and reading it, so errors just skip it.
          // Size and mode come from one stat call and belong together: a file that has reached
          // full size may already carry the guide's mode and is left out.
          if (error || !target.starts_with(folder) || target == file.string() || ::stat(fd.path().c_str(), &st) != 0 ||
              !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) >= content.size()) {
            continue;
          }
          unfinished.insert(st.st_mode & 07777);
        }
      }
    });
    const auto answer = save(file, content);
    saving = false;
    // Joined before the answer is checked, since a failed ASSERT returns at once and destroying a
    // running thread ends the program. After the join the set can be read without a lock.
    watcher.join();
    ASSERT_EQ(answer, std::nullopt);
  }
  ::umask(old_mask);
  // Without this check the test could pass without having observed anything.
  ASSERT_FALSE(unfinished.empty()) << "no save was seen while it wrote";
  EXPECT_EQ(unfinished, std::set<mode_t>{0600});
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u) << "the guide keeps its mode";
  EXPECT_EQ(static_cast<std::size_t>(st.st_size), content.size());
  EXPECT_EQ(entries(docs()), std::vector<std::string>{"guide.md"});
}

TEST_F(GuideFolder, SaveThroughASymbolicLinkReplacesItsTarget) {
  const auto target = dir.write("docs/real/guide.md", "old");
  // The relative target is resolved from the link's own folder, so it means docs/real/guide.md.
  fs::create_symlink("real/guide.md", docs() / "link.md");
  EXPECT_EQ(save(docs() / "link.md", "new"), std::nullopt);
  // Renaming the new file over the path as given would have replaced the link itself and left the
  // target old.
  EXPECT_TRUE(fs::is_symlink(docs() / "link.md"));
  EXPECT_EQ(testing::read_text(target), "new");
  EXPECT_EQ(entries(docs() / "real"), std::vector<std::string>{"guide.md"});
}

TEST_F(GuideFolder, GuidesThatCannotBeReplacedAreWrittenInPlace) {
  // Several hard links: every name shows the new text.
  const auto linked = dir.write("docs/linked.md", "old linked text");
  // A rename would move only one name to the new text, and other-name.md would keep the old one.
  fs::create_hard_link(linked, dir.path() / "other-name.md");
  // A writable guide in a folder that is not writable.
  const auto locked = dir.write("docs/locked/guide.md", "old locked text");
  // Without write permission on the folder no temporary file can be made or renamed there, though
  // the guide itself can still be written.
  fs::permissions(locked.parent_path(), fs::perms(0555));
  struct Case {
    fs::path file;
    std::string content;
  };
  // One text is shorter than the old one and the other longer, so writing in place has to both cut
  // and extend the file.
  const Case cases[] = {{linked, "new"}, {locked, "new and longer than before"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(c.file.c_str(), &before), 0);
    EXPECT_EQ(save(c.file, c.content), std::nullopt);
    ASSERT_EQ(::stat(c.file.c_str(), &after), 0);
    // The same inode proves that the file was written in place and not replaced.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(testing::read_text(c.file), c.content);
  }
  EXPECT_EQ(testing::read_text(dir.path() / "other-name.md"), "new");
  EXPECT_EQ(entries(locked.parent_path()), std::vector<std::string>{"guide.md"});
  // Deleting the guide needs write permission on its folder, so this is given back for the
  // cleanup.
  fs::permissions(locked.parent_path(), fs::perms(0755));
}

TEST_F(GuideFolder, FailedSavesSayWhyAndChangeNothing) {
  const auto read_only = dir.write("docs/read-only.md", "kept");
  fs::permissions(read_only, fs::perms(0444));
  dir.mkdir("docs/folder");
  struct Case {
    fs::path path;
    const char* reason;
  };
  // The sentences quote the path relative to the project and otherwise as given: the trailing
  // slash of docs/folder/ is kept.
  const Case cases[] = {
      {read_only, "Could not save docs/read-only.md: Permission denied"},
      {docs() / "missing/x.md", "Could not save docs/missing/x.md: No such file or directory"},
      {docs() / "folder", "Could not save docs/folder: Is a directory"},
      {docs() / "folder/", "Could not save docs/folder/: Is a directory"},
  };
  for (const Case& c : cases) EXPECT_EQ(save(c.path, "text"), c.reason) << c.path;
  EXPECT_EQ(testing::read_text(read_only), "kept");
  // A save does not create missing parent folders.
  EXPECT_FALSE(fs::exists(docs() / "missing"));

  // A write that fails half-way (here: the file size limit) keeps the old guide.
  const auto file = dir.write("docs/guide.md", "precious");
  // By default this signal ends the process. Ignored, it lets the write fail with "File too
  // large", which the save can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again without privileges. The save wants
  // 100000 bytes and is stopped at 4096, after part of the text is written.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const auto failed = save(file, std::string(100000, 'x'));
  // The limit holds for the whole process, so it is lifted before the checks.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(failed, "Could not save docs/guide.md: File too large");
  EXPECT_EQ(testing::read_text(file), "precious");
  // The half-written file is gone as well; only the entries made by this test remain.
  EXPECT_EQ(entries(docs()), (std::vector<std::string>{"folder", "guide.md", "read-only.md"}));
}

TEST_F(GuideFolder, SavesOnlyInsideTheGuidesFolder) {
  testing::TempDir outside;
  fs::create_directory_symlink(outside.path(), docs() / "escape");
  const auto config = dir.path() / "quorvel.json";
  const std::string before = testing::read_text(config);
  const std::string refused = ": it is outside the project's guides folder";
  // The cases are a file beside the guides folder, a way out through "..", one through a linked
  // folder, an absolute path elsewhere, and a relative path, which is taken from the project and
  // not from docs/.
  const std::pair<fs::path, std::string> cases[] = {
      {config, "Could not save quorvel.json" + refused},
      {docs() / "../src.md", "Could not save docs/../src.md" + refused},
      {docs() / "escape/x.md", "Could not save docs/escape/x.md" + refused},
      {outside.path() / "x.md", "Could not save " + (outside.path() / "x.md").string() + refused},
      {"src.md", "Could not save src.md" + refused},
  };
  for (const auto& [path, reason] : cases) EXPECT_EQ(save(path, "text"), reason) << path;
  EXPECT_EQ(testing::read_text(config), before);
  // Checked at the link's target, since a refused save must not leave even a temporary file there.
  EXPECT_TRUE(fs::is_empty(outside.path()));
  EXPECT_FALSE(fs::exists(dir.path() / "src.md"));

  app::GuidesApp no_project;
  // With no project there is no root to shorten the path by, so it is quoted in full.
  EXPECT_EQ(commands::file::save_file_content((docs() / "a.md").string(), "x", no_project).error().reason(),
            "Could not save " + (docs() / "a.md").string() + ": no project is open");
}

TEST_F(GuideFolder, LongNamesAndMessagesStayWithinLimits) {
  // The longest name a folder holds: the temporary file's name does not grow with it.
  const std::string longest(251, 'g');
  // create_guide adds the .md itself, which is why the save and the listing below spell it out.
  ASSERT_TRUE(commands::project::create_guide(longest, app).ok());
  EXPECT_EQ(save(docs() / (longest + ".md"), "saved"), std::nullopt);
  EXPECT_EQ(testing::read_text(docs() / (longest + ".md")), "saved");
  EXPECT_EQ(entries(docs()), std::vector<std::string>{longest + ".md"});

  // A huge path is quoted shortened.
  const auto answer = save(docs() / std::string(100000, 'x'), "text");
  ASSERT_TRUE(answer);
  // The name of 100000 characters must be cut inside the sentence, not at its end, or the reason
  // checked next would be lost.
  EXPECT_LT(answer->size(), 400u);
  EXPECT_TRUE(answer->ends_with(": File name too long")) << *answer;
}

// The sweep also reaches subfolders. The prefix alone does not mark a leftover:
// .quorvel-save-notours lacks the 16 hexadecimal digits and stays.
TEST_F(GuideFolder, OpeningAProjectSweepsLeftoversOfInterruptedSaves) {
  dir.write("docs/.quorvel-save-0123456789abcdef", "left by a crash");
  dir.write("docs/sub/.quorvel-save-fedcba9876543210", "left by a crash");
  dir.write("docs/.guide.md.tmp-1234567", "left by an earlier version");
  dir.write("docs/.quorvel-save-notours", "a user's file");
  dir.write("docs/guide.md", "text");
  // A save under way holds a lock on its file: that one stays.
  const auto busy = dir.write("docs/.quorvel-save-00000000000000ff", "being written");
  const int held = ::open(busy.c_str(), O_RDONLY);
  // The lock belongs to this open file, not to the process, so a second open of the same file
  // finds it taken even from within this test.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  // The fixture opened the project before these files existed, so it has to be opened again for
  // the sweep to meet them.
  commands::project::open_project(dir.path().string(), app);
  EXPECT_EQ(entries(docs()),
            (std::vector<std::string>{".quorvel-save-00000000000000ff", ".quorvel-save-notours", "guide.md", "sub"}));
  EXPECT_TRUE(fs::is_empty(docs() / "sub"));
  ::close(held);
}

}  // namespace
}  // namespace quorvel
