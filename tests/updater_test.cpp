// Unit tests of the updater's parts: version precedence, minisign key and
// signature parsing and verification (cross-checked with the minisign tool),
// release descriptions, URL refusal and the replaceable-file check.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/platform.h"
#include "test_support.h"
#include "update_server.h"
#include "updater/fetch.h"
#include "updater/install.h"
#include "updater/minisign.h"
#include "updater/release.h"
#include "updater/version.h"

namespace quorvel::updater {
namespace {

using testing::SigningKey;

// A text that does not parse is recorded as a non-fatal failure, and 0 comes back so that no empty
// result is dereferenced. That 0 reads as "equal", but the test has already failed by then, so it
// cannot hide a parse error.
int compare_texts(const char* a, const char* b) {
  const auto left = version_parse(a);
  const auto right = version_parse(b);
  EXPECT_TRUE(left) << a;
  EXPECT_TRUE(right) << b;
  return left && right ? version_compare(*left, *right) : 0;
}

// The list steps through the precedence rules one at a time. "0.2.9" before "0.2.10" fails if
// numbers are compared as text, "1.0.0-alpha.1" before "1.0.0-alpha.beta" needs numeric
// identifiers to rank below words, and "1.0.0-rc.1" before "1.0.0" puts a pre-release below its
// release. The last entry has the largest 64-bit unsigned value as its major number.
TEST(VersionTest, OrdersBySemanticVersionPrecedence) {
  // Each entry is older than the next.
  const char* const ascending[] = {
      "0.2.9",         "0.2.10",
      "0.10.0",        "1.0.0-alpha",
      "1.0.0-alpha.1", "1.0.0-alpha.beta",
      "1.0.0-beta",    "1.0.0-beta.2",
      "1.0.0-beta.11", "1.0.0-rc.1",
      "1.0.0",         "1.0.1",
      "2.0.0",         "18446744073709551615.0.0",
  };
  // Only neighbours are compared, so 14 entries give 13 pairs, and i + 1 stays inside the array. A
  // new entry must go exactly at its place in the order.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(compare_texts(ascending[i], ascending[i + 1]), 0) << ascending[i] << " < " << ascending[i + 1];
    // The reversed comparison catches a function that answers "less" whatever the order of its
    // arguments.
    EXPECT_GT(compare_texts(ascending[i + 1], ascending[i]), 0) << ascending[i + 1] << " > " << ascending[i];
  }
}

TEST(VersionTest, IgnoresBuildMetadataAndLeadingV) {
  EXPECT_EQ(compare_texts("0.2.10", "0.2.10"), 0);
  EXPECT_EQ(compare_texts("v0.2.10", "0.2.10"), 0);
  // Metadata after "+" differs here and the result must still be 0, so two builds of one version
  // count as the same age.
  EXPECT_EQ(compare_texts("0.2.10+build.5", "0.2.10+other"), 0);
  EXPECT_EQ(compare_texts("1.0.0-rc.1+x", "1.0.0-rc.1"), 0);
}

TEST(VersionTest, RefusesMalformedVersions) {
  // Each text breaks one rule of the format. 18446744073709551616 is one more than a 64-bit
  // unsigned number holds and must be refused, not wrapped round to 0. "vv1.2.3" shows that a
  // single leading v is the limit, and "1.2.3-01" that numeric identifiers take no leading zero.
  for (const char* text :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-a..b", "1.2.3-01", "1.2.3+", "a.b.c", "1.2.3 ",
        " 1.2.3", "1.2.-3", "vv1.2.3", "1.2.3-al_pha", "18446744073709551616.0.0", "1..3"}) {
    const auto version = version_parse(text);
    // This has to be an ASSERT, because the next line reads error(), which is there only when
    // parsing failed.
    ASSERT_FALSE(version) << '"' << text << '"';
    EXPECT_EQ(version.error().kind, errors::AppError::Kind::InvalidInput) << '"' << text << '"';
  }
}

// Fixture: a key made here and a file signed with it.
class MinisignTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so every test signs with its own fresh
  // key pair and none depends on another.
  SigningKey signer = SigningKey::generate();
  MinisignPublicKey key;
  std::string data = "the new application file\n";

  // The key takes the route through the base64 form instead of being copied from the signer, so
  // the whole fixture relies on that parser. A fatal failure here keeps the test body from running
  // with an empty key.
  void SetUp() override {
    const auto parsed = public_key_parse_base64(signer.public_key_base64());
    ASSERT_TRUE(parsed);
    key = *parsed;
  }

  // A signature file that does not parse is recorded as a failure before BadSignature is returned.
  // A test that expects BadSignature therefore cannot pass merely because its signature file was
  // malformed.
  SignatureCheck check(const std::string& signature_file, std::string_view file) {
    const auto signature = signature_parse(signature_file);
    EXPECT_TRUE(signature);
    return signature ? signature_verify(key, *signature, file) : SignatureCheck::BadSignature;
  }
};

