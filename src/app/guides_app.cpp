// GuidesApp: project replacement, locking and snapshots.

#include "app/guides_app.h"

namespace quorvel::app {

GuidesApp::GuidesApp() : state_(std::make_shared<State>()) {}

void GuidesApp::open_project(const std::string& path) {
  std::shared_ptr<const watch::ProjectWatcher> previous;
  {
    auto held = lock();
    held.project() = project::Project{path + "/"};
    previous = std::move(held.watcher());
  }
  // Stopping waits for the watcher's thread: done after the lock is let go.
  previous.reset();
}

GuidesApp::Lock GuidesApp::lock() { return Lock(state_->mutex, state_->project, state_->watcher); }

GuidesApp::Snapshot GuidesApp::snapshot() {
  auto held = lock();
  return {held.project(), held.watcher()};
}

}  // namespace quorvel::app
