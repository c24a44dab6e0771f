// The check's steps: arguments, the project and its guides, link resolution
// (each linked file parsed once per version), suggestions, the three output
// formats and the byte-exact --fix rewrite of link targets. The linked files
// are parsed on other threads while the guides are read; the rest, and so the
// report's order, is sequential.

#include "check/check.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "check/guide_reader.h"
#include "code_file/code_file.h"
#include "code_file/suggest.h"
#include "file_tree/file_tree.h"
#include "project/project.h"
#include "util/files.h"
#include "util/path.h"
#include "util/utf8.h"
#include "errors/errors.h"

namespace quorvel::check {
namespace {

constexpr const char* kHelp =
    "Usage: quorvel check [--format text|json|github] [--fix] [PROJECT_DIR]\n"
    "\n"
    "Reads every guide of the project in PROJECT_DIR (default: the current folder)\n"
    "as the editor does and resolves every symbol link as a click would.\n"
    "\n"
    "  --format text    one line per broken link, like a compiler (default)\n"
    "  --format json    one JSON document for tools\n"
    "  --format github  annotations for GitHub Actions\n"
    "  --fix            rewrite a broken link whose best suggestion is unambiguous\n"
    "                   (exactly one candidate with the same symbol name); every\n"
    "                   other byte of the guide stays as it is\n"
    "  --help           this text\n"
    "\n"
    "Not checked: links to files of types without symbols (only .js .jsx .ts .tsx\n"
    ".css .rs are), links to other guides and links to the web.\n"
    "\n"
    "Exit status: 0 every link resolves; 1 a link is broken or a guide cannot be\n"
    "read; 2 usage error or PROJECT_DIR is not a project.\n";

enum class Format { Text, Json, Github };

struct Options {
  Format format = Format::Text;
  bool fix = false;
  std::string folder = ".";
};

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

// A target to rewrite: where it is written, its link and its broken entry.
struct Fix {
  std::size_t offset, link, broken;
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

std::string json_escape(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

class Checker {
 public:
  Checker(const project::Project& project, std::vector<std::string> exclude, GuideReader& reader)
      : project_(project), exclude_(std::move(exclude)), reader_(reader) {}

  // Reads the guides in order on this thread while other threads parse the
  // files their links point at, each once per identifier version, as soon as
  // a guide names it; this thread joins the parsing once every guide is read.
  // One reader only: a second JavaScriptCore context compiles the reader
  // anew and, measured, reads no faster.
  void read_and_parse(std::vector<ReadGuide>& read) {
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
        for (const GuideLink& link : guide.content->links) {
          if (code_file::has_symbols(link.path) && files_.emplace(FileKey{link.path, link.version}, nullptr).second) {
            queue.emplace_back(link.path, link.version);
          }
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

  void check_guide(const ReadGuide& guide, bool fix) {
    ++guides;
    if (!guide.content) return unreadable.push_back({guide.label, guide.content.error().reason()});
    const std::string& text = guide.content->text;
    const std::vector<GuideLink>& guide_links = guide.content->links;
    const std::string& label = guide.label;
    std::map<std::string, std::size_t> searched_from;  // per target: where the next search starts
    std::vector<Fix> fixes;
    for (std::size_t index = 0; index < guide_links.size(); ++index) {
      const GuideLink& link = guide_links[index];
      if (!code_file::has_symbols(link.path)) continue;
      ++links;
      // Where the link's target is written: the next occurrence after the
      // previous link with the same target, or the shared definition.
      const std::string target = target_of(link.version, link.path, link.id);
      std::size_t& from = searched_from[target];
      std::size_t offset = text.find(target, from);
      if (offset == std::string::npos) offset = text.find(target);
      if (offset != std::string::npos) from = offset + target.size();
      if (resolves(link)) continue;
      Broken found{label, offset == std::string::npos ? Position{} : position_of(text, offset), link, {}, false};
      const auto suggestions = suggest(link);
      if (!suggestions.empty()) found.suggestion = suggestions.front();
      const auto same_name = std::count_if(suggestions.begin(), suggestions.end(),
                                           [&](const auto& s) { return s.symbol.name == link.name; });
      // Each written target is rewritten at most once.
      const bool taken = std::any_of(fixes.begin(), fixes.end(), [&](const Fix& f) { return f.offset == offset; });
      if (fix && offset != std::string::npos && !taken && same_name == 1 &&
          suggestions.front().symbol.name == link.name && plain_target(suggestions.front().file_path) &&
          plain_target(suggestions.front().symbol.id)) {
        fixes.push_back({offset, index, broken.size()});
      }
      broken.push_back(std::move(found));
    }
    if (!fixes.empty()) apply_fixes(label, guide.path, text, guide_links, fixes);
  }

  std::size_t guides = 0, links = 0;
  std::vector<Broken> broken;
  std::vector<Unreadable> unreadable;
  std::vector<Unreadable> unfixed;  // guides whose fixes were not written, and why

 private:
  bool resolves(const GuideLink& link) const {
    const auto kept = files_.find(FileKey{link.path, link.version});
    return kept != files_.end() && kept->second && kept->second->find_symbol_by_id(link.id).has_value();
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

  // Rewrites each chosen target in place; written only when reading the new
  // text gives exactly the old links with the fixed ones pointing anew.
  void apply_fixes(const std::string& label, const std::string& path, const std::string& text,
                   std::vector<GuideLink> expected, std::vector<Fix> fixes) {
    std::string fixed = text;
    std::sort(fixes.begin(), fixes.end(), [](const Fix& a, const Fix& b) { return a.offset > b.offset; });
    for (const Fix& f : fixes) {
      const Broken& b = broken[f.broken];
      fixed.replace(f.offset, target_of(b.link.version, b.link.path, b.link.id).size(),
                    target_of(b.link.version, b.suggestion->file_path, b.suggestion->symbol.id));
      expected[f.link].path = b.suggestion->file_path;
      expected[f.link].id = b.suggestion->symbol.id;
    }
    const GuideLinks again = reader_.read(fixed);
    bool same = again && again->size() == expected.size();
    for (std::size_t i = 0; same && i < expected.size(); ++i) {
      const GuideLink &got = (*again)[i], &want = expected[i];
      same = got.name == want.name && got.version == want.version && got.path == want.path && got.id == want.id;
    }
    if (!same) {
      unfixed.push_back({label, "not fixed: the rewritten guide would read differently"});
      return;
    }
    if (const auto written = util::write_file_atomic(path, fixed); !written) {
      unfixed.push_back({label, "not fixed: cannot write the guide: " + written.error().reason()});
      return;
    }
    for (const Fix& f : fixes) broken[f.broken].fixed = true;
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

std::string location(const Broken& b) {
  return b.guide + ":" + std::to_string(b.at.line) + ":" + std::to_string(b.at.column);
}

void report(const Checker& c, Format format, std::ostream& out) {
  std::size_t still_broken = 0, fixed = 0;
  for (const Broken& b : c.broken) (b.fixed ? fixed : still_broken)++;
  if (format == Format::Json) {
    nlohmann::ordered_json doc = {{"guides", c.guides},
                                  {"links", c.links},
                                  {"broken", still_broken},
                                  {"fixed", fixed},
                                  {"unreadable", c.unreadable.size()}};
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
    for (const Unreadable& u : c.unfixed) {
      problems.push_back({{"guide", u.guide}, {"kind", "unfixed"}, {"reason", u.reason}});
    }
    doc["problems"] = std::move(problems);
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
  for (const Unreadable& u : c.unfixed) {
    if (format == Format::Github) {
      out << "::warning file=" << u.guide << "::" << u.reason << "\n";
    } else {
      out << u.guide << ": warning: " << u.reason << "\n";
    }
  }
  for (const Broken& b : c.broken) {
    if (b.fixed) {
      out << location(b) << ": fixed: " << suggestion_text(b) << "\n";
      continue;
    }
    if (format == Format::Github) {
      out << "::error file=" << b.guide << ",line=" << b.at.line << ",col=" << b.at.column << "::" << broken_text(b);
      if (b.suggestion) out << "; did you mean " << suggestion_text(b) << "?";
      out << "\n";
    } else {
      out << location(b) << ": error: " << broken_text(b) << "\n";
      if (b.suggestion) out << location(b) << ": note: did you mean " << suggestion_text(b) << "?\n";
    }
  }
  out << c.guides << " guides, " << c.links << " symbol links, " << still_broken << " broken";
  if (fixed) out << ", " << fixed << " fixed";
  out << ", " << c.unreadable.size() << " unreadable\n";
}

}  // namespace

int run_check(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  Options options;
  bool folder_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      out << kHelp;
      return 0;
    }
    if (arg == "--fix") {
      options.fix = true;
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
  checker.read_and_parse(read);
  for (const ReadGuide& guide : read) checker.check_guide(guide, options.fix);
  report(checker, options.format, out);
  const bool failed = !checker.unreadable.empty() || std::any_of(checker.broken.begin(), checker.broken.end(),
                                                                 [](const Broken& b) { return !b.fixed; });
  return failed ? 1 : 0;
}

}  // namespace quorvel::check
