// What the page may reach: which page addresses may use the channel and be
// navigated to, which links may be handed to the system, and the
// Content-Security-Policy that the stored pages are served with.
#pragma once

#include <span>
#include <string>
#include <string_view>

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

}  // namespace quorvel::shell
