// The project's guides read with the editor's reader and the files their
// links point at parsed on other threads; the places of written targets and
// their verified rewrite.

#include "check/project_guides.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "parser/versions.h"
#include "util/files.h"
#include "util/path.h"
#include "util/utf8.h"

namespace quorvel::check {
namespace {

// From how many guides on a second reader pays for its start.
constexpr std::size_t kGuidesForSecondReader = 8;

// Reads one guide with the editor's reader.
errors::Result<GuideContent> read_guide(const std::string& path, GuideReader& reader) {
  auto file = util::read_file(path);
  if (!file) return file.error();
  // GuideReader::read takes valid UTF-8 only, so any other bytes are turned away before the script
  // is given them.
  if (!util::is_valid_utf8(*file)) return errors::AppError::refused(errors::AppError::Kind::InvalidInput, "not UTF-8");
  GuideLinks read = reader.read(*file);
  if (!read) return read.error();
  return GuideContent{std::move(*file), std::move(*read)};
}

// Where `target` is written from `from` on as a whole target, not as the
// start of a longer one (a plain target ends before a character it cannot
// hold); npos when nowhere.
std::size_t find_target(std::string_view text, std::string_view target, std::size_t from) {
  // A rejected match moves the search on by one byte, so the target is still found when its whole
  // form comes after a longer one that begins the same way.
  for (auto at = text.find(target, from); at != std::string_view::npos; at = text.find(target, at + 1)) {
    const std::size_t end = at + target.size();
    // The one character after the match decides: a target ending in "ab" is rejected in "abc",
    // because "c" could continue it, and accepted in "ab)". At the end of the text there is no
    // such character to test.
    if (end == text.size() || !plain_target(text.substr(end, 1))) return at;
  }
  return std::string_view::npos;
}

}  // namespace

bool older_version(std::string_view version) { return version != kNewest && parser::is_known_version(version); }

errors::Result<ProjectGuides> open_project_guides(const std::string& folder) {
  const auto refused = [](std::string text) { return errors::AppError::invalid_input(std::move(text)); };
  ProjectGuides opened{project::Project{util::join_path(folder, "")}, {}, {}, nullptr};
  const auto config = opened.project.get_config_file();
  if (!config.ok()) {
    if (config.error().kind == errors::AppError::Kind::ProjectNotFoundInDirectory) {
      return refused(folder + " is not a Quorvel project (it has no quorvel.json)");
    }
    return refused("cannot read " + util::join_path(folder, "quorvel.json") + ": " + config.error().diagnostic());
  }
  opened.config = config.value();
  const auto documents = opened.project.get_documents();
  if (!documents.ok()) {
    return refused("cannot list the guides folder " + json_escape(opened.config.directory) + ": " +
                   documents.error().diagnostic());
  }
  auto created = GuideReader::create();
  if (!created) return refused(created.error().reason());
  opened.reader = std::move(*created);

  std::vector<message::Document> guides = documents.value();
  std::erase_if(guides, [](const message::Document& d) { return !d.name.ends_with(".md"); });
  // Later passes walk the guides in this order, so reports and the site's index come out the same
  // whatever order the folder was listed in.
  std::sort(guides.begin(), guides.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  opened.guides.resize(guides.size());
  for (std::size_t i = 0; i < guides.size(); ++i) {
    const std::string& directory = opened.config.directory;
    opened.guides[i].label = directory.empty() ? guides[i].name : util::join_path(directory, guides[i].name);
    opened.guides[i].path = guides[i].path;
  }
  return opened;
}

// Guides are read by `reader` on this thread and, when there are enough of
// them to repay compiling the reader again (a few milliseconds), by a second
// reader on a thread of its own: each JavaScriptCore context runs in its own
// virtual machine, so the two read at once. Guides are taken in order from
// a shared counter; what a guide says lands in its own slot, so the result
// does not depend on which reader took it.
void LinkedFiles::read_and_parse(std::vector<ReadGuide>& guides, GuideReader& reader, bool also_newest) {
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
      auto built = code_file::CodeFile::with_parser_version(util::join_path(project_path_, key.first), key.second);
      auto file = built ? std::make_shared<code_file::CodeFile>(std::move(*built)) : nullptr;
      lock.lock();
      files_[key] = std::move(file);
    }
  };
  std::atomic<std::size_t> next_guide = 0;
  auto read_guides = [&](GuideReader& with) {
    for (std::size_t at = next_guide++; at < guides.size(); at = next_guide++) {
      ReadGuide& guide = guides[at];
      guide.content = read_guide(guide.path, with);
      if (!guide.content) continue;
      std::lock_guard lock(mutex);
      auto want = [&](const std::string& path, std::string_view version) {
        if (files_.emplace(FileKey{path, version}, nullptr).second) queue.emplace_back(path, version);
      };
      for (const GuideLink& link : guide.content->links) {
        if (!code_file::has_symbols(link.path)) continue;
        want(link.path, link.version);
        if (also_newest && older_version(link.version)) want(link.path, kNewest);
      }
      ready.notify_all();
    }
  };
  auto finish_reading = [&] {
    {
      std::lock_guard lock(mutex);
      all_read = true;
    }
    ready.notify_all();
  };
  // With fewer than four cores the second reader would only take a parser's.
  const std::size_t cores = std::thread::hardware_concurrency();
  const bool second_reader = guides.size() >= kGuidesForSecondReader && cores >= 4;
  const std::size_t parsers = std::clamp<std::size_t>(cores, 2, 8) - (second_reader ? 2 : 1);
  std::vector<std::jthread> pool;
  for (std::size_t i = 0; i < parsers; ++i) pool.emplace_back(parse);
  // A second reader that does not load leaves every guide to this thread's
  // reader; an exception it meets is raised here once both are done.
  std::exception_ptr helper_failed;
  std::jthread helper;
  if (second_reader) {
    helper = std::jthread([&] {
      try {
        if (auto created = GuideReader::create()) read_guides(**created);
      } catch (...) {
        helper_failed = std::current_exception();
      }
    });
  }
  try {
    read_guides(reader);
  } catch (...) {
    next_guide = guides.size();
    if (helper.joinable()) helper.join();
    finish_reading();
    throw;
  }
  if (helper.joinable()) helper.join();
  finish_reading();
  if (helper_failed) std::rethrow_exception(helper_failed);
  parse();
}

