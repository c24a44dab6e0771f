// The platform layer on Linux: O_TMPFILE and linkat, fallocate, /proc/self,
// the XDG base directories and glibc's mallopt.

#include "platform/platform.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace quorvel::platform {
namespace {

using errors::AppError;

AppError error_of(int code) { return AppError::io_error({code, std::generic_category()}); }

// The absolute folder in `variable`, else `in_home` below $HOME.
errors::Result<std::filesystem::path> user_folder(const char* variable, const char* in_home) {
  if (const char* xdg = std::getenv(variable); xdg && *xdg == '/') return std::filesystem::path(xdg);
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / in_home;
  return AppError::refused(AppError::Kind::Unavailable, std::string("neither ") + variable + " nor HOME is set");
}

}  // namespace

errors::Result<int> create_unnamed_file(int dir, unsigned mode) {
  const int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd >= 0) return fd;
  // A file system without O_TMPFILE answers EOPNOTSUPP; older kernels EISDIR
  // or EINVAL.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return error_of(EOPNOTSUPP);
  return error_of(errno);
}

errors::Result<errors::Done> name_unnamed_file(int fd, int dir, const std::string& name) {
  // Through /proc first: linkat with AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH.
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, proc.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
      ::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) {
    return errors::Done{};
  }
  return error_of(errno);
}

errors::Result<errors::Done> reserve_space(int fd, std::uint64_t size) {
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return errors::Done{};
  if (errno == EOPNOTSUPP || errno == ENOSYS) return errors::Done{};
  return error_of(errno);
}

unsigned file_creation_mask() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  unsigned mask = 022;
  if (!status) return mask;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    unsigned value = 0;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = value;
      break;
    }
  }
  std::fclose(status);
  return mask;
}

errors::Result<std::string> executable_path() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n < 0) return error_of(errno);
  if (n == 0 || static_cast<std::size_t>(n) >= path.size()) {
    return AppError::io_error(std::make_error_code(std::errc::filename_too_long));
  }
  path.resize(static_cast<std::size_t>(n));
  // The kernel marks a file that was unlinked or renamed over while running.
  if (path.ends_with(" (deleted)")) {
    return AppError::refused(AppError::Kind::Unavailable, "the running application file was removed or replaced");
  }
  return path;
}

// glibc raises its mmap threshold as large blocks are freed and trims the
// heap's top at twice that, so lists of a few megabytes, allocated and freed
// on every parse, keep coming back as fresh pages. Fixed thresholds (setting
// either switches the adjustment off) keep them in the heap: blocks below
// 32 MB (the most glibc accepts) come from it, and up to 64 MB of free heap
// top stays for the next parse.
// Fast bins are off: a syntax tree's hundreds of thousands of small nodes,
// freed when a parse ends, would wait there unmerged until the next large
// allocation, which then merges them all in one go (2.7 ms after a 1 MB
// file, charged to whatever runs next, such as the file's first
// identifier). Without them a free merges at once, and the per-thread cache
// still serves the small blocks freed and taken again most often; parsing,
// the symbol walk and the release of the tree all measured as fast or faster.
void keep_freed_memory_for_reuse() {
  constexpr int kMegabyte = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, 32 * kMegabyte);
  mallopt(M_TRIM_THRESHOLD, 64 * kMegabyte);
  mallopt(M_MXFAST, 0);
}

errors::Result<std::filesystem::path> user_config_folder() { return user_folder("XDG_CONFIG_HOME", ".config"); }

errors::Result<std::filesystem::path> user_data_folder() { return user_folder("XDG_DATA_HOME", ".local/share"); }

}  // namespace quorvel::platform
