// The check's steps: arguments, link resolution over the project's guides
// (check/project_guides.h), suggestions, the three output formats and the
// rewrites of --fix and --upgrade. The report's order is the guides' order.

#include "check/check.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/guide_reader.h"
#include "check/project_guides.h"
#include "code_file/code_file.h"
#include "code_file/suggest.h"
#include "file_tree/file_tree.h"
#include "parser/languages.h"
#include "util/files.h"
#include "util/path.h"

namespace quorvel::check {
namespace {

// `paragraph` with its spaces turned into line breaks wherever the next word
// would pass 80 columns.
std::string wrap_words(std::string paragraph) {
  // The space before a word is judged by where that word ends. `word_end - line_start` is the
  // line's length with the word on it, so a line of exactly 80 characters stays whole and one of
  // 81 breaks before its last word. A word longer than 80 gets a line of its own and is never
  // split. Only spaces are overwritten, so the text keeps its size and the loop's indexes stay
  // valid.
  constexpr std::size_t kWidth = 80;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < paragraph.size(); ++i) {
    if (paragraph[i] != ' ') continue;
    const std::size_t next_space = paragraph.find(' ', i + 1);
    const std::size_t word_end = next_space == std::string::npos ? paragraph.size() : next_space;
    if (word_end - line_start > kWidth) {
      paragraph[i] = '\n';
      line_start = i + 1;
    }
  }
  return paragraph;
}

// The usage text. The extensions with symbols come from the parser's table
// of languages, filled into the lines of the paragraph that names them.
std::string help_text() {
  std::string text =
      "Usage: quorvel check [--format text|json|github] [--fix] [--upgrade] [PROJECT_DIR]\n"
      "\n"
      "Reads every guide of the project in PROJECT_DIR (default: the current folder)\n"
      "as the editor does and resolves every symbol link as a click would.\n"
      "\n"
      "  --format text    one line per broken link, like a compiler (default)\n"
      "  --format json    one JSON document for tools\n"
      "  --format github  annotations for GitHub Actions\n"
      "  --fix            rewrite a broken link whose best suggestion is unambiguous\n"
      "                   (exactly one candidate with the same symbol name) to it,\n"
      "                   a \"0.5\" link; every other byte of the guide stays as it is\n"
      "  --upgrade        rewrite each link of identifier version 0.1 to 0.4 that\n"
      "                   resolves to the \"0.5\" identifier of the same symbol (the\n"
      "                   one at exactly its range); every other byte stays as it is.\n"
      "                   Reports what it upgraded and what it left and why (a broken\n"
      "                   link: fix it first). With --fix, broken links are fixed\n"
      "                   first and both are written together\n"
      "  --help           this text\n"
      "\n";
  std::string extensions;
  // Each extension brings its own leading space, so the list can follow "only" directly and
  // wrap_words can break before any entry.
  for (const parser::LanguageInfo& language : parser::languages()) {
    for (const std::string_view extension : language.extensions) extensions += " ." + std::string(extension);
  }
  // Only this paragraph goes through wrap_words: the option lines above are laid out by hand and
  // their runs of spaces must survive. The text before it ends in a line break, so counting
  // columns from the paragraph's start is right.
  text += wrap_words("Not checked: links to files of types without symbols (only" + extensions +
                     " are), links to other guides and links to the web.");
  // The wrapped paragraph has no line break at its end, so the first of these two ends its last
  // line and the second leaves the blank one.
  text +=
      "\n\n"
      "Exit status: 0 every link resolves; 1 a link is broken, a guide cannot be\n"
      "read or a rewrite cannot be written; 2 usage error or PROJECT_DIR is not a\n"
      "project.\n";
  return text;
}

enum class Format { Text, Json, Github };

// The defaults are what a run without arguments does: the current folder, text output and no guide
// written.
struct Options {
  Format format = Format::Text;
  bool fix = false;
  bool upgrade = false;
  std::string folder = ".";
};

// A broken link stays in this list after it is fixed; `fixed` then moves it from one count of the
// report to the other.
struct Broken {
  std::string guide;
  Position at;
  GuideLink link;
  // The first candidate found, if there was one. It is shown as a hint even when --fix may not use
  // it.
  std::optional<code_file::Suggestion> suggestion;
  // Set by apply_rewrites once the guide is written; a fix that is merely planned still counts as
  // broken.
  bool fixed = false;
};

// A link --upgrade looked at: rewritten to `id` under "0.5", or left as it
// is, and why.
struct Upgrade {
  std::string guide;
  Position at;
  GuideLink link;
  // Meaningful only when `upgraded` is true: plan_upgrade also fills it for a link whose rewrite
  // then turns out to clash with another.
  std::string id;
  // Empty while a rewrite is planned. Every entry that ends up not upgraded has a reason here, be
  // it from planning or from a failed write.
  std::string left;
  bool upgraded = false;
};

// Serves both for guides that could not be read and for guides whose rewrites were not written.
struct Unreadable {
  std::string guide;
  std::string reason;
};

// The ends are compared as well as the starts, since a symbol and one nested in it can begin at
// the same place.
bool same_range(const message::CodeSymbol& a, const message::CodeSymbol& b) {
  return a.start_line == b.start_line && a.start_col == b.start_col && a.end_line == b.end_line &&
         a.end_col == b.end_col;
}

// Gathers the results of all guides, one check_guide call after another, in public members that
// `report` reads afterwards. The project, the reader and the files are held by reference and must
// outlive it.
class Checker {
 public:
  Checker(const project::Project& project, std::vector<std::string> exclude, GuideReader& reader,
          const LinkedFiles& files)
      : project_(project), exclude_(std::move(exclude)), reader_(reader), files_(files) {}

