// Helpers for the updater tests: minisign keys and signatures made with
// libsodium, and a small HTTP/1.1 server on 127.0.0.1 run by a thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quorvel::testing {

// The trusted comment that signs an archive of `version` for this platform:
// "quorvel VERSION PLATFORM".
std::string release_comment(std::string_view version);

// An Ed25519 key pair with a random minisign key id.
struct SigningKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
  std::array<std::uint8_t, 64> secret_key{};

  static SigningKey generate();
  // The two-line public-key file and its base64 form.
  std::string public_key_file() const;
  std::string public_key_base64() const;
  // A four-line minisign signature file for `data`: "ED" (BLAKE2b-512 hash)
  // when `prehashed`, else "Ed". `key_id` defaults to this key's id.
  // The trusted comment defaults to the one a release of 0.3.0 for this platform carries.
  std::string sign(std::string_view data, bool prehashed, std::string_view trusted_comment = release_comment("0.3.0"),
                   const std::array<std::uint8_t, 8>* key_id_override = nullptr) const;
};

std::string base64_encode(std::string_view data);

// Serves fixed answers by path, one connection at a time, until destroyed.
class HttpServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    // Content-Length to announce; bigger than the body makes a truncated
    // download. 0 announces the body's real length.
    std::size_t announced_length = 0;
    // Pause between 16 KiB chunks of the body.
    std::chrono::milliseconds chunk_pause{0};
  };

  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  void answer(const std::string& path, Answer answer);
  // "http://127.0.0.1:<port>" + path
  std::string url(std::string_view path) const;
  // The paths requested so far, in order.
  std::vector<std::string> requests() const;

 private:
  void serve();
  void connection_handle(int client);

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace quorvel::testing
