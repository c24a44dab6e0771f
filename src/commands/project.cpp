// open_project, get_documents, create_guide and get_files.

#include "commands/project.h"

#include "file_tree/file_tree.h"
#include "util/files.h"
#include "util/path.h"
#include "util/utf8.h"
#include "watch/watch.h"

namespace quorvel::commands::project {

const char* command_error_text(CommandErrors error) {
  switch (error) {
    case CommandErrors::NoProjectFound: return "NoProjectFound";
    case CommandErrors::GuidesFolderNotFound: return "GuidesFolderNotFound";
    case CommandErrors::InternalError: return "InternalError";
  }
  return "InternalError";
}

CommandErrors command_error_from(const errors::AppError& error) {
  switch (error.kind) {
    case errors::AppError::Kind::ProjectNotFoundInDirectory: return CommandErrors::NoProjectFound;
    case errors::AppError::Kind::GuidesFolderDoesNotExist: return CommandErrors::GuidesFolderNotFound;
    default: return CommandErrors::InternalError;
  }
}

errors::Result<std::vector<message::Document>> open_project(const std::string& path, app::GuidesApp& app) {
  app.open_project(path);
  auto held = app.lock();
  if (!held.project()) return errors::AppError::unknown();
  // Saves cut short by a crash may have left temporary files among the guides.
  if (auto guides = held.project()->get_docs_directory(); guides.ok()) util::sweep_temporary_files(guides.value());
  auto documents = held.project()->get_documents();
  if (!documents.ok()) return documents;
  // The watcher places its watches during the first get_files: starting it
  // costs nothing here. A project it cannot watch still opens; the page then
  // refreshes only when it asks itself.
  if (const auto config = held.project()->get_config_file(); config.ok()) {
    if (auto watcher = watch::watch_project(held.project()->path, config.value().exclude); watcher.ok()) {
      held.watcher() = std::move(watcher.value());
    }
  }
  return documents;
}

errors::Result<std::vector<message::Document>> get_documents(app::GuidesApp& app) {
  auto held = app.lock();
  if (!held.project()) return errors::AppError::refused(errors::AppError::Kind::NoProject, "no project is open");
  return held.project()->get_documents();
}

errors::Result<errors::Done> create_guide(const std::string& name, app::GuidesApp& app) {
  auto held = app.lock();
  auto created = held.project() ? held.project()->create_document(name)
                                : errors::AppError::refused(errors::AppError::Kind::NoProject, "no project is open");
  if (!created.ok()) {
    auto& error = created.error();
    error.message = (name.empty() ? std::string("Could not create a guide")
                                  : "Could not create " + util::shorten_for_message(name) + ".md") +
                    ": " + error.reason();
  }
  return created;
}

errors::Result<errors::Done> get_files(app::GuidesApp& app, message::FileNodeSink& out) {
  using errors::AppError;
  // The walk runs on a copy, without the lock.
  const auto [current, watcher] = app.snapshot();
  if (!current) return AppError::refused(AppError::Kind::NoProject, "no project is open");
  const quorvel::project::Project& project = *current;
  const std::string root_name = util::last_component(project.path);
  if (root_name.empty()) {
    return AppError::refused(AppError::Kind::InvalidName,
                             "the project folder " + util::shorten_for_message(project.path) + " has no name");
  }
  auto config = project.get_config_file();
  if (!config.ok()) {
    config.error().message = "cannot read the project configuration: " + config.error().diagnostic();
    return config.error();
  }
  out.add_entry(root_name, root_name, true);
  const file_tree::FileTree tree{config.value().exclude};
  // The project's first listing places the watcher's watches as it goes, so
  // its folders are read once.
  const auto listing = watcher ? watcher->take_first_listing(tree.exclude) : nullptr;
  if (auto walked = tree.traverse_directory(project.path, out, project.path, listing.get()); !walked.ok()) {
    return walked;
  }
  if (listing) listing->completed();
  out.leave_folder();
  return errors::Done{};
}

errors::Result<message::FileNode> get_files(app::GuidesApp& app) {
  message::FileNodeBuilder builder;
  auto walked = get_files(app, builder);
  if (!walked.ok()) return walked.error();
  return std::move(builder.root());
}

}  // namespace quorvel::commands::project
