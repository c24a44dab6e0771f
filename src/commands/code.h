// Command handlers for the symbol queries and the languages they cover. Each takes the asked file from the
// shared FileCache, which rebuilds it whenever its bytes changed. Failures (no
// project, missing file, folder, not UTF-8, unknown version) are AppErrors;
// a query that finds nothing answers an empty optional. The router answers
// null for both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/guides_app.h"
#include "errors/errors.h"
#include "wire/message.h"

namespace quorvel::commands::code {

// The languages whose files have symbols, in the parser's table order, each
// with its name and file extensions.
message::Languages get_languages();

// The ranges of all symbols of `file_path` (relative to the project root or
// absolute), in walk order; an empty list for a file without symbols.
errors::Result<message::CodeRanges> symbols_for_file(const std::string& file_path, app::GuidesApp& app,
                                                     const std::string& version = "0.1");

// The symbol at (row, column), both counted from 0, the column in bytes, with
// its identifier under the rules of `version`.
errors::Result<std::optional<message::CodeSymbol>> find_symbol_in_position(const std::string& file_path,
                                                                           std::uint64_t row, std::uint64_t column,
                                                                           app::GuidesApp& app,
                                                                           const std::string& version = "0.1");

// The range of the first symbol whose identifier is `id` under the rules of
// `version`.
errors::Result<std::optional<message::CodeRange>> symbol_details_from_id(const std::string& file_path,
                                                                         const std::string& id,
                                                                         const std::string& version,
                                                                         app::GuidesApp& app);

// Up to five symbols the broken link (`file_path`, `id`, `version`, its
// symbol `name`) most likely points to now, best first, each with a "0.5"
// identifier; an empty list when the link resolves or nothing fits. Other files of the project tree whose
// text holds the name are searched too.
errors::Result<std::vector<message::SymbolSuggestion>> suggest_symbols(const std::string& file_path,
                                                                       const std::string& id,
                                                                       const std::string& version,
                                                                       const std::string& name, app::GuidesApp& app);

}  // namespace quorvel::commands::code
