// POSIX implementation of whole-file reading, atomic replacement, in-place
// saving and the sweep of temporary files left by a crash; unnamed files and
// space reservation come from the platform layer.

#include "util/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/platform.h"

namespace quorvel::util {
namespace {

using errors::AppError;
using errors::Done;
using errors::Result;

AppError error_of(int code) { return AppError::io_error({code, std::generic_category()}); }
AppError last_error() { return error_of(errno); }

// Owns a descriptor.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Follows a chain of symbolic links to the path that a write should replace.
// A dangling link resolves to the missing file it names.
Result<std::string> resolve_links(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return last_error();
    target.resize(static_cast<std::size_t>(n));
    if (target.empty() || target.front() != '/') {
      const auto slash = path.rfind('/');
      target = slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
    }
    path = std::move(target);
  }
  return error_of(ELOOP);
}

Result<Done> write_all_at(int fd, std::string_view content, off_t offset) {
  while (!content.empty()) {
    const ssize_t n = ::pwrite(fd, content.data(), content.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    content.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return Done{};
}

// Reads the open regular file `fd` (metadata `st`) from its start: sized from
// the file, grown if it grows, never past `max_size`.
Result<std::string> read_open_file(int fd, const struct stat& st, std::size_t max_size) {
  std::size_t size = 0;
  std::string out(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{1} << 12, '\0');
  for (;;) {
    if (size == out.size()) {
      if (size > max_size) return error_of(EFBIG);
      out.resize(out.size() * 2);
    }
    const ssize_t n = ::pread(fd, out.data() + size, out.size() - size, static_cast<off_t>(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  if (size > max_size) return error_of(EFBIG);
  out.resize(size);
  return out;
}

std::string temp_name() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(generator()));
  return std::string(kTempPrefix) + digits;
}

// The parts of a write target: its folder (opened) and its name in it.
struct Target {
  std::string folder;
  std::string name;
  Fd dir;
  bool exists = false;
  struct stat st {};
};

Result<Target> open_target(const std::string& path) {
  if (path.find('\0') != std::string::npos) return error_of(EINVAL);
  const auto links = resolve_links(path);
  if (!links.ok()) return links.error();
  const std::string& resolved = links.value();
  Target target;
  const auto slash = resolved.rfind('/');
  target.folder = slash == std::string::npos ? std::string(".") : resolved.substr(0, slash + 1);
  target.name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  if (target.name.empty()) return error_of(EISDIR);
  target.dir.reset(::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!target.dir.valid()) return last_error();
  if (::fstatat(target.dir.get(), target.name.c_str(), &target.st, AT_SYMLINK_NOFOLLOW) == 0) {
    target.exists = true;
    if (!S_ISREG(target.st.st_mode)) return error_of(S_ISDIR(target.st.st_mode) ? EISDIR : EINVAL);
  } else if (errno != ENOENT) {
    return last_error();
  }
  return target;
}

// Writes `content` to a fresh temporary file in the target's folder and
// renames it over the target. With `strict_owner` a target whose owner cannot
// be given to the new file fails with EPERM before anything changed.
Result<Done> replace(const Target& target, std::string_view content, bool strict_owner) {
  const int dir = target.dir.get();
  std::string named;  // set once the file has a name in the folder
  Fd file;
  if (auto unnamed = platform::create_unnamed_file(dir, 0600); unnamed.ok()) {
    file.reset(unnamed.value());
  } else if (unnamed.error().io() != std::errc::operation_not_supported) {
    return unnamed.error();
  } else {
    for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
      named = temp_name();
      file.reset(::openat(dir, named.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      if (!file.valid() && errno != EEXIST) return last_error();
    }
    if (!file.valid()) return error_of(EEXIST);
  }
  // Held until the rename: the sweep never removes a file that is in use.
  ::flock(file.get(), LOCK_EX | LOCK_NB);
  auto fail = [&](AppError error) {
    if (!named.empty()) ::unlinkat(dir, named.c_str(), 0);
    return error;
  };

  if (auto written = write_all_at(file.get(), content, 0); !written.ok()) return fail(written.error());
  if (target.exists && (target.st.st_uid != ::geteuid() || target.st.st_gid != ::getegid()) &&
      ::fchown(file.get(), target.st.st_uid, target.st.st_gid) != 0 && strict_owner) {
    return fail(last_error());
  }
  const mode_t mode = target.exists ? target.st.st_mode & 07777 : 0666 & ~platform::file_creation_mask();
  if (::fchmod(file.get(), mode) != 0) return fail(last_error());
  if (::fsync(file.get()) != 0) return fail(last_error());

  if (named.empty()) {
    for (int attempt = 0; attempt < 16 && named.empty(); ++attempt) {
      const std::string candidate = temp_name();
      auto linked = platform::name_unnamed_file(file.get(), dir, candidate);
      if (linked.ok()) {
        named = candidate;
      } else if (linked.error().io() != std::errc::file_exists) {
        return linked.error();
      }
    }
    if (named.empty()) return error_of(EEXIST);
  }
  if (::renameat(dir, named.c_str(), dir, target.name.c_str()) != 0) return fail(last_error());
  // Make the rename itself durable.
  ::fsync(dir);
  return Done{};
}

// Rewrites the target's own inode; see `save_file`.
Result<Done> rewrite_in_place(const Target& target, std::string_view content) {
  Fd file(::openat(target.dir.get(), target.name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return last_error();
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return last_error();
  if (!S_ISREG(st.st_mode)) return error_of(EINVAL);
  const auto kept = read_open_file(file.get(), st, SIZE_MAX);
  if (!kept.ok()) return kept.error();
  const std::string& old = kept.value();

  if (content.size() > old.size()) {
    if (auto reserved = platform::reserve_space(file.get(), content.size()); !reserved.ok()) return reserved.error();
  }
  Result<Done> written = write_all_at(file.get(), content, 0);
  if (written.ok() && ::ftruncate(file.get(), static_cast<off_t>(content.size())) != 0) written = last_error();
  if (written.ok() && ::fsync(file.get()) != 0) written = last_error();
  if (!written.ok()) {
    // Best effort: the old text back; the answer is the first failure.
    (void)write_all_at(file.get(), old, 0);
    if (::ftruncate(file.get(), static_cast<off_t>(old.size())) == 0) ::fsync(file.get());
  }
  return written;
}

// True when the folder may be written: permitted, and not marked read-only
// by having no write bit at all (which the superuser would otherwise ignore).
bool folder_writable(int dir) {
  struct stat st {};
  return ::fstat(dir, &st) == 0 && (st.st_mode & 0222) != 0 && ::faccessat(dir, ".", W_OK, AT_EACCESS) == 0;
}

// A temporary file of ours: the current naming, or ".NAME.tmp-DIGITS" of
// earlier versions.
bool is_temporary_name(std::string_view name) {
  if (name.starts_with(kTempPrefix)) {
    const std::string_view digits = name.substr(kTempPrefix.size());
    return digits.size() == 16 && digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
  }
  const auto tmp = name.rfind(".tmp-");
  if (name.size() < 2 || name.front() != '.' || tmp == std::string_view::npos || tmp == 0) return false;
  const std::string_view digits = name.substr(tmp + 5);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

void sweep_folder(int dir, int depth) {
  const int listing_fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return;
  DIR* listing = ::fdopendir(listing_fd);
  if (!listing) {
    ::close(listing_fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (is_temporary_name(name)) {
      Fd file(::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      struct stat st {};
      if (file.valid() && ::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
        ::unlinkat(dir, entry->d_name, 0);
      }
    } else if (depth > 0 && entry->d_type == DT_DIR) {
      Fd sub(::openat(dir, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.valid()) sweep_folder(sub.get(), depth - 1);
    }
  }
  ::closedir(listing);
}

}  // namespace

Result<std::string> read_file(const std::string& path, std::size_t max_size) {
  if (path.find('\0') != std::string::npos) return error_of(EINVAL);
  // Decide on the metadata first: opening a FIFO for reading would block.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return last_error();
  if (S_ISDIR(st.st_mode)) return error_of(EISDIR);
  if (!S_ISREG(st.st_mode)) return error_of(EINVAL);
  if (static_cast<std::uintmax_t>(st.st_size) > max_size) return error_of(EFBIG);
  // O_NONBLOCK: should the name be swapped for a FIFO meanwhile, the open
  // still returns and the check below refuses it.
  Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return last_error();
  if (::fstat(file.get(), &st) != 0) return last_error();
  if (!S_ISREG(st.st_mode)) return error_of(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  return read_open_file(file.get(), st, max_size);
}

Result<Done> write_file_atomic(const std::string& path, std::string_view content) {
  const auto target = open_target(path);
  if (!target.ok()) return target.error();
  return replace(target.value(), content, false);
}

Result<Done> save_file(const std::string& path, std::string_view content) {
  const auto opened = open_target(path);
  if (!opened.ok()) return opened.error();
  const Target& target = opened.value();
  if (!target.exists) return replace(target, content, false);
  if ((target.st.st_mode & 0222) == 0 ||
      ::faccessat(target.dir.get(), target.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    return error_of(EACCES);
  }
  if (target.st.st_nlink > 1 || !folder_writable(target.dir.get())) return rewrite_in_place(target, content);
  auto replaced = replace(target, content, true);
  if (!replaced.ok() && replaced.error().io() == std::errc::operation_not_permitted) {
    return rewrite_in_place(target, content);
  }
  return replaced;
}

void sweep_temporary_files(const std::string& folder) {
  if (folder.find('\0') != std::string::npos) return;
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) sweep_folder(dir.get(), 1);
}

}  // namespace quorvel::util
