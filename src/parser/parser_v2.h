// ParserV2: the symbol rules of parser version "0.2". The same nodes are
// symbols as under "0.1"; what changes is each node's segment of an
// identifier: named constructs (declarations, members, object keys, impl
// blocks, fields, calls, test blocks) carry their name, so that symbols of
// the same shape in different places get different identifiers. These
// tables are a file format: a rule may be added in a later version, never
// changed within this one.
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "parser/languages.h"
#include "parser/node_string.h"
#include "parser/tree_walk.h"

namespace quorvel::parser::parser_v2 {

inline constexpr std::string_view VERSION = "0.2";

// The version-"0.2" rules looked up by grammar symbol for one grammar and one
// file extension.
class ParserV2 {
 public:
  ParserV2(const TSLanguage* language, std::string_view extension);

  bool has_symbol_kinds() const { return has_symbol_kinds_; }
  bool should_include_symbol(TSSymbol symbol) const { return symbol < rules_.size() && rules_[symbol].symbol; }
  // `at` is the walk, standing on `node`: the rules that look at the parent
  // or the following siblings start from it, so no lookup rescans a
  // parent's children and the walk stays linear in the tree.
  NodeString get_node_string(const TreeWalk& at, TSNode node, TSSymbol symbol) const;

  // How far an attribute looks for its item among the following siblings.
  static constexpr int kItemLookahead = 32;

  using Rule = NodeRule;

 protected:
  // Compiles `rules` (nullptr: the language has no symbols) for `language`.
  ParserV2(const TSLanguage* language, const LanguageRules* rules);

 private:
  struct Compiled {
    Rule rule = Rule::Kind;
    Descent descent = Descent::None;
    bool symbol = false;
    TSFieldId rule_fields[2] = {0, 0};
    TSFieldId descent_fields[2] = {0, 0};
  };

  const Compiled& rules(TSSymbol symbol) const { return symbol < rules_.size() ? rules_[symbol] : none_; }
  // The single token that names `node`: itself when it is a leaf, else a
  // child reached by the kind's descent; false when there is none.
  bool name_token(TSNode node, int depth, std::uint32_t& start, std::uint32_t& end) const;
  bool name_in_fields(TSNode node, const TSFieldId (&fields)[2], std::uint32_t& start, std::uint32_t& end) const;
  bool takes_callback(TSNode arguments) const;

  std::vector<Compiled> rules_;  // by grammar symbol
  Compiled none_;
  TSSymbol string_fragment_ = 0;
  TSSymbol impl_item_ = 0;
  TSSymbol block_ = 0;
  TSFieldId trait_field_ = 0;
  std::vector<bool> callback_, skipped_before_item_;  // by grammar symbol
  bool has_symbol_kinds_;
};

}  // namespace quorvel::parser::parser_v2
