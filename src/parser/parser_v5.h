// ParserV5: the symbol rules of parser version "0.5". Node strings,
// statements, rivals and endings are those of "0.4"; what "0.5" adds, in the
// languages whose rows ask for it, is a guard against broken syntax. An edit
// that breaks the syntax (an opening line pasted, a closing line left
// without its opening) lets the parser's recovery move a symbol into the
// chain of one that had no rival, where nothing in the identifier can tell
// them apart. So a symbol that stands in broken syntax is never opened by a
// link made where the syntax was sound, and a link made in broken syntax is
// marked and carries an ending (see docs/identifiers.md).
#pragma once

#include <tree_sitter/api.h>

#include <string_view>

#include "parser/parser_v4.h"

namespace quorvel::parser::parser_v5 {

inline constexpr std::string_view VERSION = "0.5";

// The mark that ends an identifier made where the syntax was broken.
inline constexpr std::string_view kBrokenSyntaxMark = ":!";

// Cuts the mark off `id`; answers whether `id` ended with it.
inline bool cut_broken_syntax_mark(std::string_view& id) {
  if (!id.ends_with(kBrokenSyntaxMark)) return false;
  id.remove_suffix(kBrokenSyntaxMark.size());
  return true;
}

class ParserV5 : public parser_v4::ParserV4 {
 public:
  ParserV5(const TSLanguage* language, std::string_view extension);

  bool guards_broken_syntax() const { return guards_broken_syntax_; }

 private:
  ParserV5(const TSLanguage* language, const LanguageRules* rules);

  bool guards_broken_syntax_ = false;
};

}  // namespace quorvel::parser::parser_v5
