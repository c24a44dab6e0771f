// ParserV1: the symbol rules of parser version "0.1". They decide which syntax
// nodes are symbols (by file extension) and what segment each node adds to a
// symbol identifier. Identifiers are stored in users' guides, so these tables
// are a file format: a row may be added for a new extension, never changed.
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "parser/node_string.h"

namespace quorvel::parser::parser_v1 {

inline constexpr std::string_view VERSION = "0.1";

using parser::NodeString;

// The node kinds that are symbols in files with `extension`; empty when the
// extension has no row.
const std::vector<std::string_view>& symbol_kinds(std::string_view extension);

// The version-"0.1" rules looked up by grammar symbol for one grammar and one
// file extension, so the walk never compares kind names.
class ParserV1 {
 public:
  ParserV1(const TSLanguage* language, std::string_view extension);

  // True when files with this extension can have symbols at all.
  bool has_symbol_kinds() const { return has_symbol_kinds_; }

  // Both take the node's grammar symbol (`ts_node_symbol`), which the walk
  // reads once per node.
  bool should_include_symbol(TSSymbol symbol) const { return flags(symbol) & kSymbol; }
  NodeString get_node_string(TSNode node, TSSymbol symbol) const;

 private:
  enum Flag : std::uint8_t { kSymbol = 1, kWithText = 2, kWithName = 4 };

  std::uint8_t flags(TSSymbol symbol) const { return symbol < flags_.size() ? flags_[symbol] : 0; }

  std::vector<std::uint8_t> flags_;  // by grammar symbol
  TSFieldId name_field_;
  bool has_symbol_kinds_;
};

}  // namespace quorvel::parser::parser_v1
