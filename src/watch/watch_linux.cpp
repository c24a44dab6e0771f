// The project watcher on Linux: one inotify instance and one thread per
// watcher. The thread waits (poll) on the inotify descriptor and on an
// eventfd that tells it to look at the shared state (a stop request, a
// listing that ended); between batches of events it walks the folders still
// waiting for a watch, a few at a time, so that neither a large tree nor a
// stop request waits on the other. The first listing of the tree places its
// watches from the listing's own thread and hands them over under the mutex.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "file_tree/exclusions.h"
#include "util/utf8.h"
#include "watch/watch.h"

namespace quorvel::watch {
namespace {

using errors::AppError;

constexpr std::uint32_t kStructureEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kWatchMask = kStructureEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Folders walked between two looks at the event queue.
constexpr std::size_t kFoldersPerTurn = 32;

AppError system_error(const std::string& what) {
  AppError error = AppError::io_error({errno, std::generic_category()});
  error.message = what + ": " + std::strerror(errno);
  return error;
}

// A file descriptor closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A folder waiting for its watch: its path, ending in "/", and whether the
// entries found in it are news (a folder that appeared after the first walk)
// rather than what the project already held.
struct Pending {
  std::string path;
  bool news;
};

// Who places the watches on the project's folders.
enum class Stage {
  kWaiting,  // nobody yet: the tree has not been listed
  kListing,  // the first listing of the tree, as it goes
  kPlaced,   // placed by that listing, or by the watcher's own walk
};

class InotifyWatcher final : public ProjectWatcher {
 public:
  InotifyWatcher(std::string root, std::vector<std::string> exclude, file_tree::Exclusions exclusions,
                 Descriptor inotify, Descriptor wake)
      : root_(std::move(root)),
        exclude_(std::move(exclude)),
        exclusions_(std::move(exclusions)),
        inotify_(std::move(inotify)),
        wake_(std::move(wake)) {
    shared_.seen.generation = 1;
    shared_.seen.last_change = Clock::now();
  }

  ~InotifyWatcher() override {
    if (thread_.joinable()) {
      {
        const std::lock_guard lock(shared_.mutex);
        shared_.stopping = true;
      }
      wake();
      thread_.join();
    }
  }

  InotifyWatcher(const InotifyWatcher&) = delete;
  InotifyWatcher& operator=(const InotifyWatcher&) = delete;
  InotifyWatcher(InotifyWatcher&&) = delete;
  InotifyWatcher& operator=(InotifyWatcher&&) = delete;

  void start() {
    thread_ = std::thread([this] {
      try {
        run();
      } catch (const std::exception&) {
        // Out of memory: the watcher stops noticing changes; the page still
        // looks again when the window gets the focus.
        const std::lock_guard lock(shared_.mutex);
        shared_.seen.limited = true;
      }
    });
  }

  Snapshot snapshot() const override {
    const std::lock_guard lock(shared_.mutex);
    return shared_.seen;
  }

  std::unique_ptr<FirstListing> take_first_listing(const std::vector<std::string>& exclude) const override {
    const std::lock_guard lock(shared_.mutex);
    if (shared_.stage != Stage::kWaiting) return nullptr;
    if (exclude != exclude_) {
      // The listing leaves out other folders than the watcher would watch.
      shared_.stage = Stage::kPlaced;
      shared_.walk_again = true;
      wake();
      return nullptr;
    }
    shared_.stage = Stage::kListing;
    return std::make_unique<Listing>(*this);
  }

 private:
  // The first listing's side: must not outlive the watcher.
  class Listing final : public FirstListing {
   public:
    explicit Listing(const InotifyWatcher& watcher) : watcher_(watcher) {}
    ~Listing() override { watcher_.listing_ended(complete_); }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    Listing(Listing&&) = delete;
    Listing& operator=(Listing&&) = delete;

    void before_listing(const std::string& folder) override { watcher_.place_watch(folder); }
    void completed() override { complete_ = true; }

   private:
    const InotifyWatcher& watcher_;
    bool complete_ = false;
  };

  // Runs on the listing's thread, under the mutex, which the watcher's thread
  // takes before it handles events it has read: by then the watch of every
  // event's folder has been handed over.
  void place_watch(const std::string& folder) const {
    const std::lock_guard lock(shared_.mutex);
    if (shared_.stage != Stage::kListing) return;  // the watcher started over by itself
    const int wd = ::inotify_add_watch(inotify_.get(), folder.c_str(), kWatchMask);
    if (wd >= 0) {
      shared_.placed.emplace_back(wd, folder);
    } else if (errno == ENOSPC || errno == ENOMEM) {
      shared_.seen.limited = true;
    }
  }

