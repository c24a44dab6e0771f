// UTF-8 validation: file texts, paths and names cross the command boundary as
// JSON strings, so every byte sequence is checked before it is sent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::util {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text) noexcept;

// At most `max_bytes` of `text` for quoting it in a message: a longer text is
// cut at a character boundary and ends in "…".
std::string shorten_for_message(std::string_view text, std::size_t max_bytes = 200);

}  // namespace quorvel::util
