// The file tree walk. Folders are walked from an explicit stack rather than by
// recursion, so no depth of nesting can exhaust the C++ stack.

#include "file_tree/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>

#include "file_tree/exclusions.h"
#include "util/path.h"
#include "util/utf8.h"

namespace quorvel::file_tree {
namespace {

struct Identity {
  dev_t device;
  ino_t inode;
};

struct Entry {
  std::string name;
  bool is_folder;
};

// A listed folder whose entries are being streamed.
struct Frame {
  std::string path;            // ends in "/"
  std::vector<Entry> entries;  // what the exclusions left, in listing order
  std::size_t next = 0;
  std::size_t walked;  // index into `walked` (npos: not entered)
};

// A folder that has been opened: its identity and the folder it lies in.
struct WalkedFolder {
  Identity identity;
  std::size_t parent;
};

using errors::AppError;

// The last system error, told as `what` `path`: REASON.
AppError system_error(const std::string& what, const std::string& path) {
  AppError error = AppError::io_error({errno, std::generic_category()});
  error.message = what + " " + path + ": " + std::strerror(errno);
  return error;
}

class Walk {
 public:
  explicit Walk(const Exclusions& exclusions) : exclusions_(exclusions) {}

  // Lists `folder` into `frame`, leaving out excluded entries. A folder that
  // vanished, or that is already open higher up, gets no entries.
  errors::Result<errors::Done> list(const std::string& folder, std::size_t parent, Frame& frame) {
    frame.path = util::join_path(folder, "");
    frame.entries.clear();
    frame.next = 0;
    frame.walked = std::string::npos;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR) return errors::Done{};
      return system_error("cannot list", folder);
    }
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd), ::closedir);
    if (!listing) {
      ::close(fd);
      return system_error("cannot list", folder);
    }
    struct stat self {};
    if (::fstat(fd, &self) != 0) return system_error("cannot read", folder);
    for (std::size_t up = parent; up != std::string::npos; up = walked_[up].parent) {
      if (walked_[up].identity.device == self.st_dev && walked_[up].identity.inode == self.st_ino) {
        return errors::Done{};
      }
    }
    walked_.push_back({{self.st_dev, self.st_ino}, parent});
    frame.walked = walked_.size() - 1;

    std::string full = frame.path;
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(listing.get());
      if (!entry) {
        if (errno != 0) return system_error("cannot read an entry of", folder);
        return errors::Done{};
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (!util::is_valid_utf8(name)) {
        AppError error = AppError::io_error(std::make_error_code(std::errc::illegal_byte_sequence));
        error.message = "the name of an entry of " + folder + " is not valid UTF-8";
        return error;
      }
      full.resize(frame.path.size());
      full.append(name);
      if (exclusions_.excludes(full)) continue;
      bool is_folder = entry->d_type == DT_DIR;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat target {};
        is_folder = ::fstatat(fd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
      }
      frame.entries.push_back({std::string(name), is_folder});
    }
  }

  std::string_view relative(std::string_view full) const { return exclusions_.relative(full); }

 private:
  const Exclusions& exclusions_;
  std::vector<WalkedFolder> walked_;
};

}  // namespace

errors::Result<errors::Done> FileTree::traverse_directory(const std::string& folder, message::FileNodeSink& sink,
                                                          const std::string& prefix) const {
  const auto exclusions = Exclusions::compile(exclude, prefix);
  if (!exclusions.ok()) return exclusions.error();

  struct stat st {};
  if (folder.find('\0') != std::string::npos || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return errors::Done{};
  }

  Walk walk(exclusions.value());
  // One frame per open folder, innermost last; frames are reused as the walk
  // goes up and down, so their buffers are allocated once per depth.
  std::vector<Frame> frames(1);
  std::size_t depth = 1;
  if (auto listed = walk.list(folder, std::string::npos, frames[0]); !listed.ok()) return listed;
  std::string full;
  while (depth > 0) {
    Frame& frame = frames[depth - 1];
    if (frame.next == frame.entries.size()) {
      if (--depth > 0) sink.leave_folder();
      continue;
    }
    const Entry& entry = frame.entries[frame.next++];
    full.assign(frame.path).append(entry.name);
    sink.add_entry(entry.name, walk.relative(full), entry.is_folder);
    if (!entry.is_folder) continue;
    // Growing `frames` may move `frame` and `entry`: nothing below uses them.
    const std::size_t parent = frame.walked;
    if (frames.size() == depth) frames.emplace_back();
    if (auto listed = walk.list(full, parent, frames[depth]); !listed.ok()) return listed;
    ++depth;
  }
  return errors::Done{};
}

errors::Result<FileTree::FilePaths> FileTree::list_files(const std::string& root) const {
  class Collector final : public message::FileNodeSink {
   public:
    explicit Collector(const std::string& root) : root_(root) {}
    void add_entry(std::string_view, std::string_view path, bool is_folder) override {
      if (!is_folder) files.emplace_back(util::join_path(root_, path), std::string(path));
    }
    void leave_folder() override {}
    FilePaths files;

   private:
    const std::string& root_;
  } collector(root);
  if (auto walked = traverse_directory(root, collector, root); !walked.ok()) return walked.error();
  return std::move(collector.files);
}

}  // namespace quorvel::file_tree
