// Test-side signing (the same formats the minisign tool writes) and a
// loopback HTTP server with truncation and slow-body options.

#include "update_server.h"

#include "updater/release.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace quorvel::testing {

// Makes signed release texts and serves them over HTTP from a thread of its own. A test generates
// a key, which also initializes libsodium, signs an archive under a trusted comment such as
// "quorvel 0.3.0" followed by the platform, and registers the results with answer(). The server
// takes one connection at a time, notes the requested path and sends the registered answer. Test
// and server thread share the answers and the list of paths, so both are touched only under
// mutex_.
std::string release_comment(std::string_view version) {
  return "quorvel " + std::string(version) + " " + updater::platform_key_current();
}

std::string base64_encode(std::string_view data) {
  // The length includes a terminating zero, which is cut off again below: 3 bytes need a buffer of
  // 5 for 4 characters.
  std::string out(sodium_base64_encoded_len(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

namespace {

// The view points into the array, so the array must outlive it.
template <std::size_t N>
std::string_view bytes_view(const std::array<std::uint8_t, N>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), N};
}

std::string key_id_hex(const std::array<std::uint8_t, 8>& id) {
  char hex[17];
  // Prints the last byte first: an id of 01 02 to 08 becomes "0807060504030201". Each call writes
  // two digits and a zero that the next call overwrites, which is why 17 characters suffice.
  for (std::size_t i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02X", id[7 - i]);
  return hex;
}

std::string detached_sign(std::string_view message, const std::array<std::uint8_t, 64>& secret_key) {
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), secret_key.data());
  return std::string(reinterpret_cast<const char*>(signature.data()), signature.size());
}

}  // namespace

SigningKey SigningKey::generate() {
  // A repeated call returns 1, so only a negative result is a failure and a test may generate
  // several keys.
  if (sodium_init() < 0) throw std::runtime_error("sodium_init failed");
  SigningKey key;
  crypto_sign_keypair(key.public_key.data(), key.secret_key.data());
  randombytes_buf(key.key_id.data(), key.key_id.size());
  return key;
}

std::string SigningKey::public_key_file() const {
  return "untrusted comment: minisign public key " + key_id_hex(key_id) + "\n" +
         base64_encode("Ed" + std::string(bytes_view(key_id)) + std::string(bytes_view(public_key))) + "\n";
}

// The whole two-line text is encoded once more, so the key inside it is base64 within base64.
std::string SigningKey::public_key_base64() const { return base64_encode(public_key_file()); }

std::string SigningKey::sign(std::string_view data, bool prehashed, std::string_view trusted_comment,
                             const std::array<std::uint8_t, 8>* key_id_override) const {
  std::string message(data);
  // Prehashed signatures cover the 64-byte hash instead of the data.
  if (prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    message.assign(reinterpret_cast<const char*>(hash.data()), hash.size());
  }
  const std::string signature = detached_sign(message, secret_key);
  // Only the id written into the text changes; the signing key stays the same, so a signature can
  // claim an id that isn't its own.
  const auto& id = key_id_override ? *key_id_override : key_id;
  // The second signature covers the first one followed by the comment, so neither can be exchanged
  // without breaking it.
  const std::string global = detached_sign(signature + std::string(trusted_comment), secret_key);
  return "untrusted comment: signature from minisign secret key\n" +
         base64_encode(std::string(prehashed ? "ED" : "Ed") + std::string(bytes_view(id)) + signature) + "\n" +
         "trusted comment: " + std::string(trusted_comment) + "\n" + base64_encode(global) + "\n";
}

HttpServer::HttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port is left at zero, so the system picks a free one and getsockname tells which.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because the thread uses the listener at once.
  thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
  stopping_ = true;
  // The thread polls the listener until it ends, so the socket may only be closed after the join.
  thread_.join();
  ::close(listener_);
}

void HttpServer::answer(const std::string& path, Answer answer) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(answer);
}

std::string HttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> HttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpServer::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // Waits 50 ms at most, so that the loop notices stopping_ even when nobody connects.
    if (::poll(&waiting, 1, 50) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    connection_handle(client);
    ::close(client);
  }
}

void HttpServer::connection_handle(int client) {
  // A stalled client would otherwise block the only thread, and with it the destructor.
  const timeval timeout{2, 0};
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // Takes the text between the first two spaces: "GET /latest.json HTTP/1.1" gives "/latest.json".
  const auto path_start = request.find(' ') + 1;
  const std::string path = request.substr(path_start, request.find(' ', path_start) - path_start);

  Answer found{404, "not found", 0, {}};
  {
    std::lock_guard lock(mutex_);
    // Unknown paths are recorded too, before they get their 404.
    requests_.push_back(path);
    if (const auto answer = answers_.find(path); answer != answers_.end()) found = answer->second;
  }
  // Zero means the real size. A larger value promises bytes that never come, and the client sees a
  // truncated body.
  const std::size_t length = found.announced_length ? found.announced_length : found.body.size();
  std::string head = "HTTP/1.1 " + std::to_string(found.status) + " X\r\nContent-Length: " + std::to_string(length) +
                     "\r\nConnection: close\r\n\r\n";
  const auto send_all = [client](std::string_view data) {
    while (!data.empty()) {
      // A client that cancels closes its end; without MSG_NOSIGNAL the next send would raise
      // SIGPIPE and end the test program.
      const ssize_t n = ::send(client, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  };
  if (!send_all(head)) return;
  std::string_view body = found.body;
  // Also stops between chunks on shutdown, so a slow body doesn't hold up the destructor until its
  // end.
  while (!body.empty() && !stopping_) {
    const auto chunk = body.substr(0, 16384);
    if (!send_all(chunk)) return;
    body.remove_prefix(chunk.size());
    std::this_thread::sleep_for(found.chunk_pause);
  }
}

}  // namespace quorvel::testing
