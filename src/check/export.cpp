// The export's steps: arguments and the link template, the project and the
// output folder, what git says of the repository and the linked files, then
// each guide's targets rewritten to permalinks (check/project_guides.h) and
// everything written, or nothing when it must not be.

#include "check/export.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/export_files.h"
#include "check/guide_reader.h"
#include "check/project_guides.h"
#include "check/site.h"
#include "code_file/code_file.h"
#include "util/files.h"
#include "util/path.h"
#include "util/process.h"

namespace quorvel::check {
namespace {

namespace fs = std::filesystem;

// Turns a project's guides into files to read elsewhere, as rewritten Markdown or as an HTML site.
// run_export reads the arguments, opens the project and has plan_markdown or plan_site fill one
// ExportPlan, which gathers the files to write and the counts of links and failures. Each return
// with status 2 comes before write_all, the last step. For Markdown, the git checks must run
// before plan_guides, which builds its permalinks from the commit and folder prefix they yield.
struct Placeholder {
  std::string_view name, meaning;
};

// The placeholders of --link, in the order the help lists them.
constexpr std::array kPlaceholders{
    Placeholder{"commit", "the project's git HEAD commit (full hex)"},
    Placeholder{"path", "the file's path from the repository's root, each segment percent-encoded"},
    Placeholder{"start", "the symbol's first line, from 1"},
    Placeholder{"end", "the symbol's last line, from 1"},
    Placeholder{"start_col", "the symbol's first column, from 1"},
};

// The formats this version writes; the first is the default.
constexpr std::array<std::string_view, 2> kExportFormats{"html", "markdown"};

// Where the markdown guides go without --out, inside the project folder.
constexpr std::string_view kDefaultMarkdownOut = "build/guides-markdown";

// Builds the text from kPlaceholders and the default folders' constants, so a placeholder added to
// the table is listed here and accepted by parse_template without a second edit.
std::string export_help_text() {
  std::string text =
      "Usage: quorvel export [--format html] [--out DIR] [--strict] [PROJECT_DIR]\n"
      "       quorvel export --format markdown --link TEMPLATE [--out DIR] [--strict] [PROJECT_DIR]\n"
      "\n"
      "Writes every guide of the project in PROJECT_DIR (default: the current folder)\n"
      "for reading without Quorvel.\n"
      "\n"
      "--format html (the default) writes a static site: an index of the guides that\n"
      "lists broken links, a page per guide, and a page per linked source file with\n"
      "numbered lines; a symbol link opens its file's page with the symbol's lines\n"
      "marked. The pages work from file:// or any static host and load nothing from\n"
      "elsewhere; HTML written in a guide shows as text.\n"
      "\n"
      "--format markdown writes the guides for reading on a code host: each symbol\n"
      "link's target becomes a permalink to the symbol's current lines at the git\n"
      "HEAD commit, built from TEMPLATE; every other byte stays as it is. The guides\n"
      "folder's other files are copied along.\n"
      "\n"
      "  --format html|markdown  the output format (default: html)\n"
      "  --link TEMPLATE    markdown only: the permalink; its placeholders:\n";
  // Pads each name to 14 characters so the meanings line up: "{path}" gets eight spaces,
  // "{start_col}" three. A name of 14 or more would still get one space.
  for (const Placeholder& p : kPlaceholders) {
    std::string name = "{" + std::string(p.name) + "}";
    name.resize(std::max<std::size_t>(name.size() + 1, 14), ' ');
    text += "                       " + name + std::string(p.meaning) + "\n";
  }
  text += "  --out DIR          where to write (default: " + std::string(kDefaultSiteOut) + " or " +
          std::string(kDefaultMarkdownOut) +
          "\n"
          "                     in the project folder); neither the guides folder, nor in\n"
          "                     it, nor holding it\n"
          "  --strict           write nothing when a link is broken or a guide fails\n"
          "  --help             this text\n"
          "\n"
          "Example: --link 'https://github.com/ORG/REPO/blob/{commit}/{path}#L{start}-L{end}'\n"
          "\n"
          "For markdown, the project must be in a git work tree with a commit, and every\n"
          "linked file as it is at HEAD (not modified, staged, untracked, ignored or\n"
          "deleted).\n"
          "\n"
          "Exit status: 0 every link resolved; 1 a link is broken or a guide cannot be\n"
          "read, rendered, rewritten or written (the rest is written, unless --strict);\n"
          "2 usage error, PROJECT_DIR is not a project, or git refuses it as above\n"
          "(nothing is written).\n";
  return text;
}

// link and out are optional so that "not given" stays distinct from a value: --link with html is a
// usage error, and a missing --out takes a default that depends on the format, known only once all
// arguments are read.
struct ExportOptions {
  std::string format{kExportFormats.front()};
  std::optional<std::string> link, out;
  bool strict = false;
  std::string folder = ".";
};

// --link split into literal text and placeholders (their names).
struct LinkTemplate {
  // text is copied to the URL as it stands, or, when placeholder is true, is the name without its
  // braces.
  struct Part {
    std::string text;
    bool placeholder = false;
  };
  std::vector<Part> parts;
};

bool known_placeholder(std::string_view name) {
  return std::any_of(kPlaceholders.begin(), kPlaceholders.end(), [&](const Placeholder& p) { return p.name == name; });
}

// The template's parts, or the usage error to report.
errors::Result<LinkTemplate> parse_template(std::string_view text) {
  if (text.empty()) return errors::AppError::invalid_input("--link needs a URL template");
  // The literal text lands inside a Markdown link target, where a space or ")" could end it early.
  // The values filled in later cannot bring such characters: the commit is hex, the path is
  // percent-encoded and the rest are numbers.
  if (!plain_target(text)) {
    return errors::AppError::invalid_input(
        "--link cannot hold spaces, line breaks, parentheses, angle or square brackets or backslashes");
  }
  LinkTemplate parsed;
  // Collected over the whole template so that one message names every unknown placeholder.
  std::string unknown;
  std::size_t at = 0;
  while (at < text.size()) {
    // Each round takes the literal text before the next "{" and then the name up to its "}".
    // "x/{path}#L{start}" becomes "x/", path, "#L", start. Without a further "{", or with one that
    // is never closed, the rest is literal text and the loop ends.
    const std::size_t open = text.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) {
      parsed.parts.push_back({std::string(text.substr(at)), false});
      break;
    }
    if (open > at) parsed.parts.push_back({std::string(text.substr(at, open - at)), false});
    const std::string_view name = text.substr(open + 1, close - open - 1);
    if (!known_placeholder(name)) unknown += (unknown.empty() ? "{" : ", {") + std::string(name) + "}";
    parsed.parts.push_back({std::string(name), true});
    at = close + 1;
  }
  if (!unknown.empty()) {
    std::string known;
    for (const Placeholder& p : kPlaceholders) known += (known.empty() ? "{" : ", {") + std::string(p.name) + "}";
    return errors::AppError::invalid_input("--link has unknown placeholders " + unknown + " (known: " + known + ")");
  }
  return parsed;
}

// The permalink to `symbol` in the file at `path` (from the repository's root).
std::string permalink(const LinkTemplate& link, const std::string& commit, const std::string& path,
                      const message::CodeSymbol& symbol) {
  std::string url;
  // Symbol lines and columns count from 0 and URLs from 1: with start_line 9 and end_line 11,
  // "#L{start}-L{end}" gives "#L10-L12". Names outside this chain would add nothing, but
  // parse_template has already refused them.
  for (const LinkTemplate::Part& part : link.parts) {
    if (!part.placeholder) {
      url += part.text;
    } else if (part.text == "commit") {
      url += commit;
    } else if (part.text == "path") {
      url += encode_path(path);
    } else if (part.text == "start") {
      url += std::to_string(symbol.start_line + 1);
    } else if (part.text == "end") {
      url += std::to_string(symbol.end_line + 1);
    } else if (part.text == "start_col") {
      url += std::to_string(symbol.start_col + 1);
    }
  }
  return url;
}

// git in the project folder; a failure to start says what to do.
errors::Result<util::ProcessOutput> git(const std::string& project, std::vector<std::string> args) {
  // --literal-pathspecs keeps a file name holding "*" or "[" from being matched as a pattern. A
  // git that ran and exited with a failure is still a result here, so callers must look at its
  // status themselves.
  std::vector<std::string> argv{"git", "--literal-pathspecs", "-C", project};
  argv.insert(argv.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
  auto ran = util::run_process(argv);
  if (ran) return ran;
  if (ran.error().io() == std::errc::no_such_file_or_directory) {
    return errors::AppError::invalid_input("git is needed and was not found (install it, or put it in PATH)");
  }
  return errors::AppError::invalid_input("cannot run git: " + ran.error().reason());
}

// git's first line of complaint.
std::string first_line(const std::string& text) {
  const std::string line = text.substr(0, text.find('\n'));
  return line.empty() ? "git failed" : line;
}

// The prefix is joined to a project path by plain concatenation, so its final slash matters:
// "app/" and "src/a.cc" give "app/src/a.cc".
struct Repository {
  std::string commit, prefix;  // HEAD, and the project folder's path from the root ("" or ending in "/")
};

// The repository holding the project and its HEAD commit; the refusal otherwise.
errors::Result<Repository> repository_of(const std::string& project) {
  auto prefix = git(project, {"rev-parse", "--show-prefix"});
  if (!prefix) return prefix.error();
  if (prefix->status != 0) {
    return errors::AppError::invalid_input("the project is not in a git work tree (" + first_line(prefix->err) +
                                           "); permalinks need a commit");
  }
  // "^{commit}" makes git answer with a commit's id. With --quiet it fails without a message when
  // HEAD names nothing yet, so the refusal below brings its own words.
  auto head = git(project, {"rev-parse", "--verify", "--quiet", "HEAD^{commit}"});
  if (!head) return head.error();
  if (head->status != 0) {
    return errors::AppError::invalid_input("the repository has no commit yet (HEAD does not exist); commit first");
  }
  Repository repository{head->out.substr(0, head->out.find('\n')), prefix->out.substr(0, prefix->out.find('\n'))};
  return repository;
}

// The files among `paths` (in the project, below the repository's root at
// `prefix`) that differ from HEAD, each as "PATH (how)"; the refusal when git
// fails.
errors::Result<std::vector<std::string>> changed_files(const std::string& project, const std::string& prefix,
                                                       const std::set<std::string>& paths) {
  // -z ends entries with a NUL and leaves paths unquoted, so unusual names compare byte for byte;
  // paths are given from the repository's root. Ignored files must be asked for, or a linked one
  // would look unchanged. `paths` must not be empty, since git would then report on the whole work
  // tree.
  std::vector<std::string> args{"status", "--porcelain=v1", "-z", "--ignored=matching", "--untracked-files=all", "--"};
  args.insert(args.end(), paths.begin(), paths.end());
  auto status = git(project, std::move(args));
  if (!status) return status.error();
  if (status->status != 0) return errors::AppError::invalid_input("git status failed: " + first_line(status->err));
  std::vector<std::string> changed;
  const std::string& out = status->out;
  for (std::size_t at = 0; at + 3 < out.size();) {
    const std::size_t end = out.find('\0', at);
    const std::string entry = out.substr(at, end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    // An entry is two status letters, a space and the path, hence the substr(3) below.
    const char staged = entry[0], worktree = entry[1];
    if (staged == 'R' || staged == 'C') {  // the entry after a rename or copy is its old path
      // Left in place, the old path would be read as an entry of its own, with its first two
      // letters taken for a status.
      const std::size_t next = out.find('\0', at);
      at = next == std::string::npos ? out.size() : next + 1;
    }
    // The order of the tests decides: a deletion in either column comes before the other changes,
    // "M " is staged, and both " M" and "MM" are modified.
    const char* how = staged == '?'                      ? "untracked"
                      : staged == '!'                    ? "ignored"
                      : staged == 'D' || worktree == 'D' ? "deleted"
                      : worktree == ' '                  ? "staged"
                                                         : "modified";
    // git names a whole folder that is ignored or untracked; name the linked files in it.
    const std::string named = entry.substr(3);
    bool found = false;
    // With the prefix "app/", an ignored "app/gen/" matches the linked "gen/a.h", since
    // "app/gen/a.h" starts with it. One entry can thus report several linked files.
    for (const std::string& path : paths) {
      const std::string from_root = prefix + path;
      if (from_root == named || (named.ends_with('/') && from_root.starts_with(named))) {
        changed.push_back(path + " (" + how + ")");
        found = true;
      }
    }
    // An entry that matches no linked path is still reported, under git's own name for it, so the
    // list is never empty when git named a change.
    if (!found) changed.push_back(named + " (" + how + ")");
  }
  return changed;
}

// The root folder "/" keeps its slash.
std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Plans the guides: each readable one with its resolving links' targets
// replaced by permalinks; broken links, unreadable guides and guides whose
// rewrite would read differently reported on `err`.
void plan_guides(const ProjectGuides& project, const LinkedFiles& files, const LinkTemplate& link,
                 const Repository& repository, const std::string& out_dir, ExportPlan& plan, std::ostream& err) {
  for (const ReadGuide& guide : project.guides) {
    ++plan.guides;
    if (!guide.content) {
      err << guide.label << ": error: guide cannot be read: " << guide.content.error().reason() << "\n";
      ++plan.failed;
      continue;
    }
    const std::string& text = guide.content->text;
    const std::vector<GuideLink>& links = guide.content->links;
    // Runs parallel to `links`: offsets[index] is where that link's target starts in the text, or
    // npos when it was not found there in plain form.
    const std::vector<std::size_t> offsets = target_offsets(text, links);
    const TextPositions positions(text);
    std::vector<Rewrite> rewrites;
    std::size_t rewritten = 0;
    for (std::size_t index = 0; index < links.size(); ++index) {
      const GuideLink& l = links[index];
      // Links without symbols, such as those to other pages, stay untouched and are not counted.
      if (!code_file::has_symbols(l.path)) continue;
      ++plan.links;
      const Position at = positions.at(offsets[index]);
      const auto symbol = files.resolve(l);
      if (!symbol) {
        err << location(guide.label, at) << ": error: " << broken_text(l) << "\n";
        ++plan.broken;
        continue;
      }
      if (offsets[index] == std::string::npos) {
        err << guide.label << ": error: symbol link \"" << l.name << "\" (" << l.path
            << ") has a target written with escapes; it is left as it is\n";
        // The guide is still exported with this link unchanged, but the count makes the exit
        // status 1 and, under --strict, stops all writing.
        ++plan.failed;
        continue;
      }
      // A target shared by several links is one symbol, so they plan the same text.
      plan_rewrite(rewrites, {offsets[index],
                              target_of(l).size(),
                              permalink(link, repository.commit, repository.prefix + l.path, *symbol),
                              std::nullopt,
                              {index}});
      ++rewritten;
    }
    // Runs even with no rewrites planned, so a guide without symbol links is exported too.
    auto exported = rewrite_guide(*project.reader, text, links, std::move(rewrites));
    if (!exported) {
      err << guide.label << ": error: not exported: " << exported.error().reason() << "\n";
      ++plan.failed;
      continue;
    }
    // Added only once the whole guide was accepted, so the links of a guide that failed to rewrite
    // are not reported as rewritten.
    plan.rewritten += rewritten;
    plan.files.push_back({util::join_path(out_dir, util::last_component(guide.path)), std::move(*exported), {}});
  }
}

// Plans the markdown export: git must hold every linked file as it is at
// HEAD. Answers 0, or the exit status of a refusal (reported on `err`).
int plan_markdown(ProjectGuides& project, LinkedFiles& files, const LinkTemplate& link,
                  const std::string& guides_folder, const std::string& out_dir, ExportPlan& plan, std::ostream& err) {
  const auto repository = repository_of(project.project.path);
  if (!repository) {
    err << "quorvel export: " << repository.error().reason() << "\n";
    return 2;
  }
  // Reading comes before the git check, so a file that already differed from HEAD when it was
  // read, and still does, is caught below.
  files.read_and_parse(project.guides, *project.reader, false);
  std::set<std::string> linked;
  for (const ReadGuide& guide : project.guides) {
    if (!guide.content) continue;
    for (const GuideLink& l : guide.content->links) {
      if (code_file::has_symbols(l.path)) linked.insert(l.path);
    }
  }
  // Without linked files there is nothing to compare, and a git status without paths would refuse
  // the export over unrelated edits.
  if (!linked.empty()) {
    // A linked path that neither the disk nor git knows yields no entry here, so it does not
    // refuse the export; it is left to plan_guides to resolve.
    const auto changed = changed_files(project.project.path, repository->prefix, linked);
    if (!changed) {
      err << "quorvel export: " << changed.error().reason() << "\n";
      return 2;
    }
    if (!changed->empty()) {
      err << "quorvel export: linked files differ from HEAD, so their line numbers would not match the commit; "
             "commit them first:\n";
      for (const std::string& file : *changed) err << "  " << file << "\n";
      return 2;
    }
  }
  plan_guides(project, files, link, *repository, out_dir, plan, err);
  if (const auto copies = plan_copies(guides_folder, project, out_dir, plan); !copies) {
    err << "quorvel export: cannot list the guides folder: " << copies.error().reason() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace

int run_export(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  ExportOptions options;
  bool folder_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      out << export_help_text();
      return 0;
    }
    // Without "=", find gives npos and the name is the whole argument. Only the first "=" splits:
    // "--out=a=b" has the value "a=b".
    const std::string name = arg.substr(0, arg.find('='));
    if (name == "--format" || name == "--link" || name == "--out") {
      std::string value;
      if (name.size() < arg.size()) {
        value = arg.substr(name.size() + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, even with a leading dash, and the
        // index moves past it. A repeated option replaces its earlier value.
        value = args[++i];
      } else {
        err << "quorvel export: " << name << " needs a value (see quorvel export --help)\n";
        return 2;
      }
      if (name == "--format") {
        options.format = std::move(value);
      } else {
        (name == "--link" ? options.link : options.out) = std::move(value);
      }
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg.starts_with("-") || folder_given) {
      err << "quorvel export: unexpected argument " << json_escape(arg) << " (see quorvel export --help)\n";
      return 2;
    } else {
      options.folder = arg;
      folder_given = true;
    }
  }
  if (std::find(kExportFormats.begin(), kExportFormats.end(), options.format) == kExportFormats.end()) {
    err << "quorvel export: unknown format " << json_escape(options.format)
        << "; give --format html or --format markdown\n";
    return 2;
  }
  const bool markdown = options.format == "markdown";
  // Together with the next test this ties --link to the markdown format, so `link` below holds a
  // template exactly when `markdown` is true, as the call to plan_markdown needs.
  if (markdown && !options.link) {
    err << "quorvel export: --format markdown needs --link TEMPLATE (see quorvel export --help)\n";
    return 2;
  }
  if (!markdown && options.link) {
    err << "quorvel export: --link is for --format markdown; a site links to its own pages\n";
    return 2;
  }
  std::optional<LinkTemplate> link;
  if (markdown) {
    auto parsed = parse_template(*options.link);
    if (!parsed) {
      err << "quorvel export: " << parsed.error().reason() << "\n";
      return 2;
    }
    link = std::move(*parsed);
  }

  auto opened = open_project_guides(options.folder);
  if (!opened) {
    err << "quorvel export: " << opened.error().reason() << "\n";
    return 2;
  }
  const auto guides_folder = opened->project.get_real_docs_directory();
  if (!guides_folder) {
    err << "quorvel export: cannot find the guides folder: " << guides_folder.error().reason() << "\n";
    return 2;
  }
  std::error_code error;
  // A relative --out counts from the current folder, the default from the project's.
  // weakly_canonical resolves links in the part that exists and accepts a folder not yet made,
  // which gives a path that can be compared with the real guides folder.
  const std::string out_dir = without_trailing_slash(
      fs::weakly_canonical(
          fs::absolute(options.out
                           ? *options.out
                           : util::join_path(opened->project.path, markdown ? kDefaultMarkdownOut : kDefaultSiteOut)),
          error)
          .string());
  if (error) {
    err << "quorvel export: cannot resolve the output folder: " << error.message() << "\n";
    return 2;
  }
  // Writing into the guides folder could replace the sources or leave output that the next export
  // copies again, so both directions are tested. When the guides folder is the project folder
  // itself, the default output lies in it and --out is needed.
  if (util::is_inside_folder(out_dir, *guides_folder) || util::is_inside_folder(*guides_folder, out_dir)) {
    err << "quorvel export: the output folder " << json_escape(out_dir)
        << " is, lies in or holds the guides folder; choose another with --out\n";
    return 2;
  }
  LinkedFiles files(opened->project.path);
  ExportPlan plan;
  if (markdown) {
    if (const int refused = plan_markdown(*opened, files, *link, *guides_folder, out_dir, plan, err); refused != 0) {
      return refused;
    }
  } else {
    files.read_and_parse(opened->guides, *opened->reader, false);
    plan_site(*opened, files, *guides_folder, out_dir, plan, err);
  }
  // Covers planning only. Failures to write show as a lower `written`, which the exit status
  // compares with the number planned; --strict does not take back files already written by then.
  const bool complete = plan.broken == 0 && plan.failed == 0;
  const std::size_t written = options.strict && !complete ? 0 : write_all(plan.files, err);
  out << plan.guides << " guides, " << plan.links << " symbol links, ";
  if (markdown) out << plan.rewritten << " rewritten, ";
  out << plan.broken << " broken";
  if (options.strict && !complete) {
    out << "; nothing written (--strict)\n";
  } else {
    out << "; " << written << " of " << plan.files.size() << " files written to " << out_dir << "\n";
  }
  return complete && written == plan.files.size() ? 0 : 1;
}

}  // namespace quorvel::check
