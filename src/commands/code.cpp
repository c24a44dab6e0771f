// symbols_for_file, find_symbol_in_position, symbol_details_from_id and
// suggest_symbols.

#include "commands/code.h"

#include <utility>

#include "code_file/code_file.h"
#include "code_file/file_cache.h"
#include "code_file/suggest.h"
#include "file_tree/file_tree.h"
#include "util/path.h"
#include "util/utf8.h"

namespace quorvel::commands::code {
namespace {

// The full path of `file_path` in the current project, or nothing when no
// project is open or the joined path is not UTF-8. The project is locked only
// for the join: the parse that follows holds no lock.
std::optional<std::string> full_path(app::GuidesApp& app, const std::string& file_path) {
  auto held = app.lock();
  if (!held.project()) return std::nullopt;
  std::string full = util::join_path(held.project()->path, file_path);
  if (!util::is_valid_utf8(full)) return std::nullopt;
  return full;
}

// Collects the files of a project tree walk as (full path, project path).
class FileList final : public message::FileNodeSink {
 public:
  explicit FileList(std::string root) : root_(std::move(root)) {}
  void add_entry(std::string_view, std::string_view path, bool is_folder) override {
    if (!is_folder) files.emplace_back(util::join_path(root_, path), std::string(path));
  }
  void leave_folder() override {}
  std::vector<std::pair<std::string, std::string>> files;

 private:
  std::string root_;
};

}  // namespace

std::optional<message::CodeRanges> symbols_for_file(const std::string& file_path, app::GuidesApp& app,
                                                    const std::string& version) {
  const auto path = full_path(app, file_path);
  if (!path) return std::nullopt;
  const auto file = code_file::FileCache::shared().get(*path, version);
  if (!file) return std::nullopt;
  message::CodeRanges ranges;
  ranges.items.reserve(file->symbol_count());
  for (std::size_t index = 0; index < file->symbol_count(); ++index) ranges.items.push_back(file->symbol_range(index));
  return ranges;
}

std::optional<message::CodeSymbol> find_symbol_in_position(const std::string& file_path, std::uint64_t row,
                                                           std::uint64_t column, app::GuidesApp& app,
                                                           const std::string& version) {
  const auto path = full_path(app, file_path);
  if (!path) return std::nullopt;
  const auto file = code_file::FileCache::shared().get(*path, version);
  if (!file) return std::nullopt;
  return file->find_symbol_in_position(row, column);
}

std::optional<message::CodeRange> symbol_details_from_id(const std::string& file_path, const std::string& id,
                                                         const std::string& version, app::GuidesApp& app) {
  const auto path = full_path(app, file_path);
  if (!path) return std::nullopt;
  const auto file = code_file::FileCache::shared().get(*path, version);
  if (!file) return std::nullopt;
  const auto index = file->find_symbol_by_id(id);
  if (!index) return std::nullopt;
  return file->symbol_range(*index);
}

std::optional<std::vector<message::SymbolSuggestion>> suggest_symbols(const std::string& file_path,
                                                                      const std::string& id,
                                                                      const std::string& version,
                                                                      const std::string& name, app::GuidesApp& app) {
  // A copy of the project: the search that follows holds no lock.
  std::optional<quorvel::project::Project> open;
  {
    auto held = app.lock();
    open = held.project();
  }
  if (!open) return std::nullopt;
  const quorvel::project::Project& project = *open;
  const std::string path = util::join_path(project.path, file_path);
  if (!util::is_valid_utf8(path)) return std::nullopt;
  code_file::SuggestionQuery query{path, file_path, id, version, name, {}};
  // Without a readable configuration only the link's own file is searched.
  if (auto config = project.get_config_file(); config.ok()) {
    FileList list(project.path);
    const file_tree::FileTree tree{config.value().exclude};
    if (!tree.traverse_directory(project.path, list, project.path)) query.other_files = std::move(list.files);
  }
  std::vector<message::SymbolSuggestion> answer;
  for (auto& found : code_file::suggest_symbols(query)) {
    answer.push_back({std::move(found.symbol), std::move(found.file_path), std::move(found.reason)});
  }
  return answer;
}

}  // namespace quorvel::commands::code