  // Sorts each link of one guide into resolving, broken or passed over, and plans rewrites on the
  // way. Nothing is written until the last link has been seen, because all offsets refer to the
  // text as it was read.
  void check_guide(const ReadGuide& guide, const Options& options) {
    ++guides;
    // The guide has already been counted, so the total in the summary includes the unreadable
    // ones.
    if (!guide.content) return unreadable.push_back({guide.label, guide.content.error().reason()});
    const std::string& text = guide.content->text;
    const std::vector<GuideLink>& guide_links = guide.content->links;
    const std::string& label = guide.label;
    // Runs parallel to `guide_links`: the same index gives a link and the place of its target. A
    // target that could not be located has the offset npos and is never rewritten.
    const std::vector<std::size_t> offsets = target_offsets(text, guide_links);
    const TextPositions positions(text);
    std::vector<Rewrite> rewrites;
    // Indexes are kept rather than pointers because both lists still grow while the guide is read.
    std::vector<std::size_t> fixing, upgrading;  // entries of `broken` and `upgrades` the rewrites settle
    for (std::size_t index = 0; index < guide_links.size(); ++index) {
      const GuideLink& link = guide_links[index];
      const std::size_t offset = offsets[index];
      const std::size_t length = target_of(link).size();
      const Position at = positions.at(offset);
      // True only for a link that --upgrade could rewrite. Links already at the newest version
      // therefore leave no entry in `upgrades`.
      const bool upgrade = options.upgrade && older_version(link.version);
      // This comes before `links` is counted, so the summary's number of symbol links leaves these
      // out. With --upgrade an old one is still listed, so that no old link is passed over
      // silently.
      if (!code_file::has_symbols(link.path)) {
        if (upgrade) upgrades.push_back({label, at, link, {}, "file type without symbols"});
        continue;
      }
      ++links;
      if (files_.resolve(link)) {
        if (!upgrade) continue;
        // plan_upgrade appends an entry whether or not it plans a rewrite, so the last index is
        // the one just made. Only planned entries go into `upgrading`, to be settled after the
        // write.
        if (plan_upgrade(rewrites, Upgrade{label, at, link, {}, {}}, offset, length, index)) {
          upgrading.push_back(upgrades.size() - 1);
        }
        continue;
      }
      Broken found{label, at, link, {}, false};
      const auto suggestions = suggest(link);
      if (!suggestions.empty()) found.suggestion = suggestions.front();
      // Counts the candidates with exactly the link's name. Others may be present without making
      // the fix ambiguous.
      const auto same_name = std::count_if(suggestions.begin(), suggestions.end(),
                                           [&](const auto& s) { return s.symbol.name == link.name; });
      bool fixes = false;
      // The single candidate of that name must also be the first one. For a link to `parse`, the
      // candidates `parse`, `parser` allow a fix; `parse`, `parse` do not, nor do `parser`,
      // `parse`. The new path and identifier must both be writable without escapes.
      if (options.fix && offset != std::string::npos && same_name == 1 &&
          suggestions.front().symbol.name == link.name && plain_target(suggestions.front().file_path) &&
          plain_target(suggestions.front().symbol.id)) {
        const code_file::Suggestion& to = suggestions.front();
        // The link keeps its own name; version, path and identifier come from the candidate, so
        // the link may move to another file.
        fixes = plan(rewrites, offset, length, {link.name, to.symbol.parser_version, to.file_path, to.symbol.id},
                     index);
      }
      if (fixes) {
        // The entry is appended to `broken` further down, so the present size is the index it will
        // get.
        fixing.push_back(broken.size());
      } else if (options.upgrade && link.version != kNewest) {
        // Such a link is listed twice, as broken and as not upgraded. Here `upgrade` is false only
        // when the version is neither an older one nor the newest, which gives the second reason.
        // A link with a planned fix is left out, since the fix already replaces its identifier.
        upgrades.push_back({label,
                            at,
                            link,
                            {},
                            upgrade ? "broken: fix it first" : "unknown identifier version \"" + link.version + "\""});
      }
      broken.push_back(std::move(found));
    }
    // One call per guide, so fixes and upgrades land in a single write.
    if (!rewrites.empty()) apply_rewrites(guide, std::move(rewrites), fixing, upgrading);
  }

