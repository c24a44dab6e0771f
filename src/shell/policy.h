// What the page may reach: which page addresses may use the channel and be
// navigated to, which links may be handed to the system, and the
// Content-Security-Policy and headers that the stored pages are served with.
// A desktop layer asks PagePolicy and carries out its answers; it decides
// nothing about pages itself.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/assets.h"

namespace quorvel::shell {

// The origin of the stored user interface.
inline constexpr std::string_view kAppScheme = "quorvel";
inline constexpr std::string_view kAppOrigin = "quorvel://localhost";

// True when `uri` is a page of one of `origins` ("scheme://host[:port]", no
// trailing "/"): the origin followed by nothing, "/", "?" or "#".
bool uri_has_origin(std::string_view uri, std::span<const std::string> origins);

// True when a link may be opened with the system's default handler: it
// matches ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ , with any character
// above U+007F counted as a word character.
bool link_allowed(std::string_view link);

// "scheme://host[:port]" of an http:// or https:// address, or empty when
// `url` is not one (or has no host).
std::string url_origin(std::string_view url);

// The Content-Security-Policy of every stored page: the app's own scripts,
// workers, styles, images and fonts; the page may connect to itself and to
// the origin of `feedback_form_url` only (to nothing else when it is empty).
std::string content_security_policy(std::string_view feedback_form_url);

// The channel's answer to a message from a page that may not use it.
inline constexpr std::string_view kRefusedCallReply = R"({"err":"this page may not call the application"})";

// A navigation the web view is about to start.
struct Navigation {
  std::string_view uri;
  bool new_window = false;    // the page asks for a new window (target="_blank", window.open)
  bool link_clicked = false;  // a link was clicked
  bool user_gesture = false;  // started by the user's own input
};

enum class NavigationVerdict {
  Load,         // the view goes there
  OpenOutside,  // the view stays; the link goes to the system's handler
  Refuse,       // the view stays; nothing happens
};

// A stored page ready to be answered with status 200.
struct PageResponse {
  std::string content;
  std::string mime_type;
  std::vector<std::pair<std::string, std::string>> headers;  // name, value
};

// The pages of the window: the stored interface under kAppOrigin, and those of
// a development server when one is set.
class PagePolicy {
 public:
  // `dev_server_url`: empty, or the development server's address (with its
  // trailing "/") whose pages are loaded in place of the stored ones.
  // `feedback_form_url`: the form the page may post feedback to, or empty.
  PagePolicy(std::string_view dev_server_url, std::string_view feedback_form_url);

  // The first page the window loads.
  const std::string& home_uri() const { return home_uri_; }

  // True when the page showing `page_uri` may use the channel.
  bool may_call(std::string_view page_uri) const;

  // The navigation lock: the view only shows the pages above (and
  // about:blank). A link the user clicked, or one that wants a new window, is
  // opened outside when link_allowed; anything else is refused.
  NavigationVerdict decide(const Navigation& navigation) const;

  // The answer to a request for `uri` under kAppScheme, whose path part is
  // `path`: the stored file with its headers, or nothing (404) for another
  // host or when even index.html is missing.
  std::optional<PageResponse> serve(const assets::AssetTable& assets, std::string_view uri,
                                    std::string_view path) const;

 private:
  std::vector<std::string> origins_;  // kAppOrigin first
  std::string home_uri_;
  std::string content_security_policy_;
};

}  // namespace quorvel::shell
