// libcurl transfer into a string with a size cap, a progress hook and a
// scheme check done before any connection is made.

#include "updater/fetch.h"

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>
#include <string_view>

namespace quorvel::updater {
namespace {

// The host is compared as a whole string, so IPv6 loopback is listed with and without brackets,
// and other 127.x.x.x addresses do not match.
constexpr std::array<std::string_view, 4> kLoopbackHosts = {"127.0.0.1", "[::1]", "::1", "localhost"};

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Owns a string allocated by curl_url_get, which must be released with curl_free; the destructor
// covers the early returns of url_allowed.
struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
};

bool curl_ready() {
  static std::once_flag once;
  static CURLcode status = CURLE_FAILED_INIT;
  // Runs once even when several threads arrive together. The status is kept, so a failed start is
  // reported to later callers and not tried again.
  std::call_once(once, [] { status = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return status == CURLE_OK;
}

// True for https, and for http on a loopback host when `allow_loopback_http`.
bool url_allowed(const std::string& url, bool allow_loopback_http) {
  std::unique_ptr<CURLU, CurlDeleter> parsed(curl_url());
  // Uses libcurl's own parser, so the scheme and host are not judged by a second, differing
  // reading of the address. An address that does not parse is refused.
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  CurlText scheme;
  CurlText host;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
      curl_url_get(parsed.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK) {
    return false;
  }
  const std::string_view scheme_name = scheme.text;
  if (scheme_name == "https") return true;
  if (scheme_name != "http" || !allow_loopback_http) return false;
  for (const auto loopback : kLoopbackHosts) {
    if (loopback == host.text) return true;
  }
  return false;
}

// Shared state of one url_fetch call, reached by both callbacks through their user pointer. It
// refers to the caller's options without copying them.
struct Transfer {
  const FetchOptions& options;
  std::string body;
  bool too_large = false;
};

std::size_t body_append(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // Tested before appending, so the body never exceeds the cap. With max_bytes 1000 and 900 held,
  // a block of 100 is accepted and one of 101 is not.
  if (transfer.body.size() + bytes > transfer.options.max_bytes) {
    transfer.too_large = true;
    // A count other than the one delivered makes libcurl fail the transfer with a write error;
    // too_large lets url_fetch tell this from a network failure.
    return 0;
  }
  transfer.body.append(data, bytes);
  return bytes;
}

// libcurl passes the total first, the hook takes the received count first. A hook returning false
// becomes 1 here, which aborts the transfer and ends as Stopped. The total is 0 while the size is
// unknown.
int progress_report(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  const auto& transfer = *static_cast<Transfer*>(user);
  if (!transfer.options.progress) return 0;
  const auto to_count = [](curl_off_t value) { return value > 0 ? static_cast<std::uint64_t>(value) : 0; };
  return transfer.options.progress(to_count(received), to_count(total)) ? 0 : 1;
}

}  // namespace

FetchResult url_fetch(const std::string& url, const FetchOptions& options) {
  FetchResult result;
  if (!url_allowed(url, options.allow_loopback_http)) {
    result.status = FetchStatus::RefusedUrl;
    return result;
  }
  if (!curl_ready()) return result;
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) return result;
  CURL* const curl = handle.get();

  Transfer transfer{options, {}, false};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, options.allow_loopback_http ? "https,http" : "https");
  // Redirect targets do not pass through url_allowed; this setting holds them to https, even when
  // the first request was http on a loopback host.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // A transfer that stalls below one byte per second for a minute fails.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "quorvel-updater");
  // Ends the transfer early when the server announces too large a size; body_append enforces the
  // cap when no size is announced.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, body_append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  // Despite the name, 0 turns progress reports on; without it progress_report would not be called
  // and the hook could not stop a transfer.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress_report);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

  const CURLcode code = curl_easy_perform(curl);
  long http_status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http_status);
  // The order matters: an abort or an exceeded cap also leaves code different from CURLE_OK, so
  // both must be recognised before the general Network case.
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    result.status = FetchStatus::Stopped;
  } else if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    result.status = FetchStatus::TooLarge;
  } else if (code != CURLE_OK) {
    result.status = FetchStatus::Network;
  } else if (http_status != 200) {
    result.status = FetchStatus::HttpError;
  } else {
    // Only a complete answer with status 200 hands over the body; for every other outcome the
    // bytes received are dropped with transfer.
    result.status = FetchStatus::Ok;
    result.body = std::move(transfer.body);
  }
  return result;
}

}  // namespace quorvel::updater