  // `guides` counts every guide seen; `links` only those that point to files of types with
  // symbols.
  std::size_t guides = 0, links = 0;
  std::vector<Broken> broken;
  std::vector<Upgrade> upgrades;
  std::vector<Unreadable> unreadable;
  std::vector<Unreadable> unwritten;  // guides whose rewrites were not written, and why

 private:
  // The "0.5" identifier of the symbol a resolving link names: that of the
  // symbol at exactly its range in the same bytes, which must name it back.
  std::optional<std::string> newest_id(const GuideLink& link) const {
    // The same file seen under two identifier versions: `old` knows the link's identifier, `now`
    // holds the one to be found.
    const code_file::CodeFile* old = files_.file(link.path, link.version);
    const code_file::CodeFile* now = files_.file(link.path, kNewest);
    // Lines and columns can be compared only over identical bytes, so two differing readings of
    // the file end the search here.
    if (!old || !now || old->content() != now->content()) return std::nullopt;
    // Both dereferences rely on the link having resolved, which check_guide makes sure of before
    // it plans an upgrade.
    const message::CodeSymbol symbol = old->symbol(*old->find_symbol_by_id(link.id));
    // The lookup by position may answer with a symbol that encloses the place or lies within it;
    // the comparison of ranges rejects those.
    const auto there = now->find_symbol_in_position(symbol.start_line, symbol.start_col);
    if (!there || !same_range(*there, symbol)) return std::nullopt;
    // The way back guards against an identifier that leads to a different symbol: a link carrying
    // it would resolve, but to the wrong place.
    const auto named = now->find_symbol_by_id(there->id);
    if (!named || !same_range(now->symbol(*named), symbol)) return std::nullopt;
    return there->id;
  }

  // Records the upgrade of the resolving link `index`, whose target is
  // written at `offset` (`length` bytes): planned (true), or left and why.
  bool plan_upgrade(std::vector<Rewrite>& rewrites, Upgrade entry, std::size_t offset, std::size_t length,
                    std::size_t index) {
    // The reasons are tried in order and the first that applies is reported. `entry` arrives with
    // an empty `id` and `left`.
    const auto id = newest_id(entry.link);
    bool planned = false;
    if (!id) {
      entry.left = "no \"0.5\" identifier names the symbol at the same place";
    } else if (offset == std::string::npos) {
      entry.left = "its target is not written plainly in the guide";
    } else if (!plain_target(*id)) {
      entry.left = "its \"0.5\" identifier would need escapes in the guide";
    } else {
      entry.id = *id;
      // Name and path stay the same; only the version and the identifier change.
      planned = plan(rewrites, offset, length, {entry.link.name, std::string(kNewest), entry.link.path, *id}, index);
      // Several links can share one written target. If another of them has already planned a
      // different text for it, this link gives way, as one place cannot hold both.
      if (!planned) entry.left = "its target is shared with a link rewritten otherwise";
    }
    // Done on every path: the caller finds the entry as the last of `upgrades`.
    upgrades.push_back(std::move(entry));
    return planned;
  }

