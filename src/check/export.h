// `quorvel export --format markdown --link TEMPLATE [--out DIR] [--strict]
// [PROJECT_DIR]`: writes the project's guides for reading on a code host,
// each symbol link's target replaced by a permalink to the symbol's current
// lines at the git HEAD commit, every other byte as it was; the guides
// folder's other files are copied alongside. Needs no display.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace quorvel::check {

// Runs the export with the arguments after "export"; answers the exit status:
// 0 when every symbol link was rewritten, 1 when a link is broken or a guide
// could not be read, rewritten or written (the rest is still written, unless
// --strict), 2 for a usage error, a folder that is not a project, or a
// project whose linked files git does not hold unchanged at HEAD (nothing is
// written then).
int run_export(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace quorvel::check
