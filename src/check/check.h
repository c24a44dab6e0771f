// `quorvel check [--format text|json|github] [--fix] [--upgrade] [PROJECT_DIR]`:
// opens a project as the application does, reads every guide with the
// editor's own reader and resolves every symbol link as a click would,
// reporting broken links like a compiler; --fix and --upgrade rewrite link
// targets in place. Needs no display.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace quorvel::check {

// Runs the check with the arguments after "check"; answers the exit status:
// 0 when every link resolves, 1 when a link is broken, a guide unreadable or
// a rewrite (--fix, --upgrade) unwritten, 2 for a usage error or a folder
// that is not a project.
int run_check(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace quorvel::check
