// The identifier versions the application knows, and what tells them apart
// for the callers that handle identifiers of any version.
#pragma once

#include <string_view>

#include "parser/parser_v1.h"
#include "parser/parser_v2.h"
#include "parser/parser_v3.h"
#include "parser/parser_v4.h"
#include "parser/parser_v5.h"

namespace quorvel::parser {

// The rules new links, relinks and upgrades are written with.
inline constexpr std::string_view kNewestVersion = parser_v5::VERSION;

inline bool is_known_version(std::string_view version) {
  return version == parser_v1::VERSION || version == parser_v2::VERSION || version == parser_v3::VERSION ||
         version == parser_v4::VERSION || version == parser_v5::VERSION;
}

// Whether the version's identifiers end with a fingerprint (`:@…`) rather
// than an ordinal (`:#N`).
inline bool has_fingerprints(std::string_view version) {
  return version == parser_v3::VERSION || version == parser_v4::VERSION || version == parser_v5::VERSION;
}

}  // namespace quorvel::parser