TEST_F(MinisignTest, PublicKeyBase64IsThe152CharacterForm) {
  // Base64 turns 3 bytes into 4 characters, so 152 characters stand for a key file of 112 to 114
  // bytes.
  EXPECT_EQ(signer.public_key_base64().size(), 152u);
  EXPECT_EQ(key.key_id, signer.key_id);
  EXPECT_EQ(key.key, signer.public_key);
}

TEST_F(MinisignTest, VerifiesBothAlgorithmsAndRejectsChanges) {
  for (const bool prehashed : {false, true}) {
    SCOPED_TRACE(prehashed ? "ED" : "Ed");
    // The trusted comment is given explicitly because the edit further down searches for
    // "timestamp:1" in the signature file.
    const std::string signature = signer.sign(data, prehashed, "timestamp:1 file:quorvel");
    EXPECT_EQ(check(signature, data), SignatureCheck::Valid);
    EXPECT_EQ(check(signature, data + "x"), SignatureCheck::BadSignature);
    EXPECT_EQ(check(signature, data.substr(0, data.size() - 1)), SignatureCheck::BadSignature);
    EXPECT_EQ(check(signature, ""), SignatureCheck::BadSignature);

    // Another key that claims our key id still fails on the signature.
    const SigningKey other = SigningKey::generate();
    EXPECT_EQ(check(other.sign(data, prehashed, "c", &signer.key_id), data), SignatureCheck::BadSignature);
    // Signed without the override, the file carries the other key's own random id. The signature
    // is wrong for our key as well, so this result shows that an id mismatch takes precedence over
    // a bad signature.
    EXPECT_EQ(check(other.sign(data, prehashed), data), SignatureCheck::WrongKeyId);

    // Editing the trusted comment breaks the global signature.
    std::string edited = signature;
    // Both texts are 11 characters long and differ in one digit, so the layout of the file stays
    // intact. The signature over the data still holds, which is why the result is
    // BadTrustedComment and not BadSignature.
    edited.replace(edited.find("timestamp:1"), 11, "timestamp:2");
    EXPECT_EQ(check(edited, data), SignatureCheck::BadTrustedComment);
  }
}

TEST_F(MinisignTest, AlgorithmTagDecidesHowTheFileIsSigned) {
  // A hashed signature relabelled "Ed" (and the reverse) must not verify.
  for (const bool prehashed : {false, true}) {
    auto signature = signature_parse(signer.sign(data, prehashed));
    ASSERT_TRUE(signature);
    // Only the parsed flag is flipped and the signature bytes stay as they were. Verification then
    // treats a hashed signature as a plain one, or the reverse, and has to fail.
    signature->prehashed = !prehashed;
    EXPECT_EQ(signature_verify(key, *signature, data), SignatureCheck::BadSignature);
  }
}

