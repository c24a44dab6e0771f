// export_site: the command line's export, its printed lines turned into the answer.

#include "commands/site.h"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "check/export.h"

namespace quorvel::commands::site {
namespace {

// Blank lines are dropped and a last line without a newline still counts, so "a\n\nb" gives {"a",
// "b"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

errors::Result<SiteExport> export_site(const std::string& folder, app::GuidesApp& app) {
  const auto [project, watcher] = app.snapshot();
  if (!project) return errors::AppError::invalid_input("no project is open");
  // The empty test has to come first, since front() on an empty string is undefined.
  if (folder.empty() || folder.front() != '/') {
    return errors::AppError::invalid_input("the site's folder must be an absolute path");
  }
  std::ostringstream out, err;
  const std::vector<std::string> args{"--format", "html", "--out", folder, project->path};
  const int status = check::run_export(args, out, err);
  // Only status 2 becomes an error. Any other nonzero status still returns a SiteExport, with
  // complete false and the error lines as its problems.
  if (status == 2) {
    constexpr std::string_view kPrefix = "quorvel export: ";
    std::string reason = err.str();
    // The command line's own prefix and the trailing newlines go, so "quorvel export: bad
    // folder\n" reaches the user as "bad folder".
    if (reason.starts_with(kPrefix)) reason.erase(0, kPrefix.size());
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    return errors::AppError::invalid_input(reason.empty() ? "the site could not be exported" : reason);
  }
  const std::vector<std::string> summary = lines_of(out.str());
  // An export that printed nothing gives an empty summary, as front() needs at least one line.
  return SiteExport{status == 0, summary.empty() ? std::string() : summary.front(), lines_of(err.str())};
}

}  // namespace quorvel::commands::site
