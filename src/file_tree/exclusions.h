// Which paths of a project the file tree leaves out: the fixed exclusions
// (node_modules, hidden entries), matched against the path inside the
// project, and the configured patterns of quorvel.json, matched against the
// full path. Shared by the tree walk and the project watcher.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors/errors.h"
#include "file_tree/glob.h"

namespace quorvel::file_tree {

class Exclusions {
 public:
  // Compiles the fixed patterns and `configured` for the project folder
  // `prefix` (ending in "/"); a pattern that does not compile fails with a
  // reason() naming it.
  static errors::Result<Exclusions> compile(const std::vector<std::string>& configured, std::string prefix);

  // True when the entry at `full` (the project path followed by the path
  // inside it, no trailing "/") is left out.
  bool excludes(std::string_view full) const;

  // `full` without the project path.
  std::string_view relative(std::string_view full) const;

 private:
  Exclusions(GlobSet fixed, GlobSet configured, std::string prefix)
      : fixed_(std::move(fixed)), configured_(std::move(configured)), prefix_(std::move(prefix)) {}

  GlobSet fixed_;
  GlobSet configured_;
  std::string prefix_;
};

}  // namespace quorvel::file_tree
