// The one shared state of the process: the optional open project behind the
// back end's only mutex.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "project/project.h"

namespace quorvel::app {

class GuidesApp {
 public:
  // A lock on the project slot, held by a command for its whole run.
  class Lock {
   public:
    std::optional<project::Project>& project() { return *slot_; }

   private:
    friend class GuidesApp;
    Lock(std::mutex& mutex, std::optional<project::Project>& slot) : guard_(mutex), slot_(&slot) {}
    std::unique_lock<std::mutex> guard_;
    std::optional<project::Project>* slot_;
  };

  GuidesApp();

  // Replaces the current project by the folder `path` with "/" appended. The
  // folder is not checked.
  void open_project(const std::string& path);

  // Locks the project slot until the returned lock is dropped.
  Lock lock();

 private:
  struct State {
    std::mutex mutex;
    std::optional<project::Project> project;
  };
  std::shared_ptr<State> state_;
};

}  // namespace quorvel::app
