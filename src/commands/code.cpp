// symbols_for_file, find_symbol_in_position and symbol_details_from_id.

#include "commands/code.h"

#include <utility>

#include "code_file/code_file.h"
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

}  // namespace

std::optional<message::CodeRanges> symbols_for_file(const std::string& file_path, app::GuidesApp& app,
                                                    const std::string& version) {
  const auto path = full_path(app, file_path);
  if (!path) return std::nullopt;
  auto ranges = code_file::CodeFile::symbol_ranges(*path, version);
  if (!ranges) return std::nullopt;
  return message::CodeRanges{std::move(*ranges)};
}

std::optional<message::CodeSymbol> find_symbol_in_position(const std::string& file_path, std::uint64_t row,
                                                           std::uint64_t column, app::GuidesApp& app,
                                                           const std::string& version) {
  const auto path = full_path(app, file_path);
  if (!path) return std::nullopt;
  const auto file = code_file::CodeFile::with_parser_version(*path, version);
  if (!file) return std::nullopt;
  return file->find_symbol_in_position(row, column);
}

std::optional<message::CodeRange> symbol_details_from_id(const std::string& file_path, const std::string& id,
                                                         const std::string& version, app::GuidesApp& app) {
  const auto path = full_path(app, file_path);
  if (!path) return std::nullopt;
  const auto file = code_file::CodeFile::with_parser_version(*path, version);
  if (!file) return std::nullopt;
  const auto index = file->find_symbol_by_id(id);
  if (!index) return std::nullopt;
  return file->symbol_range(*index);
}

}  // namespace quorvel::commands::code
