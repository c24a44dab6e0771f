// get_languages, symbols_for_file, find_symbol_in_position,
// symbol_details_from_id and suggest_symbols.

#include "commands/code.h"

#include <memory>
#include <system_error>
#include <utility>

#include "code_file/code_file.h"
#include "code_file/file_cache.h"
#include "code_file/suggest.h"
#include "file_tree/file_tree.h"
#include "parser/languages.h"
#include "util/path.h"
#include "util/utf8.h"

namespace quorvel::commands::code {
namespace {

using errors::AppError;

// The full path of `file_path` in the current project; NoProject without
// one, EILSEQ when the joined path is not UTF-8. The parse that follows
// holds no lock.
errors::Result<std::string> full_path(app::GuidesApp& app, const std::string& file_path) {
  // The project is taken from one snapshot, so a project opened meanwhile cannot change the folder
  // between the check and the join.
  const auto open = app.snapshot().project;
  if (!open) return AppError::refused(AppError::Kind::NoProject, "no project is open");
  std::string full = util::join_path(open->path, file_path);
  // The joined path is checked, not only `file_path`, because the project folder's own name may
  // hold bytes that are not UTF-8.
  if (!util::is_valid_utf8(full)) return AppError::io_error(std::make_error_code(std::errc::illegal_byte_sequence));
  return full;
}

// The built file of `file_path` under the rules of `version`.
errors::Result<std::shared_ptr<const code_file::CodeFile>> built_file(app::GuidesApp& app, const std::string& file_path,
                                                                      const std::string& version) {
  const auto path = full_path(app, file_path);
  if (!path.ok()) return path.error();
  // The shared pointer keeps the built file alive for the caller, even if the cache replaces its
  // entry meanwhile.
  return code_file::FileCache::shared().get(path.value(), version);
}

}  // namespace

message::Languages get_languages() {
  message::Languages answer;
  for (const parser::LanguageInfo& info : parser::languages()) {
    // The reference is used only within this round, since the next emplace_back may move the
    // items.
    message::Language& language = answer.items.emplace_back();
    language.name = info.name;
    language.extensions.assign(info.extensions.begin(), info.extensions.end());
  }
  return answer;
}

errors::Result<message::CodeRanges> symbols_for_file(const std::string& file_path, app::GuidesApp& app,
                                                     const std::string& version) {
  const auto file = built_file(app, file_path, version);
  if (!file.ok()) return file.error();
  // `code` is valid only while `file` holds the shared pointer.
  const code_file::CodeFile& code = *file.value();
  message::CodeRanges ranges;
  ranges.items.reserve(code.symbol_count());
  // A range's place in the list is the symbol's index in the CodeFile, the same index that
  // symbol_details_from_id looks up.
  for (std::size_t index = 0; index < code.symbol_count(); ++index) ranges.items.push_back(code.symbol_range(index));
  return ranges;
}

errors::Result<std::optional<message::CodeSymbol>> find_symbol_in_position(const std::string& file_path,
                                                                           std::uint64_t row, std::uint64_t column,
                                                                           app::GuidesApp& app,
                                                                           const std::string& version) {
  const auto file = built_file(app, file_path, version);
  if (!file.ok()) return file.error();
  return file.value()->find_symbol_in_position(row, column);
}

errors::Result<std::optional<message::CodeRange>> symbol_details_from_id(const std::string& file_path,
                                                                         const std::string& id,
                                                                         const std::string& version,
                                                                         app::GuidesApp& app) {
  const auto file = built_file(app, file_path, version);
  if (!file.ok()) return file.error();
  const auto index = file.value()->find_symbol_by_id(id);
  // An identifier that no symbol has is a success with an empty optional, kept apart from the
  // errors returned above. Index 0, the first symbol, counts as found.
  if (!index) return std::optional<message::CodeRange>();
  return std::optional<message::CodeRange>(file.value()->symbol_range(*index));
}

errors::Result<std::vector<message::SymbolSuggestion>> suggest_symbols(const std::string& file_path,
                                                                       const std::string& id,
                                                                       const std::string& version,
                                                                       const std::string& name, app::GuidesApp& app) {
  // The checks of full_path are repeated here because the Project itself is needed below, for its
  // configuration and its tree.
  const auto open = app.snapshot().project;
  if (!open) return AppError::refused(AppError::Kind::NoProject, "no project is open");
  const quorvel::project::Project& project = *open;
  const std::string path = util::join_path(project.path, file_path);
  if (!util::is_valid_utf8(path)) return AppError::io_error(std::make_error_code(std::errc::illegal_byte_sequence));
  // The members are filled by position and five of them are strings, so a swapped pair would still
  // compile: first the full path to read, then the path the answer shows.
  code_file::SuggestionQuery query{path, file_path, id, version, name, {}};
  // Without a readable configuration only the link's own file is searched.
  if (auto config = project.get_config_file(); config.ok()) {
    // The configuration's exclude list shapes this listing as it does the page's file tree.
    auto files = file_tree::FileTree{config.value().exclude}.list_files(project.path);
    // A failed listing is no error either: `other_files` stays empty and the link's own file is
    // still searched.
    if (files.ok()) query.other_files = std::move(files.value());
  }
  std::vector<message::SymbolSuggestion> answer;
  // The default limits apply: 5 suggestions, 5000 files read, 50 parsed. The loop keeps the
  // returned vector alive, so its strings can be moved out.
  for (auto& found : code_file::suggest_symbols(query)) {
    // The score is dropped here, which leaves the order of the list as the only sign of rank.
    answer.push_back({std::move(found.symbol), std::move(found.file_path), std::move(found.reason)});
  }
  return answer;
}

}  // namespace quorvel::commands::code