  // Plans rewriting the target written at `offset` (`length` bytes) to
  // `target` for link `index`; false when that target is already to be
  // rewritten otherwise.
  static bool plan(std::vector<Rewrite>& rewrites, std::size_t offset, std::size_t length, const GuideLink& target,
                   std::size_t index) {
    // The new target goes along both as text to write and as a link, together with the index of
    // the link it belongs to, so the result can be compared with what was intended.
    return plan_rewrite(rewrites, {offset, length, target_of(target), target, {index}});
  }

  std::vector<code_file::Suggestion> suggest(const GuideLink& link) {
    // The project is walked at the first broken link and the list is kept for all later guides; a
    // run without broken links never pays for it. The list is created before the walk, so a failed
    // walk leaves it empty and is not tried again.
    if (!project_files_) {
      project_files_.emplace();
      // Without a walkable tree only the link's own file is searched.
      if (auto files = file_tree::FileTree{exclude_}.list_files(project_.path); files.ok()) {
        *project_files_ = std::move(files.value());
      }
    }
    return code_file::suggest_symbols(
        {util::join_path(project_.path, link.path), link.path, link.id, link.version, link.name, *project_files_});
  }

  // Rewrites the planned targets of `guide`, settling the fixes and upgrades
  // they carry; written only when reading the new text gives exactly the old
  // links with the rewritten ones pointing anew.
  void apply_rewrites(const ReadGuide& guide, std::vector<Rewrite> rewrites, const std::vector<std::size_t>& fixing,
                      const std::vector<std::size_t>& upgrading) {
    // Works on the text and links from the first reading. An error here means that nothing has
    // been written.
    const auto changed = rewrite_guide(reader_, guide.content->text, guide.content->links, std::move(rewrites));
    // Empty stands for success from here on, whether the rewriting or the writing could have
    // failed.
    std::string failure;
    if (!changed) {
      failure = changed.error().reason();
    } else if (const auto written = util::write_file_atomic(guide.path, *changed); !written) {
      failure = "cannot write the guide: " + written.error().reason();
    }
    // The guide is written as a whole, so all its fixes and upgrades succeed or fail together.
    for (const std::size_t f : fixing) broken[f].fixed = failure.empty();
    for (const std::size_t u : upgrading) {
      upgrades[u].upgraded = failure.empty();
      // Replaces the empty reason of a planned upgrade. A failed fix needs none, as it is reported
      // as a broken link again.
      if (!failure.empty()) upgrades[u].left = failure;
    }
    if (failure.empty()) return;
    // At least one of the two lists has entries, because each planned rewrite put its link into
    // one. With upgrades alone the answer is "not upgraded", with both it is "not fixed or
    // upgraded".
    const char* what = upgrading.empty() ? "not fixed" : !fixing.empty() ? "not fixed or upgraded" : "not upgraded";
    unwritten.push_back({guide.label, std::string(what) + ": " + failure});
  }

