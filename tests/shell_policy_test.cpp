// What the page may reach: the link pattern for the system's link opener and
// the origin check that guards the page channel and navigation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/policy.h"

namespace quorvel::shell {
namespace {

TEST(LinkAllowed, MatchesTheSchemesFollowedByAWordCharacterAndOneMore) {
  const struct {
    const char* link;
    bool allowed;
  } cases[] = {
      {"https://example.com/docs/getting_started", true},
      {"http://a/", true},
      {"https://ab", true},
      {"mailto:me@example.com", true},
      {"mailto:ab", true},
      {"tel:12", true},
      {"https://_x", true},
      {"https://\xc3\xa9t\xc3\xa9.fr", true},
      {"https://ab\n", true},
      {"https://a", false},
      {"https://", false},
      {"mailto:a", false},
      {"mailto:", false},
      {"https://a\n", false},
      {"https:// example.com", false},
      {"https://-x.com", false},
      {"ftp://example.com/file", false},
      {"ftp:", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"HTTPS://example.com", false},
      {" https://example.com", false},
      {"quorvel://localhost/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(link_allowed(c.link), c.allowed) << c.link;
}

TEST(UriHasOrigin, AcceptsOnlyPagesOfTheListedOrigins) {
  const std::vector<std::string> origins = {std::string(kAppOrigin), "http://localhost:1420"};
  const struct {
    const char* uri;
    bool allowed;
  } cases[] = {
      {"quorvel://localhost/", true},
      {"quorvel://localhost", true},
      {"quorvel://localhost/docs?x=1", true},
      {"quorvel://localhost#top", true},
      {"http://localhost:1420/", true},
      {"quorvel://localhost.evil.example/", false},
      {"quorvel://localhost:8080/", false},
      {"quorvel://localhost@evil.example/", false},
      {"http://localhost:14200/", false},
      {"http://localhost/", false},
      {"https://localhost:1420/", false},
      {"about:blank", false},
      {"data:text/html,hi", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(uri_has_origin(c.uri, origins), c.allowed) << c.uri;
  EXPECT_FALSE(uri_has_origin("quorvel://localhost/", {}));
}

}  // namespace
}  // namespace quorvel::shell