TEST_F(MinisignTest, AcceptsCrLfAndTheBase64FormOfTheSignatureFile) {
  std::string crlf;
  // Both branches build a std::string because the conditional operator needs one common type for
  // the two-character and the one-character piece.
  for (const char c : signer.sign(data, true)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(check(crlf, data), SignatureCheck::Valid);

  // The first text is the base64 form of a hashed signature and the second the plain file of an
  // unhashed one, so the parser must tell the two forms apart by itself. The braced list owns both
  // strings for the whole loop.
  for (const std::string& text : {testing::base64_encode(signer.sign(data, true)), signer.sign(data, false)}) {
    const auto signature = signature_parse_text_or_base64(text);
    ASSERT_TRUE(signature) << text;
    EXPECT_EQ(signature_verify(key, *signature, data), SignatureCheck::Valid);
  }
}

TEST_F(MinisignTest, RefusesMalformedSignatureFiles) {
  const std::string good = signer.sign(data, true);
  // Returns the line with the given index, counted from 0 and without its line break, by skipping
  // that many line breaks. The signature file has four lines, so the index must stay within 0 to
  // 3.
  const auto line = [&good](int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) start = good.find('\n', start) + 1;
    return good.substr(start, good.find('\n', start) - start);
  };
  // A signature line decodes to a 2-byte tag, an 8-byte key id and a 64-byte signature, 74 bytes
  // in all. "Xy" plus 72 has the right length, so only the tag can be the reason for refusal.
  const std::string wrong_tag = testing::base64_encode("Xy" + std::string(72, 'a'));
  // "ED" plus 71 makes 73 bytes, a known tag with one byte too few.
  const std::string short_signature = testing::base64_encode("ED" + std::string(71, 'a'));
  const std::string cases[] = {
      "",
      "not a signature",
      line(0) + "\n" + line(1) + "\n",
      line(0) + "\n" + line(1) + "\n" + line(2) + "\n",
      line(0) + "\n" + line(1) + "\n" + line(2) + "\n" + line(3) + "\nextra\n",
      "comment: x\n" + line(1) + "\n" + line(2) + "\n" + line(3) + "\n",
      line(0) + "\n" + line(1) + "\ntrusted: x\n" + line(3) + "\n",
      line(0) + "\n" + line(1).substr(1) + "\n" + line(2) + "\n" + line(3) + "\n",
      line(0) + "\n" + line(1) + "!\n" + line(2) + "\n" + line(3) + "\n",
      line(0) + "\n" + wrong_tag + "\n" + line(2) + "\n" + line(3) + "\n",
      line(0) + "\n" + short_signature + "\n" + line(2) + "\n" + line(3) + "\n",
      line(0) + "\n" + line(1) + "\n" + line(2) + "\n" + line(3).substr(4) + "\n",
  };
  for (const auto& text : cases) {
    EXPECT_FALSE(signature_parse(text)) << text;
    // Wrapping the same text in base64 must not get it accepted, since the decoded content has to
    // meet the same rules.
    EXPECT_FALSE(signature_parse_text_or_base64(testing::base64_encode(text))) << text;
  }
}

TEST_F(MinisignTest, RefusesMalformedPublicKeys) {
  const std::string file = signer.public_key_file();
  // Cuts out the second line without its line break. For "ab\ncd\n" the break is at 2 and the size
  // is 6, so 6 - 2 - 2 = 2 characters are taken from position 3, giving "cd".
  const std::string key_line = file.substr(file.find('\n') + 1, file.size() - file.find('\n') - 2);
  // A key line decodes to 42 bytes: tag, 8-byte id and 32-byte key. "Ex" with 40 more has the
  // right length but an unknown tag, and "Ed" with 39 is one byte short.
  const std::string cases[] = {
      "",
      key_line,
      "untrusted comment: x\n",
      "comment\n" + key_line + "\n",
      "untrusted comment: x\n" + testing::base64_encode("Ex" + std::string(40, 'k')) + "\n",
      "untrusted comment: x\n" + testing::base64_encode("Ed" + std::string(39, 'k')) + "\n",
      "untrusted comment: x\n" + key_line + "\nmore\n",
  };
  for (const auto& text : cases) {
    EXPECT_FALSE(public_key_parse(text)) << text;
  }
  EXPECT_FALSE(public_key_parse_base64(file)) << "the plain file is not its base64 form";
  // One more character makes 153, which is no longer a multiple of four.
  EXPECT_FALSE(public_key_parse_base64(signer.public_key_base64() + "A"));
}

