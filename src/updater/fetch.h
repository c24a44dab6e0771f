// HTTPS downloads into memory with libcurl: certificate checks stay on,
// redirects stay on HTTPS, progress is reported and a transfer can be stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quorvel::updater {

struct FetchOptions {
  // Also allow plain "http://" when the host is 127.0.0.1, ::1 or localhost.
  // Only tests set this; the shipped settings never do.
  bool allow_loopback_http = false;
  // A body larger than this fails the transfer.
  std::uint64_t max_bytes = 1 << 20;
  // Called as bytes arrive with the count so far and the announced total (0
  // when unknown); returning false stops the transfer.
  std::function<bool(std::uint64_t received, std::uint64_t total)> progress;
};

enum class FetchStatus {
  Ok,
  RefusedUrl,  // not https (nor allowed loopback http), or not a URL at all
  Network,     // connection, TLS or transfer error, or a body shorter than announced
  HttpError,   // an answer other than 200
  TooLarge,
  Stopped,  // the progress callback asked to stop
};

struct FetchResult {
  FetchStatus status = FetchStatus::Network;
  std::string body;  // complete only when status is Ok
};

// Fetches `url` with GET and keeps the whole body. Blocks the calling thread;
// safe to call from any thread.
FetchResult url_fetch(const std::string& url, const FetchOptions& options);

}  // namespace quorvel::updater
