// The static site `quorvel export --format html` writes: an index of the
// guides that lists the broken links, one page per guide rendered by the
// editor's own reader, and one page per linked source file, coloured by its
// grammar, with numbered lines; a symbol link opens its file's page with the
// symbol's lines marked and in the middle of the view. Every page forbids
// requests that leave the site, and raw HTML in a guide shows as text.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "check/export_files.h"
#include "check/project_guides.h"

namespace quorvel::check {

// Where the site goes without --out, inside the project folder.
inline constexpr std::string_view kDefaultSiteOut = "build/guides-site";

// Plans the site's files in `out_dir` for the read guides of `project`,
// their links resolved by `files`; broken links and guides that cannot be
// read or rendered are counted in `plan` and reported on `err`, and still
// listed on the index.
void plan_site(const ProjectGuides& project, const LinkedFiles& files, const std::string& guides_folder,
               const std::string& out_dir, ExportPlan& plan, std::ostream& err);

// The source file's page body: one line element per line ("L1", "L2", ...),
// each with its number as a link to itself, the text escaped and coloured by
// the syntax tree of `grammar_path`'s language when it has symbols.
std::string code_lines_html(std::string_view source, std::string_view grammar_path);

// `text` safe inside HTML text and quoted attribute values.
std::string html_escape(std::string_view text);

}  // namespace quorvel::check
