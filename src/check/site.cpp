// The site's pages: the shared frame (style sheet, script, content security
// policy), the guide pages from the reader's rendering, the code pages from
// the syntax tree, and the index.

#include "check/site.h"

#include <tree_sitter/api.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "code_file/code_file.h"
#include "util/path.h"

namespace quorvel::check {
namespace {

namespace fs = std::filesystem;

// Nothing leaves the site: no request to another origin, no inline script,
// no form; frames only of the site's own pages (the code beside a guide).
constexpr std::string_view kContentPolicy =
    "default-src 'none'; img-src 'self' data:; style-src 'self'; script-src 'self'; frame-src 'self'; "
    "base-uri 'none'; form-action 'none'";

// The app's colours: its dark page, and the monokai code theme.
constexpr std::string_view kStyleSheet = R"(:root { color-scheme: dark; }
* { box-sizing: border-box; }
body { margin: 0; background: #1e1f1c; color: #e8e8e3; font: 15px/1.6 system-ui, -apple-system, "Segoe UI", sans-serif; }
header { display: flex; gap: 16px; align-items: baseline; padding: 10px 20px; background: #272822; border-bottom: 1px solid #3e3d32; }
header a { color: #e8e8e3; font-weight: 600; text-decoration: none; }
header .where { color: #a6a69c; font-family: ui-monospace, "SFMono-Regular", Menlo, monospace; font-size: 13px; }
main { max-width: 860px; margin: 0 auto; padding: 16px 24px 48px; }
a { color: #66d9ef; }
a:focus-visible { outline: 2px solid #a6e22e; outline-offset: 2px; }
code, pre { font-family: ui-monospace, "SFMono-Regular", Menlo, monospace; font-size: 13px; }
:not(pre) > code { background: #3e3d32; padding: 1px 4px; border-radius: 3px; }
main pre { background: #272822; padding: 12px; overflow-x: auto; border-radius: 4px; }
table { border-collapse: collapse; }
th, td { border: 1px solid #3e3d32; padding: 4px 8px; }
blockquote { margin: 0; padding-left: 12px; border-left: 3px solid #49483e; color: #c2c2bb; }
img { max-width: 100%; }
.symbol-link { color: #a6e22e; font-family: ui-monospace, "SFMono-Regular", Menlo, monospace; font-size: 0.92em; }
.symbol-link.broken { color: #fd971f; text-decoration: underline wavy #fd971f; cursor: help; }
.broken-list li, .unreadable-list li { font-family: ui-monospace, "SFMono-Regular", Menlo, monospace; font-size: 13px; }
.code { padding: 8px 0; background: #272822; color: #f8f8f2; overflow-x: auto; font-family: ui-monospace, "SFMono-Regular", Menlo, monospace; font-size: 13px; line-height: 19.5px; }
.chunk { white-space: pre; content-visibility: auto; contain-intrinsic-size: auto 3900px; }
.line { display: inline-block; min-width: 100%; padding-right: 16px; white-space: pre; }
.line.marked { background: #49483e; box-shadow: inset 3px 0 #e6db74; }
.n { display: inline-block; width: 5.5em; padding-right: 1.5em; text-align: right; color: #75715e; text-decoration: none; user-select: none; }
.n:hover { color: #f8f8f2; }
.code-pane { display: none; }
@media (min-width: 1200px) {
  body.with-code { display: flex; flex-direction: column; height: 100vh; }
  body.with-code .reader { display: grid; grid-template-columns: minmax(0, 1fr) minmax(0, 1.25fr); flex: 1; min-height: 0; }
  body.with-code main { overflow-y: auto; max-width: none; margin: 0; }
  .code-pane { display: block; width: 100%; height: 100%; border: 0; border-left: 1px solid #3e3d32; }
}
.tc { color: #75715e; } .ts { color: #e6db74; } .tk { color: #f92672; } .tn { color: #ae81ff; } .tt { color: #66d9ef; font-style: italic; }
)";

// Marks the lines a code page's address names (#L12 or #L12-L20) and
// brings the first to the middle of the view: on load, after the browser's
// own jump to the line, and whenever the address changes. On a guide page,
// points the symbol links at the code pane while it shows.
constexpr std::string_view kScript = R"((function () {
  function mark() {
    var found = /^#L(\d+)(?:-L(\d+))?$/.exec(window.location.hash);
    var marked = document.querySelectorAll('.line.marked');
    for (var i = 0; i < marked.length; i++) marked[i].classList.remove('marked');
    if (!found) return;
    var from = Number(found[1]);
    var to = found[2] ? Number(found[2]) : from;
    for (var n = from; n <= to; n++) {
      var line = document.getElementById('L' + n);
      if (line) line.classList.add('marked');
    }
    var first = document.getElementById('L' + from);
    if (first) first.scrollIntoView({ block: 'center' });
  }
  window.addEventListener('hashchange', mark);
  window.addEventListener('load', function () {
    window.requestAnimationFrame(mark);
  });
  mark();

  // A guide page with its code pane: while the window is wide enough to show
  // the pane, symbol links open there and the guide stays.
  var pane = document.querySelector('iframe.code-pane');
  if (!pane) return;
  var wide = window.matchMedia('(min-width: 1200px)');
  function target() {
    var links = document.querySelectorAll('a.symbol-link');
    for (var i = 0; i < links.length; i++) {
      if (wide.matches) links[i].setAttribute('target', pane.name);
      else links[i].removeAttribute('target');
    }
  }
  wide.addEventListener('change', target);
  target();
})();
)";

// A page of the site: `root` leads from the page back to the site's folder.
std::string page(std::string_view title, std::string_view root, std::string_view where, std::string_view body,
                 std::string_view body_class = {}) {
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(kContentPolicy) + "\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<title>" + html_escape(title) + "</title>\n";
  html += "<link rel=\"stylesheet\" href=\"" + std::string(root) + "site.css\">\n</head>\n";
  html += body_class.empty() ? std::string("<body>\n") : "<body class=\"" + std::string(body_class) + "\">\n";
  html += "<header><a href=\"" + std::string(root) + "index.html\">Guides</a>";
  if (!where.empty()) html += "<span class=\"where\">" + html_escape(where) + "</span>";
  html += "</header>\n";
  html += body;
  html += "<script src=\"" + std::string(root) + "site.js\"></script>\n</body>\n</html>\n";
  return html;
}

// Whether `path` (relative, as links name files) is a file inside the
// project, also once symbolic links are followed.
bool inside_project(const std::string& project, const std::string& path) {
  const fs::path relative = fs::path(path).lexically_normal();
  if (path.empty() || relative.is_absolute() || relative.empty() || *relative.begin() == "..") return false;
  std::error_code error;
  const fs::path root = fs::canonical(project, error);
  if (error) return false;
  const fs::path real = fs::canonical(fs::path(project) / relative, error);
  return !error && util::is_inside_folder(real.string(), root.string());
}

// The class of a node's whole text, or none to look at its children.
const char* token_class(TSNode node) {
  const std::string_view type = ts_node_type(node);
  const bool named = ts_node_is_named(node);
  const bool leaf = ts_node_child_count(node) == 0;
  if (type.find("comment") != std::string_view::npos) return "tc";
  if (named && (type.find("string") != std::string_view::npos || type == "char_literal" ||
                type == "character_literal" || type == "template_string" || type == "heredoc_body")) {
    return "ts";
  }
  if (!leaf) return nullptr;
  if (named) {
    if (type.find("number") != std::string_view::npos || type.find("integer") != std::string_view::npos ||
        type.find("float") != std::string_view::npos || type == "true" || type == "false" || type == "null" ||
        type == "nil" || type == "none" || type == "undefined") {
      return "tn";
    }
    if (type == "type_identifier" || type == "primitive_type" || type == "predefined_type" || type == "builtin_type") {
      return "tt";
    }
    return nullptr;
  }
  // Anonymous words are the grammar's keywords.
  if (type.size() < 2) return nullptr;
  for (const char c : type) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return nullptr;
  }
  return "tk";
}

// Lines per block of a code page: a block out of view is neither laid out
// nor painted (content-visibility), so a page of 30,000 lines loads fast.
constexpr std::size_t kChunkLines = 200;

struct Token {
  std::uint32_t start, end;
  const char* css;
};

// The coloured stretches of `source`, in order, none overlapping.
std::vector<Token> tokens_of(std::string_view source, std::string_view grammar_path) {
  std::vector<Token> tokens;
  if (!code_file::has_symbols(grammar_path)) return tokens;
  const std::unique_ptr<TSParser, decltype(&ts_parser_delete)> parser(ts_parser_new(), ts_parser_delete);
  if (!ts_parser_set_language(parser.get(), code_file::language_grammar(code_file::get_language(grammar_path)))) {
    return tokens;
  }
  const std::unique_ptr<TSTree, decltype(&ts_tree_delete)> tree(
      ts_parser_parse_string(parser.get(), nullptr, source.data(), static_cast<std::uint32_t>(source.size())),
      ts_tree_delete);
  if (!tree) return tokens;
  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree.get()));
  for (bool more = true; more;) {
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    const char* css = token_class(node);
    if (css != nullptr) {
      const std::uint32_t start = ts_node_start_byte(node), end = ts_node_end_byte(node);
      if (end > start && (tokens.empty() || start >= tokens.back().end)) tokens.push_back({start, end, css});
    }
    if (css == nullptr && ts_tree_cursor_goto_first_child(&cursor)) continue;
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        more = false;
        break;
      }
    }
  }
  ts_tree_cursor_delete(&cursor);
  return tokens;
}

// The address of a source file's page, from a page one folder below the site's.
std::string code_page_href(const std::string& path) { return "../code/" + encode_path(path) + ".html"; }

// A symbol link's target on the site: the file's page, the symbol's lines
// marked. Always a range, even of one line: no element has it as its id, so
// following the link again (into the code pane) leaves the view where the
// script put it rather than the browser jumping the line to the top.
std::string symbol_href(const std::string& path, const message::CodeSymbol& symbol) {
  return code_page_href(path) + "#L" + std::to_string(symbol.start_line + 1) + "-L" +
         std::to_string(symbol.end_line + 1);
}

// The guide page's name: the guide's with ".html" for ".md".
std::string page_name(const std::string& guide_path) {
  std::string name = util::last_component(guide_path);
  if (name.size() > 3 && name.ends_with(".md")) name.resize(name.size() - 3);
  return name + ".html";
}

struct IndexEntry {
  std::string label, page;  // page empty when the guide has none
  std::string problem;      // why it has none
};

// Plans one guide's page and the images it shows; fills `targets` with the
// source files its resolving links need (path and identifier version).
void plan_guide(const ProjectGuides& project, const LinkedFiles& files, const ReadGuide& guide,
                const std::string& guides_folder, const std::string& out_dir, ExportPlan& plan,
                std::vector<std::string>& broken, std::map<std::string, std::string>& code_pages, std::ostream& err,
                IndexEntry& entry) {
  const std::string& text = guide.content->text;
  const std::vector<GuideLink>& links = guide.content->links;
  const std::vector<std::size_t> offsets = target_offsets(text, links);
  const TextPositions positions(text);
  nlohmann::json targets = nlohmann::json::object();
  std::string first_href;  // the code pane starts at the first symbol the guide links
  for (std::size_t index = 0; index < links.size(); ++index) {
    const GuideLink& l = links[index];
    if (!code_file::has_symbols(l.path)) continue;
    ++plan.links;
    const std::string where = location(guide.label, positions.at(offsets[index]));
    const bool inside = inside_project(project.project.path, l.path);
    const auto symbol = inside ? files.resolve(l) : std::nullopt;
    if (!symbol) {
      const std::string why = inside
                                  ? broken_text(l)
                                  : "symbol link \"" + l.name + "\" (" + l.path + ") names a file outside the project";
      err << where << ": error: " << why << "\n";
      broken.push_back(where + ": " + why);
      ++plan.broken;
      targets[target_of(l)] = {{"href", nullptr}, {"title", "Broken link: " + l.name + " in " + l.path}};
      continue;
    }
    ++plan.rewritten;
    code_pages.emplace(l.path, l.version);
    const std::string href = symbol_href(l.path, *symbol);
    if (first_href.empty()) first_href = href;
    targets[target_of(l)] = {{"href", href}, {"title", l.name + " in " + l.path}};
  }
  auto rendered = project.reader->render(text, targets.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!rendered) {
    err << guide.label << ": error: guide cannot be rendered: " << rendered.error().reason() << "\n";
    ++plan.failed;
    entry.problem = rendered.error().reason();
    return;
  }
  entry.page = "guides/" + page_name(guide.path);
  std::string body = "<main class=\"guide\">\n" + rendered->html + "\n</main>\n";
  if (!first_href.empty()) {
    body = "<div class=\"reader\">\n" + body + "<iframe class=\"code-pane\" name=\"code\" title=\"Code\" src=\"" +
           html_escape(first_href) + "\"></iframe>\n</div>\n";
  }
  plan.files.push_back(
      {util::join_path(out_dir, entry.page),
       page(util::last_component(guide.path), "../", guide.label, body, first_href.empty() ? "" : "with-code"),
       {}});
  // Images inside the guides folder go along, at the same place below the guide pages.
  std::error_code error;
  const fs::path folder = fs::canonical(guides_folder, error);
  for (const std::string& image : rendered->images) {
    if (error || image.empty() || fs::path(image).is_absolute()) continue;
    std::error_code image_error;
    const fs::path real = fs::canonical(folder / fs::path(image), image_error);
    if (image_error || !util::is_inside_folder(real.string(), folder.string()) ||
        !fs::is_regular_file(real, image_error)) {
      continue;
    }
    plan.files.push_back(
        {util::join_path(out_dir, "guides/" + real.lexically_relative(folder).string()), {}, real.string()});
  }
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string code_lines_html(std::string_view source, std::string_view grammar_path) {
  const std::vector<Token> tokens = tokens_of(source, grammar_path);
  std::string html = "<div class=\"code\"><div class=\"chunk\">";
  std::size_t next_token = 0;
  const char* open = nullptr;  // the class of the span open on this line
  std::size_t line = 0;
  const auto start_line = [&] {
    if (line > 0 && line % kChunkLines == 0) html += "</div>\n<div class=\"chunk\">";
    ++line;
    const std::string n = std::to_string(line);
    html += "<span class=\"line\" id=\"L" + n + "\"><a class=\"n\" href=\"#L" + n + "\">" + n + "</a>";
    if (open != nullptr) html += std::string("<span class=\"") + open + "\">";
  };
  start_line();
  for (std::size_t at = 0; at < source.size();) {
    if (open == nullptr && next_token < tokens.size() && tokens[next_token].start == at) {
      open = tokens[next_token].css;
      html += std::string("<span class=\"") + open + "\">";
    }
    const std::size_t token_end = open != nullptr ? tokens[next_token].end : source.size();
    const std::size_t token_start = open == nullptr && next_token < tokens.size() ? tokens[next_token].start
                                                                                  : token_end;
    const std::size_t stop = std::min(open != nullptr ? token_end : token_start, source.find('\n', at));
    html += html_escape(source.substr(at, stop - at));
    at = stop;
    if (open != nullptr && at == token_end) {
      html += "</span>";
      open = nullptr;
      ++next_token;
    }
    if (at < source.size() && source[at] == '\n') {
      if (open != nullptr) html += "</span>";
      html += "</span>\n";
      ++at;
      if (at < source.size()) start_line();
    }
  }
  if (source.empty() || source.back() != '\n') {
    if (open != nullptr) html += "</span>";
    html += "</span>\n";
  }
  html += "</div></div>\n";
  return html;
}

void plan_site(const ProjectGuides& project, const LinkedFiles& files, const std::string& guides_folder,
               const std::string& out_dir, ExportPlan& plan, std::ostream& err) {
  std::vector<IndexEntry> entries;
  std::vector<std::string> broken;
  std::map<std::string, std::string> code_pages;  // path, identifier version it was parsed under
  for (const ReadGuide& guide : project.guides) {
    ++plan.guides;
    IndexEntry& entry = entries.emplace_back(IndexEntry{guide.label, {}, {}});
    if (!guide.content) {
      err << guide.label << ": error: guide cannot be read: " << guide.content.error().reason() << "\n";
      ++plan.failed;
      entry.problem = guide.content.error().reason();
      continue;
    }
    plan_guide(project, files, guide, guides_folder, out_dir, plan, broken, code_pages, err, entry);
  }
  for (const auto& [path, version] : code_pages) {
    const code_file::CodeFile* file = files.file(path, version);
    if (file == nullptr) continue;
    std::string root = "../";
    for (const char c : fs::path(path).lexically_normal().generic_string()) {
      if (c == '/') root += "../";
    }
    plan.files.push_back({util::join_path(out_dir, "code/" + path + ".html"),
                          page(util::last_component(path), root, path, code_lines_html(file->content(), path)),
                          {}});
  }
  std::string body = "<main>\n<h1>Guides</h1>\n<ul class=\"guide-list\">\n";
  for (const IndexEntry& entry : entries) {
    if (entry.page.empty()) continue;
    body += "<li><a href=\"" + encode_path(entry.page) + "\">" + html_escape(entry.label) + "</a></li>\n";
  }
  body += "</ul>\n";
  if (!broken.empty()) {
    body += "<h2>Broken links</h2>\n<ul class=\"broken-list\">\n";
    for (const std::string& line : broken) body += "<li>" + html_escape(line) + "</li>\n";
    body += "</ul>\n";
  }
  std::string unreadable;
  for (const IndexEntry& entry : entries) {
    if (!entry.problem.empty()) unreadable += "<li>" + html_escape(entry.label + ": " + entry.problem) + "</li>\n";
  }
  if (!unreadable.empty())
    body += "<h2>Guides that cannot be read</h2>\n<ul class=\"unreadable-list\">\n" + unreadable + "</ul>\n";
  body += "</main>\n";
  plan.files.push_back({util::join_path(out_dir, "index.html"), page("Guides", "", "", body), {}});
  plan.files.push_back({util::join_path(out_dir, "site.css"), std::string(kStyleSheet), {}});
  plan.files.push_back({util::join_path(out_dir, "site.js"), std::string(kScript), {}});
}

}  // namespace quorvel::check
