// POSIX side of installing an update: checking the application file, and
// re-executing it after the update.

#include "updater/install.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace quorvel::updater {

namespace {

errors::AppError last_os_error() { return errors::AppError::io_error({errno, std::generic_category()}); }

}  // namespace

errors::Result<errors::Done> executable_replaceable(const std::string& path) {
  using errors::AppError;
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
    return AppError::refused(AppError::Kind::InvalidInput, "the application file is not known by an absolute path");
  }
  // A symbolic link is kept and the file it leads to replaced, so that file's
  // folder is the one that must be writable.
  char resolved[PATH_MAX];
  struct stat st {};
  if (!::realpath(path.c_str(), resolved) || ::stat(resolved, &st) != 0) return last_os_error();
  if (!S_ISREG(st.st_mode)) return AppError::refused(AppError::Kind::InvalidInput, "the application is not a file");
  const std::string target = resolved;
  const std::string folder = target.substr(0, target.rfind('/') + 1);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return last_os_error();
  return errors::Done{};
}

errors::AppError executable_restart(const std::string& path) {
  char* const arguments[] = {const_cast<char*>(path.c_str()), nullptr};
  ::execv(path.c_str(), arguments);
  return errors::AppError::io_error({errno, std::generic_category()});
}

}  // namespace quorvel::updater