  void listing_ended(bool complete) const {
    const std::lock_guard lock(shared_.mutex);
    if (shared_.stage != Stage::kListing) return;
    shared_.stage = Stage::kPlaced;
    // A listing cut short left folders without a watch: the watcher walks
    // the whole project again.
    shared_.walk_again = !complete;
    wake();
  }

  void wake() const {
    const std::uint64_t one = 1;
    // An eventfd write of 1 cannot fail short of a counter at its maximum.
    [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
  }

  void run() {
    for (;;) {
      pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {inotify_.get(), POLLIN, 0}};
      const int timeout = pending_.empty() ? -1 : 0;
      if (::poll(fds, 2, timeout) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto taken = ::read(wake_.get(), &count, sizeof count);
      }
      bool again = false;
      {
        const std::lock_guard lock(shared_.mutex);
        if (shared_.stopping) return;
        again = std::exchange(shared_.walk_again, false);
      }
      if (again) {
        start_over(false);
      } else {
        if (fds[1].revents & (POLLERR | POLLNVAL)) return;
        if (fds[1].revents & POLLIN) read_events();
      }
      adopt_placed();
      walk_some();
    }
  }

  // Takes over the watches the first listing has placed since the last look.
  void adopt_placed() {
    std::vector<std::pair<int, std::string>> placed;
    {
      const std::lock_guard lock(shared_.mutex);
      placed.swap(shared_.placed);
    }
    for (auto& [wd, path] : placed) {
      if (paths_by_wd_.contains(wd)) continue;  // one folder reached twice, through a symbolic link
      wds_by_path_[path] = wd;
      if (path == root_) root_wd_ = wd;
      paths_by_wd_.emplace(wd, std::move(path));
    }
  }

  void read_events() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t length = ::read(inotify_.get(), buffer, sizeof buffer);
      if (length <= 0) return;  // EAGAIN: the queue is empty
      adopt_placed();
      for (ssize_t offset = 0; offset < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (!handle(*event)) return;  // the queue was replaced
      }
    }
  }

