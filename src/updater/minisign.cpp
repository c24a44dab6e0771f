// minisign key and signature formats over libsodium: base64 lines of an
// algorithm tag, an 8-byte key id and the Ed25519 key or signature.

#include "updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace quorvel::updater {
namespace {

// Turns minisign text into fixed-size key and signature structures and checks data against them.
// The parsers cut the text into lines, require an exact line count and the comment prefixes,
// decode the base64 lines to a fixed length and copy the fields out by offset; the base64 variants
// undo one outer layer first and then use the same parsers. signature_verify takes the parsed
// structures and needs two Ed25519 checks to pass, one over the data or its hash and one over
// signature plus trusted comment. Decoding and verifying both pass through sodium_ready, so
// callers need no setup of their own.
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kAlgorithmFile = "Ed";
constexpr std::string_view kAlgorithmHashed = "ED";

// libsodium must be initialised once before use; if that fails nothing
// decodes or verifies.
bool sodium_ready() {
  static std::once_flag once;
  static bool ready = false;
  // sodium_init returns 1 when the library was already initialised, so only a negative result
  // counts as failure. call_once makes concurrent first callers wait until `ready` is set.
  std::call_once(once, [] { ready = sodium_init() >= 0; });
  return ready;
}

// Splits `file` into lines at "\n", dropping a "\r" before it; a final line
// break and trailing empty lines are ignored.
std::vector<std::string_view> lines_split(std::string_view file) {
  // The views point into `file`, so its buffer must outlive them; the parsers copy out whatever
  // they return.
  std::vector<std::string_view> lines;
  while (!file.empty()) {
    const auto end = file.find('\n');
    auto line = file.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    file = end == std::string_view::npos ? std::string_view() : file.substr(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

template <std::size_t N>
void bytes_copy(std::array<std::uint8_t, N>& target, std::string_view source) {
  // Reads N bytes without checking `source`, so callers must pass at least that many;
  // base64_decode_exact guarantees it by fixing the decoded length first.
  std::memcpy(target.data(), source.data(), N);
}

}  // namespace

errors::Result<std::string> base64_decode(std::string_view text) {
  if (!sodium_ready()) return errors::AppError::refused(errors::AppError::Kind::Unavailable, "libsodium did not start");
  // Every 4 characters give at most 3 bytes, with 3 spare: 56 characters reserve 45 bytes, of
  // which a public key fills 42.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // With an end pointer given, libsodium stops at the first character it cannot use and may still
  // report success, so `end` must also have reached the end of the text. Otherwise trailing
  // characters would be dropped silently.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return errors::AppError::invalid_input("not base64");
  }
  out.resize(length);
  return out;
}

namespace {

// Decodes a base64 line that must hold exactly `size` bytes.
errors::Result<std::string> base64_decode_exact(std::string_view text, std::size_t size) {
  auto bytes = base64_decode(text);
  if (bytes.ok() && bytes.value().size() != size)
    return errors::AppError::invalid_input("a base64 line of the wrong length");
  return bytes;
}

}  // namespace

errors::Result<MinisignPublicKey> public_key_parse(std::string_view file) {
  const auto lines = lines_split(file);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix))
    return errors::AppError::invalid_input("not a minisign public-key file");
  // 42 bytes are the 2-byte tag, the 8-byte key id and the 32-byte key, hence the offsets 0, 2 and
  // 10 below.
  const auto raw = base64_decode_exact(lines[1], 42);
  if (!raw.ok()) return raw.error();
  const std::string_view bytes = raw.value();
  if (!bytes.starts_with(kAlgorithmFile)) return errors::AppError::invalid_input("a public key of another algorithm");
  MinisignPublicKey key;
  bytes_copy(key.key_id, bytes.substr(2, 8));
  bytes_copy(key.key, bytes.substr(10, 32));
  return key;
}

errors::Result<MinisignPublicKey> public_key_parse_base64(std::string_view text) {
  const auto file = base64_decode(text);
  if (!file.ok()) return file.error();
  return public_key_parse(file.value());
}

errors::Result<MinisignSignature> signature_parse(std::string_view file) {
  const auto lines = lines_split(file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return errors::AppError::invalid_input("not a minisign signature file");
  }
  // 74 bytes are 2 of tag, 8 of key id and 64 of signature; the global signature on the last line
  // has neither tag nor id.
  const auto raw = base64_decode_exact(lines[1], 74);
  if (!raw.ok()) return raw.error();
  const auto global = base64_decode_exact(lines[3], 64);
  if (!global.ok()) return global.error();
  const std::string_view bytes = raw.value();
  const std::string_view algorithm = bytes.substr(0, 2);
  if (algorithm != kAlgorithmFile && algorithm != kAlgorithmHashed)
    return errors::AppError::invalid_input("a signature of another algorithm");
  MinisignSignature signature;
  signature.prehashed = algorithm == kAlgorithmHashed;
  bytes_copy(signature.key_id, bytes.substr(2, 8));
  bytes_copy(signature.signature, bytes.substr(10, 64));
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  bytes_copy(signature.global_signature, global.value());
  return signature;
}

errors::Result<MinisignSignature> signature_parse_text_or_base64(std::string_view text) {
  // The two forms cannot be confused: the prefix holds a space and a colon, which are not base64
  // characters.
  if (text.starts_with(kUntrustedPrefix)) return signature_parse(text);
  const auto file = base64_decode(text);
  if (!file.ok()) return file.error();
  return signature_parse(file.value());
}

SignatureCheck signature_verify(const MinisignPublicKey& key, const MinisignSignature& signature,
                                std::string_view data) {
  if (!sodium_ready()) return SignatureCheck::BadSignature;
  if (signature.key_id != key.key_id) return SignatureCheck::WrongKeyId;

  const auto* message = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t message_size = data.size();
  // Declared outside the branch because `message` points into it until the verification below is
  // done.
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  if (signature.prehashed) {
    crypto_generichash(hash.data(), hash.size(), message, message_size, nullptr, 0);
    message = hash.data();
    message_size = hash.size();
  }
  if (crypto_sign_verify_detached(signature.signature.data(), message, message_size, key.key.data()) != 0) {
    return SignatureCheck::BadSignature;
  }

  // The global signature covers the 64 raw signature bytes followed by the comment text without
  // its prefix. The raw bytes may include zeros, so the lengths are passed explicitly.
  std::string global_message(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
  global_message += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global_message.data()), global_message.size(),
                                  key.key.data()) != 0) {
    return SignatureCheck::BadTrustedComment;
  }
  return SignatureCheck::Valid;
}

}  // namespace quorvel::updater
