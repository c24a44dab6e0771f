// GuidesApp: project replacement and locking.

#include "app/guides_app.h"

namespace quorvel::app {

GuidesApp::GuidesApp() : state_(std::make_shared<State>()) {}

void GuidesApp::open_project(const std::string& path) {
  auto held = lock();
  held.project() = project::Project{path + "/"};
}

GuidesApp::Lock GuidesApp::lock() { return Lock(state_->mutex, state_->project); }

}  // namespace quorvel::app