  // Handles one event; false when the lost queue made the watcher start over.
  bool handle(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      changed();
      start_over(true);
      return false;
    }
    const auto folder = paths_by_wd_.find(event.wd);
    if (folder == paths_by_wd_.end()) return true;  // a watch already given up
    if (event.mask & IN_IGNORED) {
      forget_watch(folder->first, folder->second);
      return true;
    }
    // A watched sub-folder that goes away is also an entry of its parent,
    // which reports it; only the project folder itself has no parent here.
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
      if (event.wd == root_wd_) changed();
      return true;
    }
    if (!(event.mask & kStructureEvents) || event.len == 0) return true;
    const std::string_view name(event.name);  // NUL-padded to `len`
    std::string full = folder->second;
    full.append(name);
    if (util::is_valid_utf8(name) && exclusions_.excludes(full)) return true;
    changed();
    if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
      if (event.mask & IN_ISDIR) forget_folder(full + "/");
    } else if (util::is_valid_utf8(name) && is_folder(full, (event.mask & IN_ISDIR) != 0)) {
      pending_.push_back({full + "/", true});
    }
    return true;
  }

  // Whether a new entry is a folder to watch: a folder, or a symbolic link to one.
  static bool is_folder(const std::string& path, bool reported_folder) {
    if (reported_folder) return true;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  void changed() {
    const std::lock_guard lock(shared_.mutex);
    ++shared_.seen.generation;
    shared_.seen.last_change = Clock::now();
  }

  void walk_some() {
    for (std::size_t walked = 0; walked < kFoldersPerTurn && !pending_.empty(); ++walked) {
      Pending folder = std::move(pending_.back());
      pending_.pop_back();
      walk(folder);
    }
    const std::lock_guard lock(shared_.mutex);
    shared_.seen.folders = paths_by_wd_.size();
    shared_.seen.ready = shared_.stage == Stage::kPlaced && !shared_.walk_again && pending_.empty();
  }

  // Puts a watch on one folder, then lists it: an entry made in between is
  // both listed and reported, never missed.
  void walk(const Pending& folder) {
    const int wd = ::inotify_add_watch(inotify_.get(), folder.path.c_str(), kWatchMask);
    if (wd < 0) {
      if (errno == ENOSPC || errno == ENOMEM) {
        const std::lock_guard lock(shared_.mutex);
        shared_.seen.limited = true;
      }
      return;
    }
    // The same folder reached again, through a symbolic link: watched once.
    if (paths_by_wd_.contains(wd)) return;
    paths_by_wd_.emplace(wd, folder.path);
    wds_by_path_[folder.path] = wd;
    if (folder.path == root_) root_wd_ = wd;

    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.path.c_str()), ::closedir);
    if (!listing) return;
    bool found = false;
    std::string full = folder.path;
    for (;;) {
      const dirent* entry = ::readdir(listing.get());
      if (!entry) break;
      const std::string_view name = entry->d_name;
      if (name == "." || name == ".." || !util::is_valid_utf8(name)) continue;
      full.resize(folder.path.size());
      full.append(name);
      if (exclusions_.excludes(full)) continue;
      found = true;
      bool is_dir = entry->d_type == DT_DIR;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat target {};
        is_dir = ::fstatat(::dirfd(listing.get()), entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
      }
      if (is_dir) pending_.push_back({full + "/", folder.news});
    }
    if (found && folder.news) changed();
  }

  // Drops the watches of `prefix` (a folder path ending in "/") and of every
  // folder below it: the folder was deleted or moved away.
  void forget_folder(const std::string& prefix) {
    auto it = wds_by_path_.lower_bound(prefix);
    while (it != wds_by_path_.end() && it->first.starts_with(prefix)) {
      ::inotify_rm_watch(inotify_.get(), it->second);  // fails harmlessly for a deleted folder
      paths_by_wd_.erase(it->second);
      if (it->second == root_wd_) root_wd_ = -1;
      it = wds_by_path_.erase(it);
    }
  }

  void forget_watch(int wd, const std::string& path) {
    if (const auto by_path = wds_by_path_.find(path); by_path != wds_by_path_.end() && by_path->second == wd) {
      wds_by_path_.erase(by_path);
    }
    if (wd == root_wd_) root_wd_ = -1;
    paths_by_wd_.erase(wd);
  }

  // After lost events any folder may have appeared or gone unnoticed, and a
  // listing cut short left folders unwatched: a new inotify instance (closing
  // the old one drops every watch at once) and a new walk from the project
  // folder. `news`: whether what the walk finds counts as changes.
  void start_over(bool news) {
    Descriptor fresh(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    paths_by_wd_.clear();
    wds_by_path_.clear();
    pending_.clear();
    root_wd_ = -1;
    // Under the lock: a listing still under way places no further watch.
    const std::lock_guard lock(shared_.mutex);
    shared_.stage = Stage::kPlaced;
    shared_.placed.clear();
    shared_.seen.ready = false;
    shared_.seen.folders = 0;
    if (fresh.get() < 0) {
      // No new instance: keep the old, now empty of watches, and tell.
      shared_.seen.limited = true;
      return;
    }
    inotify_ = std::move(fresh);
    pending_.push_back({root_, news});
  }

  const std::string root_;
  const std::vector<std::string> exclude_;
  const file_tree::Exclusions exclusions_;
  Descriptor inotify_;  // replaced only by the thread, under the mutex
  Descriptor wake_;
  std::thread thread_;

  // The thread's own records.
  std::unordered_map<int, std::string> paths_by_wd_;
  std::map<std::string, int> wds_by_path_;  // ordered, so a folder and those below it are one range
  std::vector<Pending> pending_;
  int root_wd_ = -1;

  // What the thread shares with the callers and with the first listing.
  struct Shared {
    std::mutex mutex;
    Snapshot seen;
    Stage stage = Stage::kWaiting;
    std::vector<std::pair<int, std::string>> placed;  // by the first listing, not yet taken over
    bool walk_again = false;
    bool stopping = false;
  };
  mutable Shared shared_;
};

}  // namespace

errors::Result<std::unique_ptr<ProjectWatcher>> watch_project(const std::string& root,
                                                              const std::vector<std::string>& exclude) {
  if (root.empty() || root.back() != '/' || root.find('\0') != std::string::npos) {
    return AppError::refused(AppError::Kind::InvalidInput, "the project folder must be a path ending in \"/\"");
  }
  auto exclusions = file_tree::Exclusions::compile(exclude, root);
  if (!exclusions.ok()) return exclusions.error();
  Descriptor inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (inotify.get() < 0) return system_error("cannot watch the project folder");
  Descriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (wake.get() < 0) return system_error("cannot watch the project folder");
  auto watcher = std::make_unique<InotifyWatcher>(root, exclude, std::move(exclusions.value()), std::move(inotify),
                                                  std::move(wake));
  try {
    watcher->start();
  } catch (const std::system_error& error) {
    return AppError::io_error(error.code());
  }
  return std::unique_ptr<ProjectWatcher>(std::move(watcher));
}

}  // namespace quorvel::watch
