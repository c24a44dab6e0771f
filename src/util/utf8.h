// UTF-8 validation: file texts, paths and names cross the command boundary as
// JSON strings, so every byte sequence is checked before it is sent.
#pragma once

#include <string_view>

namespace quorvel::util {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text) noexcept;

}  // namespace quorvel::util
