// The one shared state of the process: the optional open project, and the
// watcher of its folder, behind the back end's only mutex. Most commands take a
// copy (snapshot) and work without the lock; only those that change the slot
// or must see it unchanged while they write hold it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "project/project.h"
#include "watch/watch.h"

namespace quorvel::app {

class GuidesApp {
 public:
  // A lock on the project slot: held by opening a project, and by the commands
  // that list or create guides, for their run; never across a parse or a walk.
  class Lock {
   public:
    std::optional<project::Project>& project() { return *slot_; }
    // The open project's watcher; null when none could be started. Copy it
    // under the lock, ask it after.
    std::shared_ptr<const watch::ProjectWatcher>& watcher() { return *watcher_; }

   private:
    friend class GuidesApp;
    Lock(std::mutex& mutex, std::optional<project::Project>& slot,
         std::shared_ptr<const watch::ProjectWatcher>& watcher)
        : guard_(mutex), slot_(&slot), watcher_(&watcher) {}
    std::unique_lock<std::mutex> guard_;
    std::optional<project::Project>* slot_;
    std::shared_ptr<const watch::ProjectWatcher>* watcher_;
  };

  GuidesApp();

  // Replaces the current project by the folder `path` with "/" appended, and
  // stops the previous project's watcher. The folder is not checked.
  void open_project(const std::string& path);

  // Locks the project slot until the returned lock is dropped.
  Lock lock();

  // The open project and its watcher, copied under the lock; what is done with
  // them afterwards holds no lock, and a project opened meanwhile does not
  // change them.
  struct Snapshot {
    std::optional<project::Project> project;               // none when no project is open
    std::shared_ptr<const watch::ProjectWatcher> watcher;  // null when none could be started
  };
  Snapshot snapshot();

 private:
  struct State {
    std::mutex mutex;
    std::optional<project::Project> project;
    std::shared_ptr<const watch::ProjectWatcher> watcher;
  };
  std::shared_ptr<State> state_;
};

}  // namespace quorvel::app