// Runs a shell command in `folder`; true when it exits with 0.
bool run_in(const std::filesystem::path& folder, const std::string& command) {
  // The quotes keep a folder name with spaces in one piece, so the name itself must not contain a
  // single quote. A failing cd skips the command and also gives false. The command is inserted as
  // it stands, so the shell interprets it.
  return std::system(("cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(MinisignToolTest, AgreesWithTheMinisignTool) {
  if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
  const testing::TempDir dir;
  dir.write("app", "the new application file\n");
  // -W makes a secret key without a password. Otherwise the tool would ask for one here and at
  // each signing.
  ASSERT_TRUE(run_in(dir.path(), "minisign -G -W -p tool.pub -s tool.key"));

  // The tool's key file in its base64 form is the 152-character embedded key.
  const std::string tool_key_file = testing::read_text(dir.path() / "tool.pub");
  const std::string tool_key_base64 = testing::base64_encode(tool_key_file);
  EXPECT_EQ(tool_key_base64.size(), 152u);
  const auto parsed_key = public_key_parse_base64(tool_key_base64);
  ASSERT_TRUE(parsed_key);
  const MinisignPublicKey& tool_key = *parsed_key;

  // An empty mode uses the tool's default, hashed signatures, and -l asks for the legacy form. The
  // second round overwrites app.minisig, so each signature is read before the next is made.
  for (const char* mode : {"", "-l"}) {
    SCOPED_TRACE(*mode ? "legacy Ed" : "prehashed ED");
    ASSERT_TRUE(run_in(dir.path(), std::string("minisign -S ") + mode + " -s tool.key -t 'file:app' -m app"));
    const auto parsed = signature_parse(testing::read_text(dir.path() / "app.minisig"));
    ASSERT_TRUE(parsed);
    const MinisignSignature& signature = *parsed;
    EXPECT_EQ(signature.prehashed, *mode == '\0');
    EXPECT_EQ(signature.trusted_comment, "file:app");
    EXPECT_EQ(signature_verify(tool_key, signature, "the new application file\n"), SignatureCheck::Valid);
    // The line break at the end is replaced by "!", so the length is unchanged and only the
    // content can give the difference away.
    EXPECT_EQ(signature_verify(tool_key, signature, "the new application file!"), SignatureCheck::BadSignature);
  }

  // The test signer writes what the tool accepts, in both forms.
  const SigningKey signer = SigningKey::generate();
  dir.write("test.pub", signer.public_key_file());
  for (const bool prehashed : {false, true}) {
    // The tool looks for the signature of app in app.minisig, so this replaces the one the tool
    // wrote itself.
    dir.write("app.minisig", signer.sign("the new application file\n", prehashed));
    EXPECT_TRUE(run_in(dir.path(), "minisign -V -p test.pub -m app")) << prehashed;
  }
  dir.write("app", "changed\n");
  // The hashed signature from the last round is still in place and now belongs to other content.
  // This failure shows that the successes above were not given to just any file.
  EXPECT_FALSE(run_in(dir.path(), "minisign -V -p test.pub -m app"));
}

TEST(ReleaseTest, ParsesTheDescription) {
  // The unknown keys "extra" and "size" must be ignored. In the raw string \n is a JSON escape,
  // which the parser turns into the real line break expected in the notes below.
  const auto release = release_parse(R"({
    "version": "0.3.0", "notes": "Faster.\nFixes.", "pub_date": "2026-12-01T10:00:00Z", "extra": [1],
    "platforms": {
      "linux-x86_64": {"url": "https://example.org/quorvel", "signature": "c2ln"},
      "darwin-aarch64": {"url": "https://example.org/mac", "signature": "c2lnMg==", "size": 3}
    }})");
  ASSERT_TRUE(release);
  EXPECT_EQ(release->version, "0.3.0");
  EXPECT_EQ(release->notes, "Faster.\nFixes.");
  EXPECT_EQ(release->pub_date, "2026-12-01T10:00:00Z");
  ASSERT_EQ(release->platforms.size(), 2u);
  EXPECT_EQ(release->platforms.at("linux-x86_64").url, "https://example.org/quorvel");
  EXPECT_EQ(release->platforms.at("darwin-aarch64").signature, "c2lnMg==");

  // The notes may be left out and then read as empty. The platforms object may be empty, but it
  // has to be there.
  const auto minimal = release_parse(R"({"version": "1.0.0", "platforms": {}})");
  ASSERT_TRUE(minimal);
  EXPECT_EQ(minimal->notes, "");
  EXPECT_TRUE(minimal->platforms.empty());
}

TEST(ReleaseTest, RefusesInvalidDescriptionsNamingWhatIsWrong) {
  // Each expected text is only a part of the message, so "platforms is missing" also matches the
  // longer wording used for a platforms value of the wrong type. The last case is an ordinary
  // literal because a raw string would not turn \xff into a byte, and that byte is not valid
  // UTF-8.
  const struct {
    const char* json;
    const char* says;
  } cases[] = {
      {"", "not a JSON object"},
      {"{", "not a JSON object"},
      {"[]", "not a JSON object"},
      {"null", "not a JSON object"},
      {"\"0.3.0\"", "not a JSON object"},
      {R"({"platforms": {}})", "version is missing"},
      {R"({"version": 3, "platforms": {}})", "version is not a text"},
      {R"({"version": "0.3.0"})", "platforms is missing"},
      {R"({"version": "0.3.0", "platforms": []})", "platforms is missing or not an object"},
      {R"({"version": "0.3.0", "notes": 1, "platforms": {}})", "notes is not a text"},
      {R"({"version": "0.3.0", "pub_date": null, "platforms": {}})", "pub_date is not a text"},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": "https://x"}})", "linux-x86_64 is not an object"},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": {"url": "https://x"}}})",
       "linux-x86_64: signature is missing"},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": {"signature": "s"}}})", "linux-x86_64: url is missing"},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": {"url": 1, "signature": "s"}}})",
       "linux-x86_64: url is not a text"},
      {"{\"version\": \"0.3.0\xff\", \"platforms\": {}}", "not a JSON object"},
  };
  for (const auto& c : cases) {
    const auto release = release_parse(c.json);
    ASSERT_FALSE(release) << c.json;
    EXPECT_EQ(release.error().kind, errors::AppError::Kind::SerialisationError) << c.json;
    EXPECT_NE(release.error().decoder().find(c.says), std::string::npos) << c.json << ": " << release.error().decoder();
  }
}

