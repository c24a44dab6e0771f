// The compilation of a language's "0.4" rules: its "0.4" rows, compiled as
// "0.3" compiles its own, and whether they ask for local rivals.

#include "parser/parser_v4.h"

namespace quorvel::parser::parser_v4 {

ParserV4::ParserV4(const TSLanguage* language, std::string_view extension)
    : ParserV4(language, rules_for(extension, &LanguageInfo::rules_v4)) {}

ParserV4::ParserV4(const TSLanguage* language, const LanguageRules* rules)
    : ParserV3(language, rules), local_rivals_(rules != nullptr && rules->local_rivals) {}

}  // namespace quorvel::parser::parser_v4
