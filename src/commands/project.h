// Command handlers for projects, guides and the file tree.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "wire/errors.h"
#include "app/guides_app.h"
#include "wire/message.h"

namespace quorvel::commands::project {

// The failure values of open_project, sent as bare strings.
enum class CommandErrors { NoProjectFound, GuidesFolderNotFound, InternalError };
const char* command_error_text(CommandErrors error);
CommandErrors command_error_from(const errors::AppError& error);

std::variant<std::vector<message::Document>, CommandErrors> open_project(const std::string& path, app::GuidesApp& app);
std::optional<std::vector<message::Document>> get_documents(app::GuidesApp& app);
// Creates the empty guide name + ".md" (Project::create_document). A failure
// carries the sentence "Could not create NAME.md: REASON".
errors::Result<errors::Done> create_guide(const std::string& name, app::GuidesApp& app);
// Streams the project's tree, root node first, to `out`; returns a failure
// text, or nothing when the tree is complete.
std::optional<std::string> get_files(app::GuidesApp& app, message::FileNodeSink& out);
// The root node of the project's tree, or a failure text.
std::variant<message::FileNode, std::string> get_files(app::GuidesApp& app);

}  // namespace quorvel::commands::project
