// Whole-file reading and crash-safe writing. Files are opened, used and closed
// within one call; nothing is cached.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "errors/errors.h"

namespace quorvel::util {

// The largest file `read_file` reads by default: 64 MiB.
inline constexpr std::size_t kMaxReadSize = std::size_t{64} << 20;

// The whole regular file at `path`. Anything else is refused without a
// blocking open: a folder gives the IOError EISDIR, a FIFO, device or socket
// EINVAL, a file above `max_size` bytes EFBIG.
errors::Result<std::string> read_file(const std::string& path, std::size_t max_size = kMaxReadSize);

// Temporary files of the writers below are named ".quorvel-save-" and 16 hex
// digits, whatever the target's name, so the name limit is never passed.
inline constexpr std::string_view kTempPrefix = ".quorvel-save-";

// Replaces `path` by a new file holding `content`, so that a crash at any
// moment leaves either the complete old or the complete new file: the text is
// written to an unnamed file (platform::create_unnamed_file; a named one where
// the file system lacks it) created 0600 in the same folder, flushed, given
// the old file's mode and owner (a new file gets 0666 less the umask), linked
// under a temporary name and renamed over the target. A symbolic link is kept
// and the file it points to is replaced. On failure the target is untouched
// and nothing is left behind. The containing folder is never created.
errors::Result<errors::Done> write_file_atomic(const std::string& path, std::string_view content);

// Saves a document the user edits. A file that is not writable (by permission,
// or with no write bit at all) is refused with EACCES. A file with several hard
// links, one in a folder that is not writable, or one whose owner the process
// cannot give to a new file is rewritten in place, keeping its inode: space for
// the new text is reserved first, so a full disk fails before any byte changes,
// and a failing write puts the old text back. Everything else is replaced as by
// `write_file_atomic`. Failures of both are IOErrors.
errors::Result<errors::Done> save_file(const std::string& path, std::string_view content);

// Removes temporary files of the writers above that a crash left in `folder`
// (and, one level down, in its sub-folders); a file still held open by a
// running save is kept.
void sweep_temporary_files(const std::string& folder);

}  // namespace quorvel::util
