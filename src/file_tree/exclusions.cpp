// Compiling and applying the file tree's exclusions.

#include "file_tree/exclusions.h"

#include <algorithm>

#include "file_tree/file_tree.h"

namespace quorvel::file_tree {

errors::Result<Exclusions> Exclusions::compile(const std::vector<std::string>& configured, std::string prefix) {
  auto fixed = GlobSet::compile(kFixedExclusions);
  if (!fixed.ok()) return fixed.error();
  auto patterns = GlobSet::compile(configured);
  if (!patterns.ok()) return patterns.error();
  return Exclusions(std::move(fixed.value()), std::move(patterns.value()), std::move(prefix));
}

// The fixed patterns see only the part inside the project, so a project that itself lies under a
// node_modules folder is not excluded whole.
bool Exclusions::excludes(std::string_view full) const {
  return fixed_.matches_any(relative(full)) || configured_.matches_any(full);
}

std::string_view Exclusions::relative(std::string_view full) const {
  // Cuts by length without comparing, so `full` must start with the prefix: with "/p/", "/p/a.md"
  // gives "a.md". The min keeps substr from throwing on a shorter path.
  return full.substr(std::min(prefix_.size(), full.size()));
}

}  // namespace quorvel::file_tree
