// POSIX implementation of whole-file reading and atomic replacement.

#include "util/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

namespace quorvel::util {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Follows a chain of symbolic links to the path that a write should replace.
// A dangling link resolves to the missing file it names.
std::error_code resolve_links(std::string path, std::string& resolved) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      resolved = std::move(path);
      return {};
    }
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
  return {ELOOP, std::generic_category()};
}

std::error_code write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::error_code read_file(const std::string& path, std::string& out) {
  if (path.find('\0') != std::string::npos) return std::make_error_code(std::errc::invalid_argument);
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return last_error();
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return last_error();
  if (S_ISDIR(st.st_mode)) return {EISDIR, std::generic_category()};
  // Read straight into the string: sized from the file, grown if it grows.
  std::size_t size = 0;
  out.assign(S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 1 << 16, '\0');
  for (;;) {
    if (size == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::read(file.fd, out.data() + size, out.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  out.resize(size);
  return {};
}

std::error_code write_file_atomic(const std::string& path, std::string_view content) {
  if (path.find('\0') != std::string::npos) return std::make_error_code(std::errc::invalid_argument);
  std::string target;
  if (auto error = resolve_links(path, target)) return error;

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return {S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::generic_category()};

  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

  std::random_device seed;
  std::string temp;
  Fd file;
  for (int attempt = 0; attempt < 16 && file.fd < 0; ++attempt) {
    temp = folder + "." + name + ".tmp-" + std::to_string(seed());
    // 0666 lets the process umask decide the bits of a new file.
    file.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd < 0 && errno != EEXIST) return last_error();
  }
  if (file.fd < 0) return {EEXIST, std::generic_category()};

  std::error_code error = write_all(file.fd, content);
  if (!error && exists && ::fchmod(file.fd, st.st_mode & 07777) != 0) error = last_error();
  if (!error && ::fsync(file.fd) != 0) error = last_error();
  if (!error) {
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) error = last_error();
  }
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = last_error();
  if (error) {
    ::unlink(temp.c_str());
    return error;
  }
  // Make the rename itself durable.
  Fd dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
  return {};
}

}  // namespace quorvel::util