// Takes no lock, so call it after read_and_parse has returned. The pointer belongs to files_ and
// must not outlive this object.
const code_file::CodeFile* LinkedFiles::file(const std::string& path, std::string_view version) const {
  const auto kept = files_.find(FileKey{path, version});
  return kept == files_.end() ? nullptr : kept->second.get();
}

std::optional<message::CodeSymbol> LinkedFiles::resolve(const GuideLink& link) const {
  const code_file::CodeFile* code = file(link.path, link.version);
  if (!code) return std::nullopt;
  const auto found = code->find_symbol_by_id(link.id);
  if (!found) return std::nullopt;
  return code->symbol(*found);
}

// target_offsets searches guides for this exact spelling and the site export uses it as the key of
// its targets, so a change here affects both.
std::string target_of(std::string_view version, std::string_view path, std::string_view id) {
  return "quorvels||" + std::string(version) + "||" + std::string(path) + "||" + std::string(id);
}

std::string target_of(const GuideLink& link) { return target_of(link.version, link.path, link.id); }

// Keeps a view, so the text must outlive this object. The initial 0 gives every offset a line
// start at or before it: "ab\ncd" has starts 0 and 3.
TextPositions::TextPositions(std::string_view text) : text_(text), line_starts_{0} {
  for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
    line_starts_.push_back(i + 1);
  }
}