  const project::Project& project_;
  std::vector<std::string> exclude_;
  GuideReader& reader_;
  const LinkedFiles& files_;
  // No value means the project has not been walked yet, which differs from an empty list.
  std::optional<std::vector<std::pair<std::string, std::string>>> project_files_;
};

std::string suggestion_text(const Broken& b) {
  const auto& s = *b.suggestion;
  return b.link.name + " \u2192 " + s.symbol.name + " at " + s.file_path + ":" +
         std::to_string(s.symbol.start_line + 1) + ":" + std::to_string(s.symbol.start_col + 1);
}

std::string upgraded_text(const Upgrade& u) {
  return u.link.name + " (" + u.link.path + ") " + u.link.version + " \u2192 " + std::string(kNewest);
}

std::string left_text(const Upgrade& u) {
  return "not upgraded: " + u.link.name + " (" + u.link.path + ", " + u.link.version + "): " + u.left;
}

// The report; with `upgrade`, what --upgrade did and left too.
void report(const Checker& c, Format format, bool upgrade, std::ostream& out) {
  // Every entry lands in exactly one counter of its list, so `left` is simply what remains of the
  // upgrades.
  std::size_t still_broken = 0, fixed = 0, upgraded = 0;
  for (const Broken& b : c.broken) (b.fixed ? fixed : still_broken)++;
  for (const Upgrade& u : c.upgrades) upgraded += u.upgraded ? 1 : 0;
  const std::size_t left = c.upgrades.size() - upgraded;
  if (format == Format::Json) {
    // The ordered type keeps the keys in the order written here. "broken" counts only what is
    // still broken, while "problems" below also lists the fixed links, told apart by "kind".
    nlohmann::ordered_json doc = {{"guides", c.guides},
                                  {"links", c.links},
                                  {"broken", still_broken},
                                  {"fixed", fixed},
                                  {"unreadable", c.unreadable.size()}};
    // These keys, like "upgrades" below, appear only when --upgrade was given, even if their value
    // is zero.
    if (upgrade) {
      doc["upgraded"] = upgraded;
      doc["not_upgraded"] = left;
    }
    auto problems = nlohmann::ordered_json::array();
    for (const Broken& b : c.broken) {
      nlohmann::ordered_json p = {
          {"guide", b.guide},    {"line", b.at.line},   {"column", b.at.column}, {"kind", b.fixed ? "fixed" : "broken"},
          {"name", b.link.name}, {"path", b.link.path}, {"id", b.link.id},       {"version", b.link.version}};
      if (b.suggestion) {
        // Symbol positions get one added here; the guide's own line and column above are passed on
        // as they are.
        p["suggestion"] = {{"name", b.suggestion->symbol.name},
                           {"path", b.suggestion->file_path},
                           {"id", b.suggestion->symbol.id},
                           {"line", b.suggestion->symbol.start_line + 1},
                           {"column", b.suggestion->symbol.start_col + 1},
                           {"reason", b.suggestion->reason}};
      } else {
        // The key is present either way, so a reader of the document need not test for it.
        p["suggestion"] = nullptr;
      }
      problems.push_back(std::move(p));
    }
    for (const Unreadable& u : c.unreadable) {
      problems.push_back({{"guide", u.guide}, {"kind", "unreadable"}, {"reason", u.reason}});
    }
    for (const Unreadable& u : c.unwritten) {
      problems.push_back({{"guide", u.guide}, {"kind", "unwritten"}, {"reason", u.reason}});
    }
    doc["problems"] = std::move(problems);
    if (upgrade) {
      auto upgrades = nlohmann::ordered_json::array();
      for (const Upgrade& u : c.upgrades) {
        nlohmann::ordered_json entry = {{"guide", u.guide},      {"line", u.at.line},
                                        {"column", u.at.column}, {"kind", u.upgraded ? "upgraded" : "left"},
                                        {"name", u.link.name},   {"path", u.link.path},
                                        {"id", u.link.id},       {"version", u.link.version}};
        if (u.upgraded) {
          entry["new_version"] = kNewest;
          entry["new_id"] = u.id;
        } else {
          entry["reason"] = u.left;
        }
        upgrades.push_back(std::move(entry));
      }
      doc["upgrades"] = std::move(upgrades);
    }
    // Paths and guide text may hold bytes that are not UTF-8, on which the default `dump` throws.
    // With `replace` they become replacement characters and the document is still written.
    out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return;
  }
  // Trouble with whole guides comes first, then single links. The GitHub form puts the place into
  // the annotation's properties instead of in front of the message.
  for (const Unreadable& u : c.unreadable) {
    if (format == Format::Github) {
      out << "::error file=" << u.guide << "::guide cannot be read: " << u.reason << "\n";
    } else {
      out << u.guide << ": error: guide cannot be read: " << u.reason << "\n";
    }
  }
  for (const Unreadable& u : c.unwritten) {
    if (format == Format::Github) {
      out << "::warning file=" << u.guide << "::" << u.reason << "\n";
    } else {
      out << u.guide << ": warning: " << u.reason << "\n";
    }
  }
  for (const Broken& b : c.broken) {
    const std::string at = location(b.guide, b.at);
    if (b.fixed) {
      // The same plain line in both formats, as a repaired link needs no annotation.
      out << at << ": fixed: " << suggestion_text(b) << "\n";
      continue;
    }
    if (format == Format::Github) {
      out << "::error file=" << b.guide << ",line=" << b.at.line << ",col=" << b.at.column
          << "::" << broken_text(b.link);
      // Joined to the same line, since an annotation ends at the line break; the text format gives
      // the hint a line of its own.
      if (b.suggestion) out << "; did you mean " << suggestion_text(b) << "?";
      out << "\n";
    } else {
      out << at << ": error: " << broken_text(b.link) << "\n";
      if (b.suggestion) out << at << ": note: did you mean " << suggestion_text(b) << "?\n";
    }
  }
  // Needs no test of `upgrade`: entries are made only under that option.
  for (const Upgrade& u : c.upgrades) {
    if (u.upgraded) {
      out << location(u.guide, u.at) << ": upgraded: " << upgraded_text(u) << "\n";
    } else if (format == Format::Github) {
      out << "::notice file=" << u.guide << ",line=" << u.at.line << ",col=" << u.at.column << "::" << left_text(u)
          << "\n";
    } else {
      out << location(u.guide, u.at) << ": note: " << left_text(u) << "\n";
    }
  }
  // The fixed count is left out when zero, the upgrade counts whenever --upgrade was not given.
  // For example: "3 guides, 12 symbol links, 1 broken, 2 fixed, 0 unreadable".
  out << c.guides << " guides, " << c.links << " symbol links, " << still_broken << " broken";
  if (fixed) out << ", " << fixed << " fixed";
  if (upgrade) out << ", " << upgraded << " upgraded, " << left << " not upgraded";
  out << ", " << c.unreadable.size() << " unreadable\n";
}

}  // namespace

