// The compilation of a language's "0.4" rules: its "0.4" rows, compiled as
// "0.3" compiles its own, and whether they ask for local rivals.

#include "parser/parser_v4.h"

namespace quorvel::parser::parser_v4 {
namespace {

const LanguageRules* rules_v4(std::string_view extension) {
  const LanguageInfo* info = language_for_extension(extension);
  return info ? info->rules_v4 : nullptr;
}

}  // namespace

ParserV4::ParserV4(const TSLanguage* language, std::string_view extension)
    : ParserV3(language, rules_v4(extension)),
      local_rivals_(rules_v4(extension) && rules_v4(extension)->local_rivals) {}

}  // namespace quorvel::parser::parser_v4
