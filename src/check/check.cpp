// The check's steps: arguments, the project and its guides, link resolution
// (each linked file parsed once per version), suggestions, the three output
// formats and the byte-exact rewrite of link targets that --fix and --upgrade
// share. The linked files are parsed on other threads while the guides are
// read; the rest, and so the report's order, is sequential.

#include "check/check.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "check/guide_reader.h"
#include "code_file/code_file.h"
#include "code_file/suggest.h"
#include "errors/errors.h"
#include "file_tree/file_tree.h"
#include "parser/languages.h"
#include "parser/parser_v1.h"
#include "parser/parser_v2.h"
#include "parser/parser_v3.h"
#include "project/project.h"
#include "util/files.h"
#include "util/path.h"
#include "util/utf8.h"

namespace quorvel::check {
namespace {

// `paragraph` with its spaces turned into line breaks wherever the next word
// would pass 80 columns.
std::string wrap_words(std::string paragraph) {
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
      "                   a \"0.3\" link; every other byte of the guide stays as it is\n"
      "  --upgrade        rewrite each link of identifier version 0.1 or 0.2 that\n"
      "                   resolves to the \"0.3\" identifier of the same symbol (the\n"
      "                   one at exactly its range); every other byte stays as it is.\n"
      "                   Reports what it upgraded and what it left and why (a broken\n"
      "                   link: fix it first). With --fix, broken links are fixed\n"
      "                   first and both are written together\n"
      "  --help           this text\n"
      "\n";
  std::string extensions;
  for (const parser::LanguageInfo& language : parser::languages()) {
    for (const std::string_view extension : language.extensions) extensions += " ." + std::string(extension);
  }
  text += wrap_words("Not checked: links to files of types without symbols (only" + extensions +
                     " are), links to other guides and links to the web.");
  text +=
      "\n\n"
      "Exit status: 0 every link resolves; 1 a link is broken, a guide cannot be\n"
      "read or a rewrite cannot be written; 2 usage error or PROJECT_DIR is not a\n"
      "project.\n";
  return text;
}

enum class Format { Text, Json, Github };

struct Options {
  Format format = Format::Text;
  bool fix = false;
  bool upgrade = false;
  std::string folder = ".";
};

constexpr std::string_view kNewest = parser::parser_v3::VERSION;

// The versions --upgrade rewrites.
bool older_version(std::string_view version) {
  return version == parser::parser_v1::VERSION || version == parser::parser_v2::VERSION;
}

struct Position {
  std::size_t line = 0, column = 0;  // from 1
};

struct Broken {
  std::string guide;
  Position at;
  GuideLink link;
  std::optional<code_file::Suggestion> suggestion;
  bool fixed = false;
};

// A link --upgrade looked at: rewritten to `id` under "0.3", or left as it
// is, and why.
struct Upgrade {
  std::string guide;
  Position at;
  GuideLink link;
  std::string id;
  std::string left;
  bool upgraded = false;
};

// A written target to rewrite: where it is, its length, the target it
// becomes (its name unused), the links that read it and the entries it
// settles (broken links fixed, links upgraded).
struct Rewrite {
  std::size_t offset, length;
  GuideLink target;
  std::vector<std::size_t> links, fixes, upgrades;
};

struct Unreadable {
  std::string guide;
  std::string reason;
};

// A guide's text and the links the editor's reader finds in it.
struct GuideContent {
  std::string text;
  std::vector<GuideLink> links;
};

// A guide to check: its content, or why it cannot be read.
struct ReadGuide {
  std::string label, path;
  errors::Result<GuideContent> content = errors::AppError::refused(errors::AppError::Kind::Unavailable,
                                                                   "the guide was not read");
};

using FileKey = std::pair<std::string, std::string>;  // path in the project, identifier version

// Reads one guide with the editor's reader.
errors::Result<GuideContent> read_guide(const std::string& path, GuideReader& reader) {
  auto file = util::read_file(path);
  if (!file) return file.error();
  if (!util::is_valid_utf8(*file)) return errors::AppError::refused(errors::AppError::Kind::InvalidInput, "not UTF-8");
  GuideLinks read = reader.read(*file);
  if (!read) return read.error();
  return GuideContent{std::move(*file), std::move(*read)};
}

std::string target_of(std::string_view version, std::string_view path, std::string_view id) {
  return "quorvels||" + std::string(version) + "||" + std::string(path) + "||" + std::string(id);
}

Position position_of(std::string_view text, std::size_t offset) {
  Position at{1, 1};
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++at.line;
      at.column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++at.column;
    }
  }
  return at;
}

