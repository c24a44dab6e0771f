// Whole-file reading and crash-safe writing. Files are opened, used and closed
// within one call; nothing is cached.
#pragma once

#include <string>
#include <system_error>

namespace quorvel::util {

// Reads the whole file at `path` into `out`. A folder gives EISDIR.
std::error_code read_file(const std::string& path, std::string& out);

// Replaces the content of `path` with `content` so that a crash or a failing
// write never leaves a half-written file: the text goes to a temporary file in
// the same folder, is flushed to disk and renamed over the target. An existing
// target keeps its permission bits; a symbolic link is kept and the file it
// points to is replaced. On failure the target is untouched and the temporary
// file removed. The containing folder is never created.
std::error_code write_file_atomic(const std::string& path, std::string_view content);

}  // namespace quorvel::util
