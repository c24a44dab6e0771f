// Command handlers for projects, guides and the file tree.
#pragma once

#include <string>
#include <vector>

#include "errors/errors.h"
#include "app/guides_app.h"
#include "wire/message.h"

namespace quorvel::commands::project {

// The failure values of open_project, sent as bare strings.
enum class CommandErrors { NoProjectFound, GuidesFolderNotFound, InternalError };
const char* command_error_text(CommandErrors error);
CommandErrors command_error_from(const errors::AppError& error);

// Opens the folder `path` and lists its guides; the router sends a failure
// as its CommandErrors text.
errors::Result<std::vector<message::Document>> open_project(const std::string& path, app::GuidesApp& app);
// The current project's guides; NoProject without one.
errors::Result<std::vector<message::Document>> get_documents(app::GuidesApp& app);
// Creates the empty guide name + ".md" (Project::create_document). A failure
// carries the sentence "Could not create NAME.md: REASON".
errors::Result<errors::Done> create_guide(const std::string& name, app::GuidesApp& app);
// Streams the project's tree, root node first, to `out`. A failure's reason()
// is the text the command answers.
errors::Result<errors::Done> get_files(app::GuidesApp& app, message::FileNodeSink& out);
// The root node of the project's tree.
errors::Result<message::FileNode> get_files(app::GuidesApp& app);

}  // namespace quorvel::commands::project
