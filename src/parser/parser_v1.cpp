// The tables of parser version "0.1" and their compilation into per-grammar
// lookups.

#include "parser/parser_v1.h"

#include "parser/languages.h"

namespace quorvel::parser::parser_v1 {
namespace {

struct SymbolKindRow {
  std::vector<std::string_view> extensions;
  std::vector<std::string_view> kinds;
};

// Symbol-kind table. The CSS row names what a stylesheet defines or targets:
// class and id selectors, tag selectors, property names (custom properties
// included) and keyframes names. Values, units, function names, media
// features and strings are left out: they are not names a guide points at.
const std::vector<SymbolKindRow>& symbol_kind_table() {
  static const std::vector<SymbolKindRow> table = {
      {{"js", "jsx", "ts", "tsx"},
       {"identifier", "type_identifier", "shorthand_property_identifier_pattern", "property_identifier",
        "string_fragment"}},
      {{"rs"}, {"identifier", "type_identifier", "field_identifier"}},
      {{"css"}, {"class_name", "id_name", "tag_name", "property_name", "keyframes_name"}},
  };
  return table;
}

enum class NodeStringRule { KindAndText, KindAndName };

struct NodeStringRow {
  std::vector<std::string_view> kinds;
  NodeStringRule rule;
};

// Node-string table; every kind not listed contributes its kind alone. The
// CSS kinds occur in no other grammar (a test checks this), so they change no
// identifier of another language.
const std::vector<NodeStringRow>& node_string_table() {
  static const std::vector<NodeStringRow> table = {
      {{"identifier", "type_identifier", "string_fragment", "shorthand_property_identifier_pattern",
        "property_identifier", "class_name", "id_name", "tag_name", "property_name", "keyframes_name"},
       NodeStringRule::KindAndText},
      {{"function_item", "function_declaration"}, NodeStringRule::KindAndName},
  };
  return table;
}

}  // namespace

const std::vector<std::string_view>& symbol_kinds(std::string_view extension) {
  static const std::vector<std::string_view> none;
  for (const SymbolKindRow& row : symbol_kind_table()) {
    if (has_name(row.extensions, extension)) return row.kinds;
  }
  return none;
}

ParserV1::ParserV1(const TSLanguage* language, std::string_view extension)
    : name_field_(ts_language_field_id_for_name(language, "name", 4)) {
  const auto& kinds = symbol_kinds(extension);
  has_symbol_kinds_ = !kinds.empty();
  const std::uint32_t count = ts_language_symbol_count(language);
  flags_.assign(count, 0);
  for (std::uint32_t symbol = 0; symbol < count; ++symbol) {
    const std::string_view name = ts_language_symbol_name(language, static_cast<TSSymbol>(symbol));
    std::uint8_t flags = has_name(kinds, name) ? kSymbol : 0;
    for (const NodeStringRow& row : node_string_table()) {
      if (!has_name(row.kinds, name)) continue;
      flags |= row.rule == NodeStringRule::KindAndText ? kWithText : kWithName;
      break;
    }
    flags_[symbol] = flags;
  }
}

NodeString ParserV1::get_node_string(TSNode node, TSSymbol symbol) const {
  NodeString segment{symbol, false, 0, 0, false};
  const std::uint8_t node_flags = flags(symbol);
  TSNode source = node;
  if (node_flags & kWithName) {
    source = ts_node_child_by_field_id(node, name_field_);
    if (ts_node_is_null(source)) return segment;
  } else if (!(node_flags & kWithText)) {
    return segment;
  }
  segment.has_text = true;
  segment.text_start = ts_node_start_byte(source);
  segment.text_end = ts_node_end_byte(source);
  return segment;
}

}  // namespace quorvel::parser::parser_v1
