// minisign public keys and detached signatures, parsed and verified with
// libsodium's Ed25519 and BLAKE2b. Both signature algorithms are supported:
// "Ed" signs the file itself, "ED" signs its BLAKE2b-512 hash.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/errors.h"

namespace quorvel::updater {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the signed message is the BLAKE2b-512 hash of the file
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;                      // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};  // over signature + trusted comment
};

enum class SignatureCheck {
  Valid,
  WrongKeyId,         // signed by another key than the one given
  BadSignature,       // the file does not match the signature
  BadTrustedComment,  // the trusted comment or its signature was altered
};

// Each parser below fails with InvalidInput on anything but its format.

// Standard base64 with "=" padding, no line breaks.
errors::Result<std::string> base64_decode(std::string_view text);

// Parses a public-key file: an "untrusted comment:" line, then the base64 line
// of "Ed", the key id and the 32-byte key. Line ends may be "\n" or "\r\n".
errors::Result<MinisignPublicKey> public_key_parse(std::string_view file);

// Parses the base64 form of a public-key file (the embedded key).
errors::Result<MinisignPublicKey> public_key_parse_base64(std::string_view text);

// Parses a signature file: "untrusted comment:" line, base64 signature line,
// "trusted comment: " line, base64 global signature line.
errors::Result<MinisignSignature> signature_parse(std::string_view file);

// Parses a signature given either as the signature file's text or as the
// base64 form of that text (as release descriptions carry it).
errors::Result<MinisignSignature> signature_parse_text_or_base64(std::string_view text);

// Checks `data` against `signature` and `key` as `minisign -V` does: the key
// id must match, the signature must verify over the file (or its hash), and
// the global signature must verify over the signature and trusted comment.
SignatureCheck signature_verify(const MinisignPublicKey& key, const MinisignSignature& signature,
                                std::string_view data);

}  // namespace quorvel::updater
