// The project watcher: notices entries created, deleted or moved anywhere in
// the open project's folder, so the page can refresh its file tree. Folders
// the file tree leaves out are never watched. This header is the same on
// every platform; each platform implements watch_project() in its own file.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "errors/errors.h"
#include "file_tree/file_tree.h"

namespace quorvel::watch {

using Clock = std::chrono::steady_clock;

// How long the structure must stay unchanged before the page is told to
// refresh its tree: a burst of changes (a branch switch, an unpacked archive)
// becomes one refresh.
inline constexpr std::chrono::milliseconds kSettleTime{200};

// What a watcher has seen so far.
struct Snapshot {
  // Starts at 1 and grows by one for every change of structure seen: an entry
  // created, deleted or moved in or out, the project folder itself deleted or
  // moved, or a lost queue of events (which may have hidden any change).
  std::uint64_t generation = 0;
  // When the last change was seen; the start of the watcher before any.
  Clock::time_point last_change;
  // True once the watches are on every folder: the first listing of the tree
  // that placed them, or the watcher's own walk, has finished.
  bool ready = false;
  // The folders being watched now.
  std::size_t folders = 0;
  // True when the system refused further watches (its per-user limit):
  // changes in the folders left without one go unnoticed.
  bool limited = false;
};

// The first listing of the tree, placing the watches as it goes: told each
// folder before it is listed, so that an entry made in a folder after its
// listing is reported. Call completed() once the listing is whole; dropped
// without it (a listing cut short), the watcher walks the project itself.
class FirstListing : public file_tree::FolderObserver {
 public:
  virtual void completed() = 0;
};

class ProjectWatcher {
 public:
  virtual ~ProjectWatcher() = default;
  virtual Snapshot snapshot() const = 0;

  // Hands the placing of the watches to a listing of the tree that leaves
  // out the same `exclude` patterns, so that the project's folders are read
  // once rather than twice. Null once the watches are placed or being placed;
  // patterns that differ from the watcher's own start its own walk instead.
  // Safe to call from any thread.
  virtual std::unique_ptr<FirstListing> take_first_listing(const std::vector<std::string>& exclude) const = 0;
};

// Watches the folder `root` (ending in "/") and every folder below it that
// the file tree lists: node_modules, hidden entries and the configured
// `exclude` patterns are left out, so nothing that happens inside them costs
// anything. No folder is watched until the tree is first listed: a tree
// nobody has listed cannot be out of date. That listing places the watches
// (take_first_listing). Folders created later are watched as they appear (the
// entries they already hold count as a change); symbolic links to folders are
// followed, each folder watched once. The watcher has its own thread, so this
// returns at once. Failures: a pattern that does not compile (InvalidInput),
// or no way to watch at all (IOError). Dropping the watcher stops its thread
// and releases everything.
errors::Result<std::unique_ptr<ProjectWatcher>> watch_project(const std::string& root,
                                                              const std::vector<std::string>& exclude);

// The tree part of the page's question "what changed since generation
// `since`?":
// - generation 0 (nothing watched): {0, false};
// - `since` above the generation (the watcher was replaced since the page last
//   asked): {generation, true};
// - the generation above `since` and the last change at least kSettleTime
//   before `now`: {generation, true};
// - the generation above `since` but changes still coming in: {since, false},
//   so the page asks again with the same `since` and refreshes once the burst
//   has settled;
// - otherwise: {generation, false}.
struct TreeChanges {
  std::uint64_t generation;
  bool tree;
};
TreeChanges tree_changes(std::uint64_t since, const Snapshot& seen, Clock::time_point now);

}  // namespace quorvel::watch
