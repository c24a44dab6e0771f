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

  if (const auto release = release_parse(input)) {
    SemanticVersion version;
    if (version_parse(release->version, version)) version_compare(version, version);
  }
  SemanticVersion left;
  SemanticVersion right;
  const auto middle = input.size() / 2;
  if (version_parse(input.substr(0, middle), left) && version_parse(input.substr(middle), right)) {
    version_compare(left, right);
  }

  MinisignPublicKey key;
  (void)public_key_parse(input, key);
  (void)public_key_parse_base64(input, key);
  MinisignSignature signature;
  if (signature_parse_text_or_base64(input, signature)) signature_verify(key, signature, input);
  return 0;
}
