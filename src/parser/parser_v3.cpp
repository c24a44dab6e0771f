// The statement-container table of parser version "0.3", one row per
// extension, so that a row for one language never changes the identifiers of
// another.

#include "parser/parser_v3.h"

#include <cstdint>

namespace quorvel::parser::parser_v3 {
namespace {

struct ContainerRow {
  std::vector<std::string_view> extensions;
  std::vector<std::string_view> kinds;
};

const std::vector<ContainerRow>& container_table() {
  static const std::vector<ContainerRow> table = {
      {{"js", "jsx"},
       {"program", "statement_block", "class_body", "switch_body", "switch_case", "switch_default", "object"}},
      {{"ts", "tsx"},
       {"program", "statement_block", "class_body", "switch_body", "switch_case", "switch_default", "object",
        "enum_body", "interface_body", "object_type"}},
      {{"rs"},
       {"source_file", "block", "declaration_list", "field_declaration_list", "enum_variant_list", "match_block"}},
      {{"css"}, {"stylesheet", "block"}},
  };
  return table;
}

template <typename Names>
bool contains(const Names& names, std::string_view name) {
  for (std::string_view candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

}  // namespace

ParserV3::ParserV3(const TSLanguage* language, std::string_view extension) : ParserV2(language, extension) {
  const std::uint32_t count = ts_language_symbol_count(language);
  containers_.assign(count, false);
  for (const ContainerRow& row : container_table()) {
    if (!contains(row.extensions, extension)) continue;
    for (std::uint32_t index = 0; index < count; ++index) {
      const auto symbol = static_cast<TSSymbol>(index);
      containers_[index] = ts_language_symbol_type(language, symbol) == TSSymbolTypeRegular &&
                           contains(row.kinds, ts_language_symbol_name(language, symbol));
    }
  }
}

}  // namespace quorvel::parser::parser_v3
