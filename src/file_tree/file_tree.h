// The project file tree: a walk of the project folder that leaves out
// node_modules, hidden entries and the configured exclusion patterns.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "errors/errors.h"
#include "wire/message.h"

namespace quorvel::file_tree {

// Patterns that are always left out. They are matched against the path inside
// the project, so that a project lying inside a hidden folder is still listed.
inline const std::vector<std::string> kFixedExclusions = {"**/node_modules/**", "**/node_modules", "**/.*"};

// Told of each folder, its full path ending in "/", just before a walk lists
// it; the walk reads ahead on a second thread, so from two threads at once.
class FolderObserver {
 public:
  virtual ~FolderObserver() = default;
  virtual void before_listing(const std::string& folder) = 0;
};

struct FileTree {
  // The configured patterns, matched against each entry's full path.
  std::vector<std::string> exclude;

  // Streams the entries below `folder` (a full path) to `sink` in tree order,
  // each with its path relative to `prefix` (the project path, ending in
  // "/"); the caller has added the node they belong to. Entries of a folder
  // come in the order the file system lists them. A folder that is already
  // being walked higher up (a cycle of symbolic links) is not entered again.
  // A failure (an exclusion pattern that does not compile, a folder that
  // cannot be listed, a name that is not UTF-8) has a reason() naming it; the
  // sink then holds a partial tree that must not be used. `observer`, when
  // given, is told of each folder before it is listed.
  errors::Result<errors::Done> traverse_directory(const std::string& folder, message::FileNodeSink& sink,
                                                  const std::string& prefix, FolderObserver* observer = nullptr) const;

  // The files (not folders) below the project folder `root` (ending in "/"),
  // in walk order, each as (full path, path inside the project). Fails as
  // traverse_directory does.
  using FilePaths = std::vector<std::pair<std::string, std::string>>;
  errors::Result<FilePaths> list_files(const std::string& root) const;
};

}  // namespace quorvel::file_tree
