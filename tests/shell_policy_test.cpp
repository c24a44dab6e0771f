// What the page may reach: the link pattern for the system's link opener,
// the origin check that guards the page channel and navigation, and the
// Content-Security-Policy with the feedback form's origin.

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
      {"quorvel://localhost/", true},         {"quorvel://localhost", true},
      {"quorvel://localhost/docs?x=1", true}, {"quorvel://localhost#top", true},
      {"http://localhost:1420/", true},       {"quorvel://localhost.evil.example/", false},
      {"quorvel://localhost:8080/", false},   {"quorvel://localhost@evil.example/", false},
      {"http://localhost:14200/", false},     {"http://localhost/", false},
      {"https://localhost:1420/", false},     {"about:blank", false},
      {"data:text/html,hi", false},           {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(uri_has_origin(c.uri, origins), c.allowed) << c.uri;
  EXPECT_FALSE(uri_has_origin("quorvel://localhost/", {}));
}

TEST(UrlOrigin, KeepsSchemeHostAndPortOfWebAddressesOnly) {
  const struct {
    const char* url;
    const char* origin;
  } cases[] = {
      {"https://docs.example.com/forms/d/e/ID/formResponse", "https://docs.example.com"},
      {"http://127.0.0.1:47391/forms/d/e/x/formResponse", "http://127.0.0.1:47391"},
      {"https://example.com", "https://example.com"},
      {"https://example.com?x=1", "https://example.com"},
      {"https://[::1]:8080/a", "https://[::1]:8080"},
      {"https://user@evil.example/a", ""},
      {"https://a.com;script-src/", ""},
      {"https:// a.com/", ""},
      {"https:///path", ""},
      {"ftp://example.com/", ""},
      {"quorvel://localhost/", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(url_origin(c.url), c.origin) << c.url;
}

TEST(ContentSecurityPolicy, LetsThePageConnectToItselfAndTheFeedbackFormOnly) {
  const auto connect_src = [](const std::string& policy) {
    const auto start = policy.find("connect-src ");
    return policy.substr(start, policy.find(';', start) - start);
  };
  EXPECT_EQ(connect_src(content_security_policy("https://forms.example.com/forms/d/e/ID/formResponse")),
            "connect-src 'self' https://forms.example.com");
  EXPECT_EQ(connect_src(content_security_policy("")), "connect-src 'self'");
  EXPECT_EQ(connect_src(content_security_policy("https://a.com;script-src * 'unsafe-eval'/x")), "connect-src 'self'");
  const auto policy = content_security_policy("https://forms.example.com/forms/d/e/ID/formResponse");
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(policy.find("form-action 'none'"), std::string::npos);
  EXPECT_EQ(policy.find("forms.example.com"), policy.rfind("forms.example.com")) << "the form's origin appears once";
}

}  // namespace
}  // namespace quorvel::shell
