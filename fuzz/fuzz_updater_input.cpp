// Feeds arbitrary bytes to every parser of the updater's network input: the
// release description, versions, signatures (text and base64) and keys, and
// verifies any signature that parses.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "updater/minisign.h"
#include "updater/release.h"
#include "updater/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel::updater;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (const auto release = release_parse(input); release.ok()) {
    if (const auto version = version_parse(release->version); version.ok()) version_compare(*version, *version);
  }
  const auto middle = input.size() / 2;
  const auto left = version_parse(input.substr(0, middle));
  const auto right = version_parse(input.substr(middle));
  if (left.ok() && right.ok()) version_compare(*left, *right);

  MinisignPublicKey key;
  if (const auto parsed = public_key_parse(input); parsed.ok()) key = *parsed;
  if (const auto parsed = public_key_parse_base64(input); parsed.ok()) key = *parsed;
  if (const auto signature = signature_parse_text_or_base64(input); signature.ok()) {
    signature_verify(key, *signature, input);
  }
  return 0;
}
