// The compilation of a language's "0.5" rules: its "0.5" rows, compiled as
// "0.4" compiles its own, and whether they guard against broken syntax.

#include "parser/parser_v5.h"

namespace quorvel::parser::parser_v5 {

ParserV5::ParserV5(const TSLanguage* language, std::string_view extension)
    : ParserV5(language, rules_for(extension, &LanguageInfo::rules_v5)) {}

ParserV5::ParserV5(const TSLanguage* language, const LanguageRules* rules)
    : ParserV4(language, rules), guards_broken_syntax_(rules != nullptr && rules->guards_broken_syntax) {}

}  // namespace quorvel::parser::parser_v5
