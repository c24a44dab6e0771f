// The file tree walk. Folders are walked from an explicit stack rather than by
// recursion, so no depth of nesting can exhaust the C++ stack.

#include "file_tree/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "file_tree/glob.h"
#include "util/path.h"
#include "util/utf8.h"

namespace quorvel::file_tree {
namespace {

struct Identity {
  dev_t device;
  ino_t inode;
};

// A folder waiting to be listed, with the index of the folder it lies in.
struct PendingFolder {
  message::FileNode* node;
  std::string path;
  std::size_t parent;  // index into `walked`, or npos for the walk's root
};

// A folder that has been opened: its identity and the folder it lies in.
struct WalkedFolder {
  Identity identity;
  std::size_t parent;
};

std::string system_error_text(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::optional<std::string> FileTree::traverse_directory(const std::string& folder, message::FileNode& node,
                                                        const std::string& prefix) const {
  std::string error;
  const auto fixed = GlobSet::compile(kFixedExclusions, error);
  const auto configured = GlobSet::compile(exclude, error);
  if (!fixed || !configured) return error;

  struct stat st {};
  if (folder.find('\0') != std::string::npos || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};

  std::vector<WalkedFolder> walked;
  std::vector<message::FileNode> batch;  // one folder's entries, moved into place at once
  std::vector<PendingFolder> pending{{&node, folder, std::string::npos}};
  while (!pending.empty()) {
    PendingFolder current = std::move(pending.back());
    pending.pop_back();

    const int fd = ::open(current.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      // Vanished or replaced since it was listed: it stays without children.
      if (errno == ENOENT || errno == ENOTDIR) continue;
      return system_error_text("cannot list", current.path);
    }
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd), ::closedir);
    if (!listing) {
      ::close(fd);
      return system_error_text("cannot list", current.path);
    }
    struct stat self {};
    if (::fstat(fd, &self) != 0) return system_error_text("cannot read", current.path);
    bool cycle = false;
    for (std::size_t up = current.parent; up != std::string::npos; up = walked[up].parent) {
      if (walked[up].identity.device == self.st_dev && walked[up].identity.inode == self.st_ino) {
        cycle = true;
        break;
      }
    }
    if (cycle) continue;
    walked.push_back({{self.st_dev, self.st_ino}, current.parent});
    const std::size_t here = walked.size() - 1;

    // Entry paths are built in one buffer: the folder's path, then the name.
    std::string full = util::join_path(current.path, "");
    const std::size_t base_length = full.size();
    std::vector<std::size_t> subfolders;
    batch.clear();
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(listing.get());
      if (!entry) {
        if (errno != 0) return system_error_text("cannot read an entry of", current.path);
        break;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      full.resize(base_length);
      full.append(name);
      if (!util::is_valid_utf8(name)) return "the name of an entry of " + current.path + " is not valid UTF-8";
      const std::string_view relative = std::string_view(full).substr(std::min(prefix.size(), full.size()));
      if (fixed->matches_any(relative) || configured->matches_any(full)) continue;

      bool is_folder = entry->d_type == DT_DIR;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat target {};
        is_folder = ::fstatat(fd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
      }
      batch.push_back({std::string(name), std::string(relative), {}});
      if (is_folder) subfolders.push_back(batch.size() - 1);
    }
    current.node->children.assign(std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    // The children are complete, so pointers to them stay valid from here on.
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
      message::FileNode& child = current.node->children[*it];
      pending.push_back({&child, util::join_path(current.path, child.name), here});
    }
  }
  return {};
}

}  // namespace quorvel::file_tree
