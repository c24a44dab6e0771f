// ParserV4: the symbol rules of parser version "0.4". Node strings,
// statements, fingerprints, endings and resolution are those of "0.3"; what
// "0.4" adds, in the languages whose rows ask for it, is a wider set of
// rivals: in one statement of the root, symbols whose chains agree from their
// statement down, and symbols whose last three node strings agree. An edit
// that breaks the syntax (a block's header deleted, half a declaration
// pasted) can move such a symbol into another's chain; as rivals, both carry
// a fingerprint, so the one that moved in is not taken for the other (see
// docs/identifiers.md).
#pragma once

#include <tree_sitter/api.h>

#include <string_view>

#include "parser/parser_v3.h"

namespace quorvel::parser::parser_v4 {

inline constexpr std::string_view VERSION = "0.4";

class ParserV4 : public parser_v3::ParserV3 {
 public:
  ParserV4(const TSLanguage* language, std::string_view extension);

  bool local_rivals() const { return local_rivals_; }

 protected:
  // Compiles `rules` (nullptr: the language has no symbols) for `language`.
  ParserV4(const TSLanguage* language, const LanguageRules* rules);

 private:
  bool local_rivals_ = false;
};

}  // namespace quorvel::parser::parser_v4
