// Recovery copies: the text of a guide whose changes are not saved yet, kept
// in the user's data folder (never in the project) so that a crash or a
// killed process loses nothing. One small JSON file per guide, named by a
// hash of the guide's path and replaced atomically on every write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "errors/errors.h"

namespace quorvel::recovery {

// The folder of the copies for a data folder (configuration::data_folder):
// "recovery" inside it; empty when `data_folder` is.
std::filesystem::path recovery_folder(const std::filesystem::path& data_folder);

// The record of `guide` in `folder`: the BLAKE2b hash of the path, in hex,
// with ".json".
std::filesystem::path recovery_file(const std::filesystem::path& folder, std::string_view guide);

struct RecoveryCopy {
  std::string text;
  std::int64_t saved_ms = 0;  // when the copy was written, in ms since the epoch
  // The guide file's modification time now, in ms since the epoch; nothing
  // when there is no such file.
  std::optional<std::int64_t> file_ms;
};

// The copies in one folder. The folder and its missing parents are created
// 0700 on the first save, records are 0600, and each save replaces its record
// atomically: a crash at any moment leaves the old copy or the new one. Calls
// are serialised.
class RecoveryStore {
 public:
  explicit RecoveryStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Keeps `text` as the copy of `guide` (its full path). Fails with an
  // IOError, or InvalidInput for an empty path or a text that is not UTF-8.
  errors::Result<errors::Done> save(std::string_view guide, std::string_view text);

  // The copy of `guide`; nothing when there is none, or when its record
  // cannot be read, is damaged, or belongs to another path.
  std::optional<RecoveryCopy> load(std::string_view guide) const;

  // Removes the copy of `guide`; done also when there was none.
  errors::Result<errors::Done> remove(std::string_view guide);

 private:
  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  bool swept_ = false;  // temporary files of interrupted writes removed
};

}  // namespace quorvel::recovery
