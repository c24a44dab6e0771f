// What `quorvel export` writes, whatever the format: the planned files (bytes
// made here, or a file copied as it is), the counts the summary reports,
// copying the guides folder's other files, and writing it all.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "check/project_guides.h"
#include "errors/errors.h"

namespace quorvel::check {

// A file to write: where, and its bytes or the file they are copied from.
struct Output {
  std::string path;
  std::string content;
  std::string copied_from;  // set for files copied as they are
};

// Everything the export would write and what went wrong on the way.
struct ExportPlan {
  std::vector<Output> files;
  std::size_t guides = 0, links = 0, rewritten = 0, broken = 0, failed = 0;
};

// Plans copying the files of `guides_folder` that are not guides of
// `project` into `out_dir`, keeping their places below it; what the file
// tree leaves out (hidden entries, node_modules, the configured patterns) is
// not copied.
errors::Result<errors::Done> plan_copies(const std::string& guides_folder, const ProjectGuides& project,
                                         const std::string& out_dir, ExportPlan& plan);

// Writes every planned file, atomically, creating folders; reports each
// failure on `err`. The number written.
std::size_t write_all(const std::vector<Output>& files, std::ostream& err);

// `path` with each segment percent-encoded (all but RFC 3986's unreserved
// characters), "/" kept.
std::string encode_path(std::string_view path);

}  // namespace quorvel::check
