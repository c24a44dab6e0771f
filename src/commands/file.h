// Command handlers that read project files and write guides.
#pragma once

#include <string>

#include "errors/errors.h"
#include "app/guides_app.h"

namespace quorvel::commands::file {

// The text of the regular file at `path` (relative to the project or
// absolute). Fails without a project (NoProject), and as an IOError for no
// such file, a folder, a FIFO, device or socket, a file above
// util::kMaxReadSize, or a text that is not UTF-8 (EILSEQ).
errors::Result<std::string> get_file_content(const std::string& path, app::GuidesApp& app);

// Saves `content` to the file at `path`, which must lie in the current
// project's guides folder (util::save_file). A failure carries the sentence
// "Could not save NAME: REASON", NAME relative to the project folder.
errors::Result<errors::Done> save_file_content(const std::string& path, const std::string& content,
                                               app::GuidesApp& app);

}  // namespace quorvel::commands::file
