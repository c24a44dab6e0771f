// Path joining and component helpers.

#include "util/path.h"

namespace quorvel::util {

std::string join_path(std::string_view base, std::string_view tail) {
  if (!tail.empty() && tail.front() == '/') return std::string(tail);
  std::string joined(base);
  // An empty `base` gets no "/", so "" and "a" give the relative "a", not "/a".
  if (!joined.empty() && joined.back() != '/') joined.push_back('/');
  joined.append(tail);
  return joined;
}

std::string last_component(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "." || name == "..") return {};
  return std::string(name);
}

std::optional<std::string_view> file_extension(std::string_view path) {
  // Folders are cut off first, so the dot in "a.b/c" yields no extension.
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  // Points into the caller's text, which must outlive it; "a." gives an empty view, not nullopt.
  return name.substr(dot + 1);
}

bool is_inside_folder(std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  // Equal sizes are ruled out before indexing; "/a/bc" is outside "/a/b" because index 4 holds
  // "c".
  return path.size() == folder.size() || folder.ends_with('/') || path[folder.size()] == '/';
}

}  // namespace quorvel::util
