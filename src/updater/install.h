// Checking that the running application file (platform::executable_path) can
// be replaced, and starting the application again from it.
#pragma once

#include <string>

#include "errors/errors.h"

namespace quorvel::updater {

// Done when `path` is (or links to) an existing regular file whose folder this
// process may write, so a new file can be renamed over it. A package-managed
// install in a folder owned by another user, a read-only file system, or an
// unknown path give the reason it cannot be replaced.
errors::Result<errors::Done> executable_replaceable(const std::string& path);

// Starts `path` in place of this process (execv, no arguments). Returns only
// on failure: the IOError that says why.
errors::AppError executable_restart(const std::string& path);

}  // namespace quorvel::updater
