// ParserV3: the symbol rules of parser version "0.3". Node strings are those
// of "0.2"; what "0.3" adds is how symbols that share a chain of node strings
// are told apart: by a fingerprint of the text around them (see
// docs/identifiers.md), never by their position among each other alone. Each
// language's statement containers (parser/languages.cpp) are a file format
// like every rule table.
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "parser/parser_v2.h"

namespace quorvel::parser::parser_v3 {

inline constexpr std::string_view VERSION = "0.3";

// The "0.2" node strings of a language's "0.3" rows plus its whose children are
// statements (blocks, bodies, member lists). A symbol's statement is its
// nearest ancestor (or itself) whose parent is a container or the root; a
// fingerprint below the statement leaves nested containers out.
class ParserV3 : public parser_v2::ParserV2 {
 public:
  ParserV3(const TSLanguage* language, std::string_view extension);

  bool is_container(TSSymbol symbol) const { return symbol < containers_.size() && containers_[symbol] != 0; }

 protected:
  // Compiles `rules` (nullptr: the language has no symbols) for `language`.
  ParserV3(const TSLanguage* language, const LanguageRules* rules);

 private:
  std::vector<std::uint8_t> containers_;  // by grammar symbol: 1 for a container
};

}  // namespace quorvel::parser::parser_v3