Position TextPositions::at(std::size_t offset) const {
  if (offset == std::string_view::npos) return {};
  const auto next_line = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  const std::size_t line_start = *std::prev(next_line);
  Position at{static_cast<std::size_t>(next_line - line_starts_.begin()), 1};
  for (std::size_t i = line_start; i < offset; ++i) {
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so a two-byte letter advances the
    // column by one.
    if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++at.column;
  }
  return at;
}

bool plain_target(std::string_view text) { return text.find_first_of(" \t\r\n()<>[]\\") == std::string_view::npos; }

std::vector<std::size_t> target_offsets(std::string_view text, const std::vector<GuideLink>& links) {
  std::map<std::string, std::size_t> searched_from;  // per target: where the next search starts
  std::vector<std::size_t> offsets;
  offsets.reserve(links.size());
  for (const GuideLink& link : links) {
    const std::string target = target_of(link);
    std::size_t& from = searched_from[target];
    std::size_t offset = find_target(text, target, from);
    // With a target written at 10 and 50 and read by three links, the third search finds nothing
    // further and falls back to 10.
    if (offset == std::string::npos) offset = find_target(text, target, 0);
    if (offset != std::string::npos) from = offset + target.size();
    offsets.push_back(offset);
  }
  return offsets;
}

bool plan_rewrite(std::vector<Rewrite>& rewrites, Rewrite rewrite) {
  const auto same = std::find_if(rewrites.begin(), rewrites.end(),
                                 [&](const Rewrite& r) { return r.offset == rewrite.offset; });
  if (same == rewrites.end()) {
    rewrites.push_back(std::move(rewrite));
    return true;
  }
  if (same->text != rewrite.text) return false;
  // The link indices are merged so that rewrite_guide updates its expectation for each link
  // reading this target.
  same->links.insert(same->links.end(), rewrite.links.begin(), rewrite.links.end());
  return true;
}

errors::Result<std::string> rewrite_guide(GuideReader& reader, const std::string& text,
                                          const std::vector<GuideLink>& links, std::vector<Rewrite> rewrites) {
  std::string changed = text;
  std::vector<std::optional<GuideLink>> expected(links.begin(), links.end());
  // Working from the last offset to the first keeps the remaining offsets valid, since a
  // replacement of another length shifts only the text after it.
  std::sort(rewrites.begin(), rewrites.end(), [](const Rewrite& a, const Rewrite& b) { return a.offset > b.offset; });
  for (const Rewrite& r : rewrites) {
    changed.replace(r.offset, r.length, r.text);
    for (const std::size_t link : r.links) {
      if (!r.reads_as) {
        // Emptied rather than erased here, because the indices in the other rewrites still refer
        // to the original positions.
        expected[link].reset();
        continue;
      }
      // The name is left alone: a rewrite changes only the target, so a different name on
      // rereading counts as a failure.
      expected[link]->version = r.reads_as->version;
      expected[link]->path = r.reads_as->path;
      expected[link]->id = r.reads_as->id;
    }
  }
  std::erase(expected, std::nullopt);
  const GuideLinks again = reader.read(changed);
  // Comparing the sizes first keeps the loop's index within both lists; a guide that no longer
  // reads also ends up as not the same.
  bool same = again && again->size() == expected.size();
  for (std::size_t i = 0; same && i < expected.size(); ++i) {
    const GuideLink &got = (*again)[i], &want = *expected[i];
    same = got.name == want.name && got.version == want.version && got.path == want.path && got.id == want.id;
  }
  if (!same) return errors::AppError::invalid_input("the rewritten guide would read differently");
  return changed;
}

std::string location(const std::string& guide, Position at) {
  return guide + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::string broken_text(const GuideLink& link) {
  return "symbol link \"" + link.name + "\" (" + link.path + ") no longer resolves";
}

std::string json_escape(const std::string& text) {
  // The replace handler substitutes invalid UTF-8, where the default would throw, so a file name
  // with odd bytes can still be reported. The result includes its surrounding quotes.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quorvel::check
