// What the page may reach: the link pattern for the system's link opener,
// the origin check that guards the page channel and navigation, the
// Content-Security-Policy with the feedback form's origin, and the answers
// PagePolicy gives a desktop layer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/assets.h"
#include "fixture_assets.h"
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
  // The app's own origin is not built in: an empty list admits no page at all.
  EXPECT_FALSE(uri_has_origin("quorvel://localhost/", {}));
}

TEST(UrlOrigin, KeepsSchemeHostAndPortOfWebAddressesOnly) {
  // An empty result means the address is refused. The origin is later written into the
  // Content-Security-Policy, so a host with a semicolon or a space must give none, or it could end
  // the directive and begin another. Addresses with a user part are refused too, while a port and
  // a bracketed IPv6 host are kept.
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
  // Cuts out the directive from its name up to the next semicolon, or to the end of the policy if
  // none follows. A policy without the directive makes substr throw, which fails the test.
  const auto connect_src = [](const std::string& policy) {
    const auto start = policy.find("connect-src ");
    return policy.substr(start, policy.find(';', start) - start);
  };
  EXPECT_EQ(connect_src(content_security_policy("https://forms.example.com/forms/d/e/ID/formResponse")),
            "connect-src 'self' https://forms.example.com");
  EXPECT_EQ(connect_src(content_security_policy("")), "connect-src 'self'");
  // An address that yields no origin adds nothing, so the page is left with 'self' alone and the
  // text after the semicolon never becomes a directive.
  EXPECT_EQ(connect_src(content_security_policy("https://a.com;script-src * 'unsafe-eval'/x")), "connect-src 'self'");
  const auto policy = content_security_policy("https://forms.example.com/forms/d/e/ID/formResponse");
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(policy.find("form-action 'none'"), std::string::npos);
  // Both searches meet at the same place only if there is a single occurrence. They would also
  // agree if there were none, which the connect-src check above rules out.
  EXPECT_EQ(policy.find("forms.example.com"), policy.rfind("forms.example.com")) << "the form's origin appears once";
}

TEST(PagePolicy, StartsAtTheStoredInterfaceOrTheDevelopmentServer) {
  // The first argument is the development server's address, the second the feedback form's. With
  // the first empty, the stored interface is home.
  const PagePolicy stored("", "");
  EXPECT_EQ(stored.home_uri(), "quorvel://localhost/");
  EXPECT_TRUE(stored.may_call("quorvel://localhost/docs"));
  EXPECT_FALSE(stored.may_call("http://localhost:1420/"));

  const PagePolicy developing("http://localhost:1420/", "");
  EXPECT_EQ(developing.home_uri(), "http://localhost:1420/");
  EXPECT_TRUE(developing.may_call("http://localhost:1420/guide?x=1"));
  // A development server is added to the app's origin and does not replace it, so stored pages may
  // still call.
  EXPECT_TRUE(developing.may_call("quorvel://localhost/"));
  EXPECT_FALSE(developing.may_call("http://localhost:14200/"));
  EXPECT_FALSE(developing.may_call(""));
}

TEST(PagePolicy, LoadsOnlyItsOwnPagesAndSendsClickedLinksOutside) {
  const PagePolicy policy("http://localhost:1420/", "");
  const auto L = NavigationVerdict::Load;
  const auto O = NavigationVerdict::OpenOutside;
  const auto R = NavigationVerdict::Refuse;
  // An outside link in the same view goes to the system's opener only when both of the last two
  // flags are set; one alone is refused. For a new window the last flag is enough. Addresses that
  // the link pattern does not match, such as file: and javascript:, are refused even with every
  // flag set, and about:blank loads in the view but opens no window.
  const struct {
    Navigation navigation;
    NavigationVerdict verdict;
  } cases[] = {
      {{"quorvel://localhost/docs", false, true, true}, L},
      {{"http://localhost:1420/", false, false, false}, L},
      {{"about:blank", false, false, false}, L},
      // Another page in the view is never loaded, whoever asks.
      {{"https://example.com/docs", false, true, true}, O},
      {{"https://example.com/docs", false, true, false}, R},
      {{"https://example.com/docs", false, false, true}, R},
      {{"mailto:me@example.com", true, false, true}, O},
      {{"https://example.com/docs", true, false, false}, R},
      // Even the app's own page opens no second window.
      {{"quorvel://localhost/docs", true, false, true}, R},
      {{"about:blank", true, false, true}, R},
      {{"file:///etc/passwd", false, true, true}, R},
      {{"javascript:alert(1)", true, true, true}, R},
  };
  for (const auto& c : cases) {
    const auto& n = c.navigation;
    EXPECT_EQ(policy.decide(n), c.verdict) << n.uri << " new_window=" << n.new_window
                                           << " link_clicked=" << n.link_clicked << " user_gesture=" << n.user_gesture;
  }
}

TEST(PagePolicy, ServesStoredFilesOfTheAppHostWithTheirHeaders) {
  const assets::AssetTable table(testing::fixture_assets());
  const PagePolicy policy("", "https://forms.example.com/f");
  // A missing header gives a visible marker instead of an empty string, so the failure message
  // tells the two apart. The marker is wrapped in std::string because both returns of the lambda
  // must deduce the same type.
  const auto header = [](const PageResponse& page, const std::string& name) {
    for (const auto& [key, value] : page.headers) {
      if (key == name) return value;
    }
    return std::string("(missing)");
  };

  // The full address decides whether the request is for the app's host, and the path alone picks
  // the stored file.
  const auto script = policy.serve(table, "quorvel://localhost/assets/main.js", "/assets/main.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->mime_type, assets::mime_type_for("main.js"));
  EXPECT_EQ(header(*script, "Content-Type"), script->mime_type);
  // 31536000 seconds are 365 days. The script may be kept that long without asking again, so
  // changed content needs a new file name to be noticed.
  EXPECT_EQ(header(*script, "Cache-Control"), "max-age=31536000, immutable");
  EXPECT_EQ(header(*script, "X-Content-Type-Options"), "nosniff");
  // The script carries the policy as well, built from the form address this PagePolicy was
  // constructed with.
  EXPECT_EQ(header(*script, "Content-Security-Policy"), content_security_policy("https://forms.example.com/f"));

  const auto page = policy.serve(table, "quorvel://localhost/about", "/about");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content, table.find("about.html")->content);
  // A page may be cached but must be checked before each reuse, so that an updated page can point
  // to new scripts.
  EXPECT_EQ(header(*page, "Cache-Control"), "no-cache");

  // The path names a stored file in both calls, so only the foreign host or the extra port can be
  // the reason for the refusal.
  EXPECT_FALSE(policy.serve(table, "quorvel://evil.example/index.html", "/index.html"));
  EXPECT_FALSE(policy.serve(table, "quorvel://localhost:8080/index.html", "/index.html"));
}

}  // namespace
}  // namespace quorvel::shell