#if defined(__linux__) && defined(__x86_64__)
// This name has to match the key under "platforms" in a release description, or a build would not
// find its own entry.
TEST(ReleaseTest, PlatformKeyOfThisBuild) { EXPECT_EQ(platform_key_current(), "linux-x86_64"); }
#endif

TEST(FetchTest, RefusesEverythingButHttpsAndAllowedLoopbackHttp) {
  const struct {
    const char* url;
    bool allow_loopback_http;
  } refused[] = {
      {"http://127.0.0.1:9/latest.json", false},
      {"http://example.org/latest.json", true},
      {"http://10.0.0.1/latest.json", true},
      {"ftp://127.0.0.1/latest.json", true},
      {"file:///etc/passwd", true},
      {"not a url", true},
      {"", true},
  };
  for (const auto& [url, allow] : refused) {
    FetchOptions options;
    options.allow_loopback_http = allow;
    EXPECT_EQ(url_fetch(url, options).status, FetchStatus::RefusedUrl) << url;
  }
}

TEST(FetchTest, ReportsStatusesOfLoopbackTransfers) {
  // "/short" announces 100 bytes and sends 4, so the transfer ends early and counts as a network
  // failure. "/big" holds 5000 bytes against the limit of 4096 set below.
  testing::HttpServer server;
  server.answer("/ok", {200, "hello", 0, {}});
  server.answer("/gone", {410, "gone", 0, {}});
  server.answer("/short", {200, "half", 100, {}});
  server.answer("/big", {200, std::string(5000, 'b'), 0, {}});
  FetchOptions options;
  options.allow_loopback_http = true;
  options.max_bytes = 4096;

  const FetchResult ok = url_fetch(server.url("/ok"), options);
  EXPECT_EQ(ok.status, FetchStatus::Ok);
  EXPECT_EQ(ok.body, "hello");
  EXPECT_EQ(url_fetch(server.url("/gone"), options).status, FetchStatus::HttpError);
  EXPECT_EQ(url_fetch(server.url("/short"), options).status, FetchStatus::Network);
  EXPECT_EQ(url_fetch(server.url("/big"), options).status, FetchStatus::TooLarge);
  // A progress callback that returns false ends the transfer. The same "/ok" succeeded before, so
  // the callback alone makes the difference.
  options.progress = [](std::uint64_t, std::uint64_t) { return false; };
  EXPECT_EQ(url_fetch(server.url("/ok"), options).status, FetchStatus::Stopped);
}

// Reads lines from `stream` until one starts with `prefix`; that line or "".
std::string line_starting_with(FILE* stream, std::string_view prefix) {
  // fgets keeps the line break, so the caller has to cut it off. A line of more than 511
  // characters arrives in pieces, and each piece is compared as if it were a line. The call blocks
  // while the stream is open and silent.
  char line[512];
  while (std::fgets(line, sizeof line, stream)) {
    if (std::string_view(line).starts_with(prefix)) return line;
  }
  return {};
}

