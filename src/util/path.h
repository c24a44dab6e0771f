// Path helpers shared by the project, file tree and command modules.
// Paths are plain texts: nothing here touches the disk or normalises "." and "..".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::util {

// Joins `tail` onto `base`: an absolute `tail` replaces `base`; otherwise it is
// appended with one "/" inserted only when `base` does not already end in "/".
std::string join_path(std::string_view base, std::string_view tail);

// The last component of `path`, trailing "/" ignored; empty when there is none
// ("/", "", or a path whose last component is "." or "..").
std::string last_component(std::string_view path);

// The text after the last "." of the file name in `path`, or nothing when the
// name has no "." or its only "." is the first character.
std::optional<std::string_view> file_extension(std::string_view path);

// True when `path` is `folder` or lies below it; both are compared as texts,
// so give both with symbolic links resolved and without trailing "/".
bool is_inside_folder(std::string_view path, std::string_view folder);

}  // namespace quorvel::util
