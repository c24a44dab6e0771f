// Fuzzes the glob compiler and matcher: the input is a pattern, a NUL byte
// and a text to match.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "file_tree/glob.h"
#include "util/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\0');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view text = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  if (const auto glob = quorvel::file_tree::Glob::compile(pattern)) {
    glob->matches(text);
    // A pattern without special characters matches exactly itself (patterns
    // and paths reach the matcher as valid UTF-8).
    if (quorvel::util::is_valid_utf8(pattern) && pattern.find_first_of("*?[{\\") == std::string_view::npos &&
        !glob->matches(pattern)) {
      __builtin_trap();
    }
  } else if (glob.error().message.empty()) {
    __builtin_trap();  // a refused pattern says why
  }
  return 0;
}