int run_check(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  Options options;
  bool folder_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Arguments are handled from left to right, so help wins over whatever follows it, but a wrong
    // argument before it has already ended the run with 2.
    if (arg == "--help" || arg == "-h") {
      out << help_text();
      return 0;
    }
    if (arg == "--fix") {
      options.fix = true;
    } else if (arg == "--upgrade") {
      options.upgrade = true;
    } else if (arg == "--format" || arg.starts_with("--format=")) {
      // Takes both spellings: "--format=json" is cut after its 9 leading characters, "--format
      // json" consumes the next argument. When that is missing, the value is empty and refused
      // below. A repeated option overrides the earlier one.
      std::string value = arg == "--format" ? (i + 1 < args.size() ? args[++i] : "") : arg.substr(9);
      if (value == "text") {
        options.format = Format::Text;
      } else if (value == "json") {
        options.format = Format::Json;
      } else if (value == "github") {
        options.format = Format::Github;
      } else {
        err << "quorvel check: --format takes text, json or github, not \"" << value << "\"\n";
        return 2;
      }
    } else if (arg.starts_with("-") || folder_given) {
      // Reached by unknown options and by a second folder alike.
      err << "quorvel check: unexpected argument " << json_escape(arg) << " (see quorvel check --help)\n";
      return 2;
    } else {
      options.folder = arg;
      folder_given = true;
    }
  }

  auto opened = open_project_guides(options.folder);
  if (!opened) {
    err << "quorvel check: " << opened.error().reason() << "\n";
    return 2;
  }
  LinkedFiles files(opened->project.path);
  // Has to run before the first check_guide, which resolves links against these files. The upgrade
  // flag goes along because newest_id asks for the same files under the newest version as well.
  files.read_and_parse(opened->guides, *opened->reader, options.upgrade);
  // `opened` and `files` live until the end of this function, as the references held by the
  // checker require.
  Checker checker(opened->project, opened->config.exclude, *opened->reader, files);
  for (const ReadGuide& guide : opened->guides) checker.check_guide(guide, options);
  report(checker, options.format, options.upgrade, out);
  // A rewrite that was asked for and not written fails the run even when
  // every link still resolves: a script must not take it for done.
  const bool failed = !checker.unreadable.empty() || !checker.unwritten.empty() ||
                      std::any_of(checker.broken.begin(), checker.broken.end(),
                                  [](const Broken& b) { return !b.fixed; });
  // Links that --upgrade left alone do not fail the run by themselves, as long as they resolve and
  // no write failed.
  return failed ? 1 : 0;
}

}  // namespace quorvel::check
