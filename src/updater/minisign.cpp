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

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kAlgorithmFile = "Ed";
constexpr std::string_view kAlgorithmHashed = "ED";

// libsodium must be initialised once before use; if that fails nothing
// decodes or verifies.
bool sodium_ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = sodium_init() >= 0; });
  return ready;
}

// Splits `file` into lines at "\n", dropping a "\r" before it; a final line
// break and trailing empty lines are ignored.
std::vector<std::string_view> lines_split(std::string_view file) {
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

// Decodes a base64 line that must hold exactly `size` bytes.
bool base64_decode_exact(std::string_view text, std::size_t size, std::string& out) {
  return base64_decode(text, out) && out.size() == size;
}

template <std::size_t N>
void bytes_copy(std::array<std::uint8_t, N>& target, std::string_view source) {
  std::memcpy(target.data(), source.data(), N);
}

}  // namespace

bool base64_decode(std::string_view text, std::string& out) {
  if (!sodium_ready()) return false;
  out.assign(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    out.clear();
    return false;
  }
  out.resize(length);
  return true;
}

bool public_key_parse(std::string_view file, MinisignPublicKey& out) {
  const auto lines = lines_split(file);
  std::string raw;
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix) || !base64_decode_exact(lines[1], 42, raw) ||
      !std::string_view(raw).starts_with(kAlgorithmFile)) {
    return false;
  }
  bytes_copy(out.key_id, std::string_view(raw).substr(2, 8));
  bytes_copy(out.key, std::string_view(raw).substr(10, 32));
  return true;
}

bool public_key_parse_base64(std::string_view text, MinisignPublicKey& out) {
  std::string file;
  return base64_decode(text, file) && public_key_parse(file, out);
}

bool signature_parse(std::string_view file, MinisignSignature& out) {
  const auto lines = lines_split(file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return false;
  }
  std::string raw;
  std::string global;
  if (!base64_decode_exact(lines[1], 74, raw) || !base64_decode_exact(lines[3], 64, global)) return false;
  const std::string_view algorithm = std::string_view(raw).substr(0, 2);
  if (algorithm != kAlgorithmFile && algorithm != kAlgorithmHashed) return false;
  out.prehashed = algorithm == kAlgorithmHashed;
  bytes_copy(out.key_id, std::string_view(raw).substr(2, 8));
  bytes_copy(out.signature, std::string_view(raw).substr(10, 64));
  out.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  bytes_copy(out.global_signature, global);
  return true;
}

bool signature_parse_text_or_base64(std::string_view text, MinisignSignature& out) {
  if (text.starts_with(kUntrustedPrefix)) return signature_parse(text, out);
  std::string file;
  return base64_decode(text, file) && signature_parse(file, out);
}

SignatureCheck signature_verify(const MinisignPublicKey& key, const MinisignSignature& signature,
                                std::string_view data) {
  if (!sodium_ready()) return SignatureCheck::BadSignature;
  if (signature.key_id != key.key_id) return SignatureCheck::WrongKeyId;

  const auto* message = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t message_size = data.size();
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  if (signature.prehashed) {
    crypto_generichash(hash.data(), hash.size(), message, message_size, nullptr, 0);
    message = hash.data();
    message_size = hash.size();
  }
  if (crypto_sign_verify_detached(signature.signature.data(), message, message_size, key.key.data()) != 0) {
    return SignatureCheck::BadSignature;
  }

  std::string global_message(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
  global_message += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global_message.data()),
                                  global_message.size(), key.key.data()) != 0) {
    return SignatureCheck::BadTrustedComment;
  }
  return SignatureCheck::Valid;
}

}  // namespace quorvel::updater
