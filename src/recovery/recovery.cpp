// Recovery copies on disk: records {"guide": PATH, "saved_ms": MS, "text":
// TEXT} named by a hash of the guide's path.

#include "recovery/recovery.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include <nlohmann/json.hpp>

#include "util/files.h"

namespace quorvel::recovery {
namespace {

using errors::AppError;
using Json = nlohmann::ordered_json;

// A record holds at most a guide the editor opens, each character written out
// as an escape at worst.
constexpr std::size_t kMaxRecordSize = 6 * util::kMaxReadSize + (std::size_t{64} << 10);

AppError system_error(int code) { return AppError::io_error({code, std::generic_category()}); }

// Creates `folder` and its missing parents, each 0700.
errors::Result<errors::Done> make_private_folder(const std::filesystem::path& folder) {
  // Goes down one component at a time: "/a/b" tries "/", "/a" and "/a/b". Folders that already
  // exist answer EEXIST and keep their mode.
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return system_error(errno);
  }
  // mkdir answers EEXIST for a plain file of that name too, so the final path still has to be
  // shown to be a folder.
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return system_error(errno);
  if (!S_ISDIR(st.st_mode)) return system_error(ENOTDIR);
  return errors::Done{};
}

std::int64_t milliseconds(const timespec& time) {
  // Parts of a millisecond are cut off: 2 s and 345,678,901 ns give 2345.
  return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

}  // namespace

std::filesystem::path recovery_folder(const std::filesystem::path& data_folder) {
  if (data_folder.empty()) return {};
  return data_folder / "recovery";
}

// The 32-byte hash becomes 64 hex digits plus the terminating NUL in `hex`. The file name thus has
// a fixed length and no slashes, whatever the guide's path looks like. The path cannot be read
// back from it, which is why the record stores the path as well.
std::filesystem::path recovery_file(const std::filesystem::path& folder, std::string_view guide) {
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(guide.data()), guide.size(), nullptr, 0);
  char hex[sizeof hash * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return folder / (std::string(hex) + ".json");
}

errors::Result<errors::Done> RecoveryStore::save(std::string_view guide, std::string_view text) {
  if (guide.empty()) return AppError::refused(AppError::Kind::InvalidInput, "the guide has no path");
  if (folder_.empty()) return AppError::refused(AppError::Kind::Unavailable, "there is no folder for user data");
  std::string record;
  // dump() throws when a string is not valid UTF-8. The record is built before the lock is taken
  // and before anything on disk changes, so refused text leaves an earlier copy as it was.
  try {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    record = Json{
        {"guide", guide},
        {"saved_ms", std::chrono::duration_cast<std::chrono::milliseconds>(now).count()},
        {"text",
         text}}.dump();
  } catch (const Json::exception&) {
    return AppError::refused(AppError::Kind::InvalidInput, "the text is not valid UTF-8");
  }

  const std::lock_guard lock(mutex_);
  if (auto made = make_private_folder(folder_); !made.ok()) return made;
  // Done once per store, at the first save that gets this far, because the folder has to exist
  // first. The flag is read and set under the mutex.
  if (!swept_) {
    util::sweep_temporary_files(folder_.string());
    swept_ = true;
  }
  const auto file = recovery_file(folder_, guide);
  // A new record is created empty and private first: the atomic write keeps
  // the mode of the file it replaces.
  const int created = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // The descriptor is not needed for writing, since the text goes in through write_file_atomic.
  // EEXIST means that an earlier record is there to be replaced; any other error ends the save.
  if (created >= 0) {
    ::close(created);
  } else if (errno != EEXIST) {
    return system_error(errno);
  }
  return util::write_file_atomic(file.string(), record);
}

// Every defect, from an unreadable file to a field of the wrong type, gives the same answer as
// having no copy.
std::optional<RecoveryCopy> RecoveryStore::load(std::string_view guide) const {
  if (guide.empty() || folder_.empty()) return std::nullopt;
  const std::lock_guard lock(mutex_);
  const auto text = util::read_file(recovery_file(folder_, guide).string(), kMaxRecordSize);
  if (!text.ok()) return std::nullopt;
  const auto record = Json::parse(text.value(), nullptr, false);
  if (!record.is_object()) return std::nullopt;
  const auto path = record.find("guide");
  const auto saved = record.find("saved_ms");
  const auto kept = record.find("text");
  // The stored path must equal the one asked for, so a record that belongs to another guide is not
  // offered even if it lies under this file name.
  if (path == record.end() || !path->is_string() || path->get_ref<const std::string&>() != guide) return std::nullopt;
  if (saved == record.end() || !saved->is_number_integer()) return std::nullopt;
  if (kept == record.end() || !kept->is_string()) return std::nullopt;

  // file_ms starts empty and stays so when the guide is gone or is not a regular file.
  RecoveryCopy copy{kept->get<std::string>(), saved->get<std::int64_t>(), std::nullopt};
  const std::string guide_path(guide);
  struct stat st {};
  if (guide_path.find('\0') == std::string::npos && ::stat(guide_path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // In milliseconds since the epoch like saved_ms, so the two times can be compared directly.
    copy.file_ms = milliseconds(st.st_mtim);
  }
  return copy;
}

errors::Result<errors::Done> RecoveryStore::remove(std::string_view guide) {
  if (guide.empty() || folder_.empty()) return errors::Done{};
  const std::lock_guard lock(mutex_);
  // Unlinking without looking first makes a second remove succeed. ENOENT covers a missing record
  // or folder, ENOTDIR a folder path that runs through something other than a folder; in both
  // cases there is no copy to delete.
  if (::unlink(recovery_file(folder_, guide).c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
    return system_error(errno);
  }
  return errors::Done{};
}

}  // namespace quorvel::recovery