TEST(FetchTest, RefusesAServerWhoseCertificateIsNotTrusted) {
  if (std::system("command -v openssl >/dev/null 2>&1 && command -v curl >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "openssl and curl are needed to run a TLS server";
  }
  const testing::TempDir dir;
  dir.write("latest.json", "{}");
  // The certificate names the address that the URL uses, so a name mismatch cannot be what refuses
  // it later. -nodes leaves the key without a password, so nothing prompts.
  ASSERT_TRUE(run_in(dir.path(),
                     "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout key.pem "
                     "-out cert.pem -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"));
  // A self-signed TLS server on a free loopback port, stopped below or after 30 s.
  FILE* const server = ::popen(("cd '" + dir.path().string() +
                                "' && echo $$ && exec timeout 30 openssl s_server -accept 127.0.0.1:0 -cert cert.pem "
                                "-key key.pem -WWW 2>&1")
                                   .c_str(),
                               "r");
  ASSERT_NE(server, nullptr);
  char pid_line[32] = {};
  // The shell prints its process id first and then becomes timeout through exec, which keeps that
  // id. The line read here is therefore the process to signal.
  const bool started = std::fgets(pid_line, sizeof pid_line, server) != nullptr;
  // Locals are destroyed in reverse order, so the killer declared next runs before this pclose.
  // pclose waits for the child to end, and the other way round it would wait for the 30 second
  // timeout.
  const std::unique_ptr<FILE, void (*)(FILE*)> stopper(server, [](FILE* stream) { ::pclose(stream); });
  // This pointer owns nothing and serves as a scope guard on the buffer. The id must be above 0,
  // because kill with 0 would signal the test's own process group, and atoi gives 0 for an empty
  // line.
  const std::unique_ptr<char, void (*)(char*)> killer(pid_line, [](char* pid) {
    if (std::atoi(pid) > 0) ::kill(std::atoi(pid), SIGTERM);
  });
  // Checked only after both guards exist, so a failure here still closes the stream.
  ASSERT_TRUE(started);
  const std::string accept = line_starting_with(server, "ACCEPT 127.0.0.1:");
  ASSERT_FALSE(accept.empty()) << "the TLS server did not start";
  const std::string url = "https://127.0.0.1:" + accept.substr(17, accept.find_first_of("\r\n") - 17) + "/latest.json";

  // The server works for a client that trusts its certificate, and is refused
  // by the updater, which trusts only the system's authorities.
  EXPECT_TRUE(run_in(dir.path(), "curl -sf --cacert cert.pem " + url));
  EXPECT_EQ(url_fetch(url, FetchOptions()).status, FetchStatus::Network);
}

TEST(InstallTest, FindsTheRunningExecutable) {
  const auto path = platform::executable_path();
  ASSERT_TRUE(path.ok()) << path.error().diagnostic();
  // The expected name is that of the test program, so renaming its build target means changing
  // this line too.
  EXPECT_EQ(std::filesystem::path(*path).filename(), "quorvel_tests");
  EXPECT_TRUE(executable_replaceable(*path).ok());
}

TEST(InstallTest, RefusesFilesThatCannotBeReplacedSayingWhy) {
  using Kind = errors::AppError::Kind;
  const testing::TempDir dir;
  const auto app = dir.write("app", "old");
  // A link to an existing file is accepted, while the dangling one made next must fail just like a
  // missing file.
  std::filesystem::create_symlink(app, dir.path() / "link");
  std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "dangling");
  EXPECT_TRUE(executable_replaceable(app.string()).ok());
  EXPECT_TRUE(executable_replaceable((dir.path() / "link").string()).ok());
  // A relative path and a folder are invalid input, whereas a path that leads to no file is an IO
  // error. "app" is refused although a file of that name exists in the test folder.
  const struct {
    std::string path;
    Kind kind;
  } refused[] = {
      {"", Kind::InvalidInput},
      {"app", Kind::InvalidInput},
      {(dir.path() / "missing").string(), Kind::IOError},
      {(dir.path() / "dangling").string(), Kind::IOError},
      {dir.mkdir("folder").string(), Kind::InvalidInput},
  };
  for (const auto& c : refused) {
    const auto replaceable = executable_replaceable(c.path);
    ASSERT_FALSE(replaceable.ok()) << c.path;
    EXPECT_EQ(replaceable.error().kind, c.kind) << c.path;
    EXPECT_FALSE(replaceable.error().reason().empty()) << c.path;
  }
  // A write-protected folder only stops users other than root.
  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0555);
    // Only the folder has lost its write permission, and app is unchanged, so the refusal comes
    // from the folder. An EXPECT lets the test go on to restore the mode, without which the
    // folder's entries could not be removed.
    EXPECT_EQ(executable_replaceable(app.string()).error().io(), std::errc::permission_denied);
    ::chmod(dir.path().c_str(), 0755);
  }
}

}  // namespace
}  // namespace quorvel::updater
