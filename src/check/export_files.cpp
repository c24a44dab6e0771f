// Planning the copies, writing the planned files, and encoding paths for URLs.

#include "check/export_files.h"

#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "file_tree/exclusions.h"
#include "util/files.h"
#include "util/path.h"

namespace quorvel::check {

namespace fs = std::filesystem;

// Completes the list of files an export writes and then carries it out. plan_copies records the
// guides folder's other files by path only; write_all reads them later, so they must still exist
// by then. A non-empty copied_from is what tells such a copy from content made in memory.
// encode_path is separate and prepares a repository path for use in a URL.
errors::Result<errors::Done> plan_copies(const std::string& guides_folder, const ProjectGuides& project,
                                         const std::string& out_dir, ExportPlan& plan) {
  std::set<std::string> guides;
  for (const ReadGuide& guide : project.guides) guides.insert(util::last_component(guide.path));
  // What the file tree leaves out stays out: node_modules, hidden entries
  // (.git) and the configured patterns, which matters most when the guides
  // folder is the project folder itself.
  std::error_code error;
  const std::string root = fs::weakly_canonical(project.project.path, error).string();
  if (error) return errors::AppError::io_error(error);
  const auto exclusions = file_tree::Exclusions::compile(project.config.exclude, util::join_path(root, ""));
  if (!exclusions) return exclusions.error();
  fs::recursive_directory_iterator walk(guides_folder, error);
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    const fs::path relative = walk->path().lexically_relative(guides_folder);
    const std::string name = walk->path().filename().string();
    std::error_code type_error;
    if (exclusions->excludes(walk->path().string())) {
      // Skipping the entry alone would still let the walk go down into an excluded folder.
      if (walk->is_directory(type_error)) walk.disable_recursion_pending();
      continue;
    }
    if (!walk->is_regular_file(type_error) || name.starts_with(util::kTempPrefix)) continue;
    // Guides are planned elsewhere and compared by bare name, so this holds only at the top level:
    // with a guide "intro.md", a file "sub/intro.md" is still copied.
    if (walk.depth() == 0 && guides.contains(name)) continue;
    plan.files.push_back({util::join_path(out_dir, relative.string()), {}, walk->path().string()});
  }
  // A failed step also ends the loop, so a listing cut short is reported instead of passing for a
  // full one.
  if (error) return errors::AppError::io_error(error);
  return errors::Done{};
}

std::size_t write_all(const std::vector<Output>& files, std::ostream& err) {
  std::size_t written = 0;
  for (const Output& file : files) {
    std::error_code error;
    fs::create_directories(fs::path(file.path).parent_path(), error);
    errors::Result<errors::Done> done = errors::Done{};
    if (error) {
      done = errors::AppError::io_error(error);
    } else if (file.copied_from.empty()) {
      done = util::write_file_atomic(file.path, file.content);
    } else if (auto content = util::read_file(file.copied_from, std::numeric_limits<std::size_t>::max()); content) {
      done = util::write_file_atomic(file.path, *content);
    } else {
      done = content.error();
    }
    // One failure does not stop the rest; the caller sees it as a count below files.size().
    if (!done) {
      err << file.path << ": error: not written: " << done.error().reason() << "\n";
      continue;
    }
    ++written;
  }
  return written;
}

std::string encode_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    // The unsigned value keeps the shift within 0 to 15 for bytes above 127, where char may be
    // negative. A space, 0x20, becomes "%20".
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved || c == '/') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    }
  }
  return encoded;
}

}  // namespace quorvel::check