// A link target that can be written as it is, without markdown escapes.
bool plain_target(std::string_view text) { return text.find_first_of(" \t\r\n()<>[]\\") == std::string_view::npos; }

// Where `target` is written from `from` on as a whole target, not as the
// start of a longer one (a plain target ends before a character it cannot
// hold); npos when nowhere.
std::size_t find_target(std::string_view text, std::string_view target, std::size_t from) {
  for (auto at = text.find(target, from); at != std::string_view::npos; at = text.find(target, at + 1)) {
    const std::size_t end = at + target.size();
    if (end == text.size() || !plain_target(text.substr(end, 1))) return at;
  }
  return std::string_view::npos;
}

bool same_range(const message::CodeSymbol& a, const message::CodeSymbol& b) {
  return a.start_line == b.start_line && a.start_col == b.start_col && a.end_line == b.end_line &&
         a.end_col == b.end_col;
}

std::string json_escape(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

class Checker {
 public:
  Checker(const project::Project& project, std::vector<std::string> exclude, GuideReader& reader)
      : project_(project), exclude_(std::move(exclude)), reader_(reader) {}

  // Reads the guides in order on this thread while other threads parse the
  // files their links point at, each once per identifier version, as soon as
  // a guide names it (for `upgrade`, a link of an older version under "0.3"
  // too); this thread joins the parsing once every guide is read.
  // One reader only: a second JavaScriptCore context compiles the reader
  // anew and, measured, reads no faster.
  void read_and_parse(std::vector<ReadGuide>& read, bool upgrade) {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<FileKey> queue;
    bool all_read = false;
    auto parse = [&] {
      std::unique_lock lock(mutex);
      for (;;) {
        ready.wait(lock, [&] { return all_read || !queue.empty(); });
        if (queue.empty()) return;
        const FileKey key = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        auto built = code_file::CodeFile::with_parser_version(util::join_path(project_.path, key.first), key.second);
        auto file = built ? std::make_shared<code_file::CodeFile>(std::move(*built)) : nullptr;
        lock.lock();
        files_[key] = std::move(file);
      }
    };
    auto finish_reading = [&] {
      {
        std::lock_guard lock(mutex);
        all_read = true;
      }
      ready.notify_all();
    };
    const std::size_t parsers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8) - 1;
    std::vector<std::jthread> pool;
    for (std::size_t i = 0; i < parsers; ++i) pool.emplace_back(parse);
    try {
      for (ReadGuide& guide : read) {
        guide.content = read_guide(guide.path, reader_);
        if (!guide.content) continue;
        std::lock_guard lock(mutex);
        auto want = [&](const std::string& path, std::string_view version) {
          if (files_.emplace(FileKey{path, version}, nullptr).second) queue.emplace_back(path, version);
        };
        for (const GuideLink& link : guide.content->links) {
          if (!code_file::has_symbols(link.path)) continue;
          want(link.path, link.version);
          if (upgrade && older_version(link.version)) want(link.path, kNewest);
        }
        ready.notify_all();
      }
    } catch (...) {
      finish_reading();
      throw;
    }
    finish_reading();
    parse();
  }

  void check_guide(const ReadGuide& guide, const Options& options) {
    ++guides;
    if (!guide.content) return unreadable.push_back({guide.label, guide.content.error().reason()});
    const std::string& text = guide.content->text;
    const std::vector<GuideLink>& guide_links = guide.content->links;
    const std::string& label = guide.label;
    std::map<std::string, std::size_t> searched_from;  // per target: where the next search starts
    std::vector<Rewrite> rewrites;
    for (std::size_t index = 0; index < guide_links.size(); ++index) {
      const GuideLink& link = guide_links[index];
      // Where the link's target is written: the next occurrence after the
      // previous link with the same target, or the shared definition.
      const std::string target = target_of(link.version, link.path, link.id);
      std::size_t& from = searched_from[target];
      std::size_t offset = find_target(text, target, from);
      if (offset == std::string::npos) offset = find_target(text, target, 0);
      if (offset != std::string::npos) from = offset + target.size();
      const Position at = offset == std::string::npos ? Position{} : position_of(text, offset);
      const bool upgrade = options.upgrade && older_version(link.version);
      if (!code_file::has_symbols(link.path)) {
        if (upgrade) upgrades.push_back({label, at, link, {}, "file type without symbols"});
        continue;
      }
      ++links;
      if (resolves(link)) {
        if (upgrade) plan_upgrade(rewrites, Upgrade{label, at, link, {}, {}}, offset, target.size(), index);
        continue;
      }
      Broken found{label, at, link, {}, false};
      const auto suggestions = suggest(link);
      if (!suggestions.empty()) found.suggestion = suggestions.front();
      const auto same_name = std::count_if(suggestions.begin(), suggestions.end(),
                                           [&](const auto& s) { return s.symbol.name == link.name; });
      Rewrite* fixing = nullptr;
      if (options.fix && offset != std::string::npos && same_name == 1 &&
          suggestions.front().symbol.name == link.name && plain_target(suggestions.front().file_path) &&
          plain_target(suggestions.front().symbol.id)) {
        const code_file::Suggestion& to = suggestions.front();
        fixing = plan(rewrites, offset, target.size(),
                      {link.name, to.symbol.parser_version, to.file_path, to.symbol.id}, index);
      }
      if (fixing) {
        fixing->fixes.push_back(broken.size());
      } else if (options.upgrade && link.version != kNewest) {
        upgrades.push_back({label,
                            at,
                            link,
                            {},
                            upgrade ? "broken: fix it first" : "unknown identifier version \"" + link.version + "\""});
      }
      broken.push_back(std::move(found));
    }
    if (!rewrites.empty()) apply_rewrites(label, guide.path, text, guide_links, std::move(rewrites));
  }

  std::size_t guides = 0, links = 0;
  std::vector<Broken> broken;
  std::vector<Upgrade> upgrades;
  std::vector<Unreadable> unreadable;
  std::vector<Unreadable> unwritten;  // guides whose rewrites were not written, and why

 private:
  // The file at `path` in the project as parsed under `version`; null when
  // it could not be.
  const code_file::CodeFile* file(const std::string& path, std::string_view version) const {
    const auto kept = files_.find(FileKey{path, version});
    return kept == files_.end() ? nullptr : kept->second.get();
  }

  bool resolves(const GuideLink& link) const {
    const code_file::CodeFile* code = file(link.path, link.version);
    return code && code->find_symbol_by_id(link.id).has_value();
  }

  // The "0.3" identifier of the symbol a resolving link names: that of the
  // symbol at exactly its range in the same bytes, which must name it back.
  std::optional<std::string> newest_id(const GuideLink& link) const {
    const code_file::CodeFile* old = file(link.path, link.version);
    const code_file::CodeFile* now = file(link.path, kNewest);
    if (!old || !now || old->content() != now->content()) return std::nullopt;
    const message::CodeSymbol symbol = old->symbol(*old->find_symbol_by_id(link.id));
    const auto there = now->find_symbol_in_position(symbol.start_line, symbol.start_col);
    if (!there || !same_range(*there, symbol)) return std::nullopt;
    const auto named = now->find_symbol_by_id(there->id);
    if (!named || !same_range(now->symbol(*named), symbol)) return std::nullopt;
    return there->id;
  }

  // Plans the upgrade of the resolving link `index`, whose target is written
  // at `offset` (`length` bytes), or records why it is left.
  void plan_upgrade(std::vector<Rewrite>& rewrites, Upgrade entry, std::size_t offset, std::size_t length,
                    std::size_t index) {
    const auto id = newest_id(entry.link);
    Rewrite* rewrite = nullptr;
    if (!id) {
      entry.left = "no \"0.3\" identifier names the symbol at the same place";
    } else if (offset == std::string::npos) {
      entry.left = "its target is not written plainly in the guide";
    } else if (!plain_target(*id)) {
      entry.left = "its \"0.3\" identifier would need escapes in the guide";
    } else {
      entry.id = *id;
      rewrite = plan(rewrites, offset, length, {entry.link.name, std::string(kNewest), entry.link.path, *id}, index);
      if (!rewrite) entry.left = "its target is shared with a link rewritten otherwise";
    }
    if (rewrite) rewrite->upgrades.push_back(upgrades.size());
    upgrades.push_back(std::move(entry));
  }

  // Plans rewriting the target written at `offset` (`length` bytes) to
  // `target` for link `index`; links sharing one written target share its
  // rewrite. Null when that target is already to be rewritten otherwise.
  static Rewrite* plan(std::vector<Rewrite>& rewrites, std::size_t offset, std::size_t length, GuideLink target,
                       std::size_t index) {
    const auto same = std::find_if(rewrites.begin(), rewrites.end(),
                                   [&](const Rewrite& r) { return r.offset == offset; });
    if (same == rewrites.end()) {
      rewrites.push_back({offset, length, std::move(target), {index}, {}, {}});
      return &rewrites.back();
    }
    const GuideLink& planned = same->target;
    if (planned.version != target.version || planned.path != target.path || planned.id != target.id) return nullptr;
    same->links.push_back(index);
    return &*same;
  }

  std::vector<code_file::Suggestion> suggest(const GuideLink& link) {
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

  // Rewrites each planned target in place; written only when reading the new
  // text gives exactly the old links with the rewritten ones pointing anew.
  void apply_rewrites(const std::string& label, const std::string& path, const std::string& text,
                      std::vector<GuideLink> expected, std::vector<Rewrite> rewrites) {
    std::string changed = text;
    std::sort(rewrites.begin(), rewrites.end(), [](const Rewrite& a, const Rewrite& b) { return a.offset > b.offset; });
    bool fixes_planned = false, upgrades_planned = false;
    for (const Rewrite& r : rewrites) {
      changed.replace(r.offset, r.length, target_of(r.target.version, r.target.path, r.target.id));
      for (const std::size_t link : r.links) {
        expected[link].version = r.target.version;
        expected[link].path = r.target.path;
        expected[link].id = r.target.id;
      }
      fixes_planned = fixes_planned || !r.fixes.empty();
      upgrades_planned = upgrades_planned || !r.upgrades.empty();
    }
    const GuideLinks again = reader_.read(changed);
    bool same = again && again->size() == expected.size();
    for (std::size_t i = 0; same && i < expected.size(); ++i) {
      const GuideLink &got = (*again)[i], &want = expected[i];
      same = got.name == want.name && got.version == want.version && got.path == want.path && got.id == want.id;
    }
    std::string failure;
    if (!same) {
      failure = "the rewritten guide would read differently";
    } else if (const auto written = util::write_file_atomic(path, changed); !written) {
      failure = "cannot write the guide: " + written.error().reason();
    }
    for (const Rewrite& r : rewrites) {
      for (const std::size_t f : r.fixes) broken[f].fixed = failure.empty();
      for (const std::size_t u : r.upgrades) {
        upgrades[u].upgraded = failure.empty();
        if (!failure.empty()) upgrades[u].left = failure;
      }
    }
    if (failure.empty()) return;
    const char* what = !upgrades_planned ? "not fixed" : fixes_planned ? "not fixed or upgraded" : "not upgraded";
    unwritten.push_back({label, std::string(what) + ": " + failure});
  }

  const project::Project& project_;
  std::vector<std::string> exclude_;
  GuideReader& reader_;
  std::map<FileKey, std::shared_ptr<code_file::CodeFile>> files_;
  std::optional<std::vector<std::pair<std::string, std::string>>> project_files_;
};

std::string suggestion_text(const Broken& b) {
  const auto& s = *b.suggestion;
  return b.link.name + " \u2192 " + s.symbol.name + " at " + s.file_path + ":" +
         std::to_string(s.symbol.start_line + 1) + ":" + std::to_string(s.symbol.start_col + 1);
}

std::string broken_text(const Broken& b) {
  return "symbol link \"" + b.link.name + "\" (" + b.link.path + ") no longer resolves";
}

std::string location(const std::string& guide, Position at) {
  return guide + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::string upgraded_text(const Upgrade& u) {
  return u.link.name + " (" + u.link.path + ") " + u.link.version + " \u2192 " + std::string(kNewest);
}

std::string left_text(const Upgrade& u) {
  return "not upgraded: " + u.link.name + " (" + u.link.path + ", " + u.link.version + "): " + u.left;
}

// The report; with `upgrade`, what --upgrade did and left too.
void report(const Checker& c, Format format, bool upgrade, std::ostream& out) {
  std::size_t still_broken = 0, fixed = 0, upgraded = 0;
  for (const Broken& b : c.broken) (b.fixed ? fixed : still_broken)++;
  for (const Upgrade& u : c.upgrades) upgraded += u.upgraded ? 1 : 0;
  const std::size_t left = c.upgrades.size() - upgraded;
  if (format == Format::Json) {
    nlohmann::ordered_json doc = {{"guides", c.guides},
                                  {"links", c.links},
                                  {"broken", still_broken},
                                  {"fixed", fixed},
                                  {"unreadable", c.unreadable.size()}};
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
        p["suggestion"] = {{"name", b.suggestion->symbol.name},
                           {"path", b.suggestion->file_path},
                           {"id", b.suggestion->symbol.id},
                           {"line", b.suggestion->symbol.start_line + 1},
                           {"column", b.suggestion->symbol.start_col + 1},
                           {"reason", b.suggestion->reason}};
      } else {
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
    out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return;
  }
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
      out << at << ": fixed: " << suggestion_text(b) << "\n";
      continue;
    }
    if (format == Format::Github) {
      out << "::error file=" << b.guide << ",line=" << b.at.line << ",col=" << b.at.column << "::" << broken_text(b);
      if (b.suggestion) out << "; did you mean " << suggestion_text(b) << "?";
      out << "\n";
    } else {
      out << at << ": error: " << broken_text(b) << "\n";
      if (b.suggestion) out << at << ": note: did you mean " << suggestion_text(b) << "?\n";
    }
  }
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
    if (arg == "--help" || arg == "-h") {
      out << help_text();
      return 0;
    }
    if (arg == "--fix") {
      options.fix = true;
    } else if (arg == "--upgrade") {
      options.upgrade = true;
    } else if (arg == "--format" || arg.starts_with("--format=")) {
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
      err << "quorvel check: unexpected argument " << json_escape(arg) << " (see quorvel check --help)\n";
      return 2;
    } else {
      options.folder = arg;
      folder_given = true;
    }
  }

  const project::Project project{util::join_path(options.folder, "")};
  const auto config = project.get_config_file();
  if (!config.ok()) {
    if (config.error().kind == errors::AppError::Kind::ProjectNotFoundInDirectory) {
      err << "quorvel check: " << options.folder << " is not a Quorvel project (it has no quorvel.json)\n";
    } else {
      err << "quorvel check: cannot read " << util::join_path(options.folder, "quorvel.json") << ": "
          << config.error().diagnostic() << "\n";
    }
    return 2;
  }
  const auto documents = project.get_documents();
  if (!documents.ok()) {
    err << "quorvel check: cannot list the guides folder " << json_escape(config.value().directory) << ": "
        << documents.error().diagnostic() << "\n";
    return 2;
  }
  const auto created = GuideReader::create();
  if (!created) {
    err << "quorvel check: " << created.error().reason() << "\n";
    return 2;
  }
  GuideReader& reader = **created;

  std::vector<message::Document> guides = documents.value();
  std::erase_if(guides, [](const message::Document& d) { return !d.name.ends_with(".md"); });
  std::sort(guides.begin(), guides.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::vector<ReadGuide> read(guides.size());
  for (std::size_t i = 0; i < guides.size(); ++i) {
    read[i].label = config.value().directory.empty() ? guides[i].name
                                                     : util::join_path(config.value().directory, guides[i].name);
    read[i].path = guides[i].path;
  }
  Checker checker(project, config.value().exclude, reader);
  checker.read_and_parse(read, options.upgrade);
  for (const ReadGuide& guide : read) checker.check_guide(guide, options);
  report(checker, options.format, options.upgrade, out);
  // A rewrite that was asked for and not written fails the run even when
  // every link still resolves: a script must not take it for done.
  const bool failed = !checker.unreadable.empty() || !checker.unwritten.empty() ||
                      std::any_of(checker.broken.begin(), checker.broken.end(),
                                  [](const Broken& b) { return !b.fixed; });
  return failed ? 1 : 0;
}

}  // namespace quorvel::check
