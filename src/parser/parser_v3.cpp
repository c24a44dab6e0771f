// The compilation of a language's "0.3" rules: the "0.2" node strings of its
// "0.3" rows, and its statement containers.

#include "parser/parser_v3.h"

#include <cstdint>

namespace quorvel::parser::parser_v3 {

ParserV3::ParserV3(const TSLanguage* language, std::string_view extension)
    : ParserV3(language, rules_for(extension, &LanguageInfo::rules_v3)) {}

ParserV3::ParserV3(const TSLanguage* language, const LanguageRules* rules) : ParserV2(language, rules) {
  const std::uint32_t count = ts_language_symbol_count(language);
  containers_.assign(count, 0);
  if (rules == nullptr) return;
  for (std::uint32_t index = 0; index < count; ++index) {
    const auto symbol = static_cast<TSSymbol>(index);
    const bool container = ts_language_symbol_type(language, symbol) == TSSymbolTypeRegular &&
                           has_name(rules->containers, ts_language_symbol_name(language, symbol));
    containers_[index] = container ? 1 : 0;
  }
}

}  // namespace quorvel::parser::parser_v3
