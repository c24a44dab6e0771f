// export_site: the open project's guides written as a static site to a
// chosen folder, exactly as `quorvel export --format html --out FOLDER`
// writes it (check/site.h), run in this process on a worker thread.
#pragma once

#include <string>
#include <vector>

#include "app/guides_app.h"
#include "errors/errors.h"

namespace quorvel::commands::site {

struct SiteExport {
  // Every link resolved and every file written.
  bool complete = false;
  // The export's summary line: "N guides, M symbol links, B broken; W of F
  // files written to FOLDER".
  std::string summary;
  // Each broken link and each guide or file that failed, as the command
  // line reports them ("GUIDE:LINE:COLUMN: error: ...").
  std::vector<std::string> problems;
};

// Exports into `folder` (absolute). Fails, writing nothing, without an open
// project, for a relative folder, or when the export refuses the folder (the
// guides folder, inside it, or holding it); the reason is the export's.
errors::Result<SiteExport> export_site(const std::string& folder, app::GuidesApp& app);

}  // namespace quorvel::commands::site
