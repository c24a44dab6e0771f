// The page address check, the link pattern, the Content-Security-Policy and
// the decisions a desktop layer asks of PagePolicy.

#include "shell/policy.h"

#include <array>
#include <cctype>
#include <string>

namespace quorvel::shell {
namespace {

constexpr std::array<std::string_view, 4> kLinkPrefixes = {"mailto:", "tel:", "http://", "https://"};

// Takes unsigned char because std::isalnum is undefined for negative values other than EOF, which
// a plain char above 0x7F can be.
bool is_word_byte(unsigned char c) { return c >= 0x80 || std::isalnum(c) || c == '_'; }

// Bytes of the UTF-8 character that starts at `text[at]` (1 for a stray byte).
std::size_t character_length(std::string_view text, std::size_t at) {
  std::size_t length = 1;
  while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
  // Only a lead byte may claim the continuation bytes counted above: C3 A9 gives 2, while an ASCII
  // or stray continuation byte gives 1 whatever follows it.
  return static_cast<unsigned char>(text[at]) >= 0xC0 ? length : 1;
}

}  // namespace

bool uri_has_origin(std::string_view uri, std::span<const std::string> origins) {
  for (const auto& origin : origins) {
    if (!uri.starts_with(origin)) continue;
    const auto rest = uri.substr(origin.size());
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return true;
  }
  return false;
}

bool link_allowed(std::string_view link) {
  for (const auto prefix : kLinkPrefixes) {
    if (!link.starts_with(prefix)) continue;
    // \w+ then .+ : one word character, then at least one character that is
    // not a line feed (the word run can always give back all but its first).
    const std::size_t first = prefix.size();
    if (first >= link.size() || !is_word_byte(static_cast<unsigned char>(link[first]))) return false;
    // Steps over the whole character, not one byte. In "mailto:é", first is 7 and second is 9, the
    // end of the link, so it is refused; a step of one byte would take the second half of "é" for
    // the required next character.
    const std::size_t second = first + character_length(link, first);
    return second < link.size() && link[second] != '\n';
  }
  return false;
}

std::string url_origin(std::string_view url) {
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (!url.starts_with(scheme)) continue;
    // The search starts behind the scheme, or the slashes of "://" would end the origin. With no
    // delimiter, end is npos and substr takes the whole address.
    const auto end = url.find_first_of("/?#", scheme.size());
    const auto origin = url.substr(0, end);
    const auto host = origin.substr(scheme.size());
    // A host made only of characters an origin may hold; no user part.
    const bool valid = !host.empty() && host.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyz"
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") == std::string_view::npos;
    return valid ? std::string(origin) : std::string();
  }
  return {};
}

std::string content_security_policy(std::string_view feedback_form_url) {
  // The origin is pasted into the policy text, where a space would start another source and a ";"
  // another directive. url_origin returns empty for a host with either, and connect-src then stays
  // at 'self'.
  const auto form_origin = url_origin(feedback_form_url);
  // default-src covers the fetch directives not listed here, but form-action and base-uri do not
  // fall back to it and must be spelled out.
  return "default-src 'none'; "
         "script-src 'self'; "
         "worker-src 'self' blob:; "
         "style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; "
         "font-src 'self' data:; "
         "connect-src 'self'" +
         (form_origin.empty() ? "" : " " + form_origin) +
         "; "
         "form-action 'none'; "
         "frame-src 'none'; "
         "object-src 'none'; "
         "base-uri 'none'";
}

// kAppOrigin must stay the first element, since serve looks at that one alone. A development
// server is added behind it, so stored pages keep their right to the channel.
PagePolicy::PagePolicy(std::string_view dev_server_url, std::string_view feedback_form_url)
    : origins_{std::string(kAppOrigin)},
      home_uri_(std::string(kAppOrigin) + "/"),
      content_security_policy_(content_security_policy(feedback_form_url)) {
  if (dev_server_url.empty()) return;
  // The trailing "/" has to go because uri_has_origin expects the delimiter after the origin. Were
  // it kept, the rest of a page's address would be "index.html" instead of "/index.html", and the
  // page would be refused.
  origins_.emplace_back(dev_server_url.ends_with('/') ? dev_server_url.substr(0, dev_server_url.size() - 1)
                                                      : dev_server_url);
  home_uri_ = dev_server_url;
}

bool PagePolicy::may_call(std::string_view page_uri) const { return uri_has_origin(page_uri, origins_); }

NavigationVerdict PagePolicy::decide(const Navigation& navigation) const {
  // A new-window request never loads in the view, not even for one of the app's own pages; it
  // falls through to the link test below.
  if (!navigation.new_window && (may_call(navigation.uri) || navigation.uri == "about:blank")) {
    return NavigationVerdict::Load;
  }
  const bool wants_outside = navigation.new_window || navigation.link_clicked;
  // All three conditions are needed: window.open without user input is refused, and so is a
  // scripted move to another site that no click started.
  if (wants_outside && navigation.user_gesture && link_allowed(navigation.uri)) return NavigationVerdict::OpenOutside;
  return NavigationVerdict::Refuse;
}

std::optional<PageResponse> PagePolicy::serve(const assets::AssetTable& assets, std::string_view uri,
                                              std::string_view path) const {
  // Narrowed to kAppOrigin, so an address of the development server is never answered from the
  // stored files.
  if (!uri_has_origin(uri, std::span<const std::string>(origins_).first(1))) return std::nullopt;
  auto asset = assets.find(path);
  if (!asset) return std::nullopt;
  // Only the content is moved out; the asset's mime_type and path stay readable, and the path
  // still decides the caching header below.
  PageResponse response{std::move(asset->content), std::string(asset->mime_type), {}};
  response.headers = {
      {"Content-Type", response.mime_type},
      {"Content-Security-Policy", content_security_policy_},
      {"X-Content-Type-Options", "nosniff"},
      // Files under assets/ carry a content hash in their name.
      {"Cache-Control", asset->path.starts_with("assets/") ? "max-age=31536000, immutable" : "no-cache"},
  };
  return response;
}

}  // namespace quorvel::shell
