// The file tree walk. Folders are walked from an explicit stack rather than by
// recursion, so no depth of nesting can exhaust the C++ stack. A second thread
// reads folders ahead of the walk: the walk streams entries in tree order and
// takes each folder's listing from the helper, or reads the folder itself
// when the helper has not started on it.

#include "file_tree/file_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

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

// One folder as read: what the exclusions left, in listing order.
struct Listing {
  errors::Result<errors::Done> status = errors::Done{};
  bool exists = false;  // false: the folder vanished, or is no folder
  Identity identity{};
  std::vector<Entry> entries;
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

// Reads `folder` (a full path without the trailing "/"), leaving out excluded
// entries. Safe to run on several threads at once.
Listing read_folder(const std::string& folder, const Exclusions& exclusions, FolderObserver* observer) {
  Listing read;
  const std::string path = util::join_path(folder, "");
  if (observer) observer->before_listing(path);
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
  if (!listing) {
    if (errno != ENOENT && errno != ENOTDIR) read.status = system_error("cannot list", folder);
    return read;
  }
  const int fd = ::dirfd(listing.get());
  struct stat self {};
  if (::fstat(fd, &self) != 0) {
    read.status = system_error("cannot read", folder);
    return read;
  }
  read.exists = true;
  read.identity = {self.st_dev, self.st_ino};
  std::string full = path;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (!entry) {
      if (errno != 0) read.status = system_error("cannot read an entry of", folder);
      return read;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!util::is_valid_utf8(name)) {
      AppError error = AppError::io_error(std::make_error_code(std::errc::illegal_byte_sequence));
      error.message = "the name of an entry of " + folder + " is not valid UTF-8";
      read.status = std::move(error);
      return read;
    }
    full.resize(path.size());
    full.append(name);
    if (exclusions.excludes(full)) continue;
    bool is_folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat target {};
      is_folder = ::fstatat(fd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    read.entries.push_back({std::string(name), is_folder});
  }
}

// The helper that reads folders ahead of the walk. The walk queues the folders
// it will enter (the sub-folders of one it has entered, so a cycle of links
// is never followed ahead) and takes each listing when it gets there. The
// helper takes the most recently queued folder first: the walk enters the
// first sub-folder next, and the helper's work lies further along.
class ReadAhead {
 public:
  ReadAhead(const Exclusions& exclusions, FolderObserver* observer) : exclusions_(exclusions), observer_(observer) {
    if (std::thread::hardware_concurrency() < 2) return;
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      // No second thread: the walk reads every folder itself.
    }
  }

  ~ReadAhead() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
  }

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ReadAhead(ReadAhead&&) = delete;
  ReadAhead& operator=(ReadAhead&&) = delete;

  void queue(const std::string& path, const std::vector<Entry>& entries) {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      std::string full = path;
      for (const Entry& entry : entries) {
        if (!entry.is_folder) continue;
        full.resize(path.size());
        full.append(entry.name);
        if (slots_.try_emplace(full).second) stack_.push_back(full);
      }
    }
    queued_.notify_one();
  }

  // The listing of `folder`: read ahead, waited for, or read now.
  Listing take(const std::string& folder) {
    std::unique_lock lock(mutex_);
    const auto found = slots_.find(folder);
    if (found == slots_.end() || found->second.state == State::kQueued) {
      // The helper skips a queued folder whose slot is gone.
      if (found != slots_.end()) slots_.erase(found);
      lock.unlock();
      return read_folder(folder, exclusions_, observer_);
    }
    // Elements of an unordered_map keep their address while others come and go.
    Slot& slot = found->second;
    read_.wait(lock, [&] { return slot.state == State::kRead; });
    Listing listing = std::move(slot.listing);
    slots_.erase(folder);
    return listing;
  }

 private:
  enum class State { kQueued, kReading, kRead };
  struct Slot {
    State state = State::kQueued;
    Listing listing;
  };

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      queued_.wait(lock, [&] { return stopping_ || !stack_.empty(); });
      if (stopping_) return;
      const std::string folder = std::move(stack_.back());
      stack_.pop_back();
      const auto found = slots_.find(folder);
      if (found == slots_.end() || found->second.state != State::kQueued) continue;
      Slot& slot = found->second;
      slot.state = State::kReading;
      lock.unlock();
      Listing listing;
      try {
        listing = read_folder(folder, exclusions_, observer_);
      } catch (const std::bad_alloc&) {
        listing.status = AppError::io_error(std::make_error_code(std::errc::not_enough_memory));
      }
      lock.lock();
      slot.listing = std::move(listing);
      slot.state = State::kRead;
      read_.notify_one();
    }
  }

  const Exclusions& exclusions_;
  FolderObserver* observer_;
  std::mutex mutex_;
  std::condition_variable queued_, read_;
  std::unordered_map<std::string, Slot> slots_;  // by full path, without the trailing "/"
  std::vector<std::string> stack_;               // queued folders, the most recent last
  bool stopping_ = false;
  std::thread thread_;  // last: started once everything it uses exists
};

class Walk {
 public:
  Walk(const Exclusions& exclusions, FolderObserver* observer)
      : exclusions_(exclusions), read_ahead_(exclusions, observer) {}

  // Lists `folder` into `frame`. A folder that vanished, or that is already
  // open higher up, gets no entries.
  errors::Result<errors::Done> list(const std::string& folder, std::size_t parent, Frame& frame) {
    frame.path = util::join_path(folder, "");
    frame.entries.clear();
    frame.next = 0;
    frame.walked = std::string::npos;
    Listing listing = read_ahead_.take(folder);
    if (!listing.status.ok() || !listing.exists) return std::move(listing.status);
    for (std::size_t up = parent; up != std::string::npos; up = walked_[up].parent) {
      if (walked_[up].identity.device == listing.identity.device &&
          walked_[up].identity.inode == listing.identity.inode) {
        return errors::Done{};
      }
    }
    walked_.push_back({listing.identity, parent});
    frame.walked = walked_.size() - 1;
    frame.entries = std::move(listing.entries);
    read_ahead_.queue(frame.path, frame.entries);
    return errors::Done{};
  }

  std::string_view relative(std::string_view full) const { return exclusions_.relative(full); }

 private:
  const Exclusions& exclusions_;
  std::vector<WalkedFolder> walked_;
  ReadAhead read_ahead_;
};

}  // namespace

errors::Result<errors::Done> FileTree::traverse_directory(const std::string& folder, message::FileNodeSink& sink,
                                                          const std::string& prefix, FolderObserver* observer) const {
  const auto exclusions = Exclusions::compile(exclude, prefix);
  if (!exclusions.ok()) return exclusions.error();

  struct stat st {};
  if (folder.find('\0') != std::string::npos || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return errors::Done{};
  }

  Walk walk(exclusions.value(), observer);
  // One frame per open folder, innermost last.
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
