// The whole update check against a loopback server: the release description
// and archives are signed with a key made in the test, the dialogs are
// answered by a scripted UpdaterUi, and the "application" is a file in a
// temporary folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "test_support.h"
#include "update_server.h"
#include "updater/release.h"
#include "updater/updater.h"

namespace quorvel::updater {
namespace {

using testing::HttpServer;
using testing::SigningKey;

// Runs check_for_update from the first request to the restart question and checks the outcome it
// returns, the file on disk, the recorded dialogs and the paths the server was asked for. SetUp
// arranges an update that succeeds: an old build installed, a newer signed one served, and
// settings that match both. Each test then changes one part of that, in the served answers, the
// settings or the scripted replies, before it starts the check. Tests with several cases assign a
// new ScriptedUi for each, because its replies and records depend on the calls it has already
// seen.
constexpr const char* kOfferTitle = "A new version of quorvel is available! ";
constexpr const char* kFailureTitle = "Update not installed";

// Answers the dialogs as scripted and records every call.
class ScriptedUi : public UpdaterUi {
 public:
  // With these defaults the user accepts everything, so a test only sets the answer it wants to
  // differ.
  bool answer_offer = true;
  bool answer_restart = true;
  bool cancel_after_first_bytes = false;

  std::vector<std::pair<std::string, std::string>> asked;
  std::vector<std::pair<std::string, std::string>> told;
  std::vector<std::uint64_t> received;
  int progress_done_calls = 0;
  std::vector<std::string> restarted;

  // The call is recorded before the answer is chosen, so the size is 1 during the first question,
  // which is the offer. Every later question gets the restart answer; an object reused for a
  // second check would therefore answer its offer with answer_restart.
  bool ask(const std::string& title, const std::string& text) override {
    asked.emplace_back(title, text);
    return asked.size() == 1 ? answer_offer : answer_restart;
  }
  void tell(const std::string& title, const std::string& text) override { told.emplace_back(title, text); }
  void progress(std::uint64_t bytes, std::uint64_t) override { received.push_back(bytes); }
  void progress_done() override { ++progress_done_calls; }
  // A report of zero bytes doesn't count, so the cancellation comes only after part of the archive
  // has arrived.
  bool cancelled() override { return cancel_after_first_bytes && !received.empty() && received.back() > 0; }
  void restart(const std::string& executable) override { restarted.push_back(executable); }
};

// settings, server and key belong together: the settings hold this server's address and this key's
// public half, so replacing one of them alone makes the check fail.
class UpdateFlowTest : public ::testing::Test {
 protected:
  const std::string old_build = "#!/bin/sh\necho 0.2.10\n";
  std::string new_build;
  SigningKey key = SigningKey::generate();
  testing::TempDir dir;
  HttpServer server;
  UpdaterSettings settings;
  ScriptedUi ui;

  void SetUp() override {
    // At a little over 300000 bytes the build takes 19 of the server's 16384-byte chunks, which
    // leaves room to cut off or cancel a download midway.
    for (int i = 0; new_build.size() < 300000; ++i) new_build += "new build line " + std::to_string(i) + "\n";
    // A newly written file has no execute permission, so the mode is set by hand; the install test
    // expects to find the same 0755 on the new build.
    const auto app = dir.write("bin/quorvel", old_build);
    ::chmod(app.c_str(), 0755);
    settings.app_name = "quorvel";
    settings.app_version = "0.2.10";
    settings.endpoint = server.url("/latest.json");
    settings.public_key = key.public_key_base64();
    settings.platform = platform_key_current();
    settings.executable = app.string();
    settings.allow_loopback_http = true;
    serve_archive(new_build, key.sign(new_build, true));
  }

  // Serves `archive` at /quorvel and a description of `version` with `signature`.
  void serve_archive(const std::string& archive, const std::string& signature, const std::string& version = "0.3.0") {
    server.answer("/quorvel", {200, archive, 0, {}});
    serve_description(version, testing::base64_encode(signature));
  }

  // The platform entry is filed under settings.platform, so that must be set before a description
  // is served. The answer replaces any earlier one for the path.
  void serve_description(const std::string& version, const std::string& signature) {
    const nlohmann::json description = {
        {"version", version},
        {"notes", "Faster file tree.\nFixes."},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms", {{settings.platform, {{"url", server.url("/quorvel")}, {"signature", signature}}}}},
    };
    server.answer("/latest.json", {200, description.dump(), 0, {}});
  }

  // Follows settings.executable, so a test that points it elsewhere must put it back before asking
  // what is installed.
  std::string installed() const { return testing::read_text(settings.executable); }

  // Holds after every check that must not install: the old bytes are in place, no restart was
  // asked for and the folder holds nothing new.
  void expect_untouched() const {
    EXPECT_EQ(installed(), old_build);
    EXPECT_TRUE(ui.restarted.empty());
    // No temporary file is left beside the application.
    std::size_t entries = 0;
    // The one entry expected is the application itself, so tests must keep other files out of bin.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path() / "bin")) ++entries;
    EXPECT_EQ(entries, 1u);
  }
};

TEST_F(UpdateFlowTest, GoodArchiveInstallsWithEitherAlgorithmAndOffersRestart) {
  for (const bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "ED" : "Ed");
    // The previous round installed the new build, so the old one is put back. Writing to the
    // existing file keeps its permissions, so no second chmod is needed.
    dir.write("bin/quorvel", old_build);
    ui = ScriptedUi();
    // Prehashed signatures cover a hash of the archive and are marked "ED"; the others cover the
    // archive itself and are marked "Ed". Both must be accepted.
    serve_archive(new_build, key.sign(new_build, prehashed));

    EXPECT_EQ(check_for_update(settings, ui), UpdateOutcome::Installed);
    EXPECT_EQ(installed(), new_build);
    struct stat st {};
    ASSERT_EQ(::stat(settings.executable.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    ASSERT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(ui.asked[0].first, kOfferTitle);
    EXPECT_EQ(ui.asked[0].second,
              "quorvel 0.3.0 is now available -- you have 0.2.10.\n\nWould you like to install it now?\n\n"
              "Release Notes:\nFaster file tree.\nFixes.");
    EXPECT_EQ(ui.asked[1].first, "Ready to Restart");
    EXPECT_EQ(ui.asked[1].second, "The installation was successful, do you want to restart the application now?");
    EXPECT_EQ(ui.restarted, std::vector<std::string>{settings.executable});
    EXPECT_TRUE(ui.told.empty());
    ASSERT_FALSE(ui.received.empty());
    // The first report comes before any data and the last one equals the full size.
    EXPECT_EQ(ui.received.front(), 0u);
    EXPECT_EQ(ui.received.back(), new_build.size());
    EXPECT_EQ(ui.progress_done_calls, 1);
  }
}

// Declining the restart comes after the file has been replaced, so the outcome stays Installed and
// the new build stays in place.
TEST_F(UpdateFlowTest, RestartDeclinedKeepsTheInstalledFile) {
  ui.answer_restart = false;
  EXPECT_EQ(check_for_update(settings, ui), UpdateOutcome::Installed);
  EXPECT_EQ(installed(), new_build);
  EXPECT_TRUE(ui.restarted.empty());
}

TEST_F(UpdateFlowTest, UnverifiableArchivesInstallNothingAndSaySo) {
  const SigningKey other = SigningKey::generate();
  std::string tampered = new_build;
  // Flips a single bit in the middle, so the size is unchanged and only the signature can give the
  // change away.
  tampered[tampered.size() / 2] ^= 1;
  std::string wrong_id = key.sign(new_build, true);
  // Differs from the real id in its first byte only.
  std::array<std::uint8_t, 8> other_id = key.key_id;
  other_id[0] ^= 0xff;
  const struct {
    const char* name;
    std::string archive;
    std::string signature;
    UpdateOutcome outcome;
    const char* told;
  } cases[] = {
      {"tampered archive", tampered, key.sign(new_build, true), UpdateOutcome::NotVerified, "could not be verified"},
      {"tampered archive, Ed", tampered, key.sign(new_build, false), UpdateOutcome::NotVerified,
       "could not be verified"},
      {"another key", new_build, other.sign(new_build, true), UpdateOutcome::NotVerified, "could not be verified"},
      {"another key claiming our id", new_build, other.sign(new_build, true, "c", &key.key_id),
       UpdateOutcome::NotVerified, "could not be verified"},
      {"wrong key id", new_build, key.sign(new_build, true, "c", &other_id), UpdateOutcome::NotVerified,
       "could not be verified"},
      {"malformed signature", new_build, "untrusted comment: x\nAAAA\ntrusted comment: y\nAAAA\n",
       UpdateOutcome::NotVerified, "could not be verified"},
      {"signature of a prefix", new_build, key.sign(new_build.substr(0, 1000), true), UpdateOutcome::NotVerified,
       "could not be verified"},
      // A validly signed build of another release or platform, offered as 0.3.0.
      {"signed for an older version", new_build, key.sign(new_build, true, testing::release_comment("0.2.9")),
       UpdateOutcome::NotVerified, "could not be verified"},
      {"signed for a version it only begins", new_build, key.sign(new_build, true, testing::release_comment("0.3.0.1")),
       UpdateOutcome::NotVerified, "could not be verified"},
      {"signed for another platform", new_build, key.sign(new_build, true, "quorvel 0.3.0 windows-i686"),
       UpdateOutcome::NotVerified, "could not be verified"},
      {"signed for another program", new_build, key.sign(new_build, true, "other 0.3.0 " + platform_key_current()),
       UpdateOutcome::NotVerified, "could not be verified"},
      {"signed without a release comment", new_build, key.sign(new_build, true, "timestamp:1 file:quorvel"),
       UpdateOutcome::NotVerified, "could not be verified"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui = ScriptedUi();
    serve_archive(c.archive, c.signature);
    EXPECT_EQ(check_for_update(settings, ui), c.outcome);
    expect_untouched();
    ASSERT_EQ(ui.told.size(), 1u);
    EXPECT_EQ(ui.told[0].first, kFailureTitle);
    EXPECT_NE(ui.told[0].second.find(c.told), std::string::npos) << ui.told[0].second;
    // The single question is the offer, which the user accepted; the restart question must not
    // follow a failed install.
    EXPECT_EQ(ui.asked.size(), 1u) << "no restart offered";
  }
}

// The server still holds the good archive from SetUp, so a download would have worked. The request
// list shows that the signature text was rejected before one was started.
TEST_F(UpdateFlowTest, SignatureTextThatIsNotBase64InstallsNothing) {
  serve_description("0.3.0", "%%% not base64 %%%");
  EXPECT_EQ(check_for_update(settings, ui), UpdateOutcome::NotVerified);
  expect_untouched();
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/latest.json"}) << "nothing downloaded";
}

TEST_F(UpdateFlowTest, BrokenDownloadsInstallNothingAndSaySo) {
  // The signature served by SetUp stays valid throughout; only the transfer goes wrong.
  // "truncated" announces the full length but sends 200000 bytes, "server error" sends the genuine
  // build so that the status alone must stop it, and "larger than allowed" sets a limit of 100000
  // for some 300000 bytes. The other rows copy the usual limit before the loop starts to change
  // it.
  const struct {
    const char* name;
    HttpServer::Answer answer;
    std::uint64_t max_archive_bytes;
  } cases[] = {
      {"truncated", {200, new_build.substr(0, 200000), new_build.size(), {}}, settings.max_archive_bytes},
      {"missing", {404, "not here", 0, {}}, settings.max_archive_bytes},
      {"server error", {500, new_build, 0, {}}, settings.max_archive_bytes},
      {"larger than allowed", {200, new_build, 0, {}}, 100000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui = ScriptedUi();
    server.answer("/quorvel", c.answer);
    // Set in every round, so the small limit of one case can't carry over to another.
    settings.max_archive_bytes = c.max_archive_bytes;
    EXPECT_EQ(check_for_update(settings, ui), UpdateOutcome::DownloadFailed);
    expect_untouched();
    ASSERT_EQ(ui.told.size(), 1u);
    EXPECT_EQ(ui.told[0].first, kFailureTitle);
    // The user reads the same wording as for a bad signature, although the outcome tells the two
    // apart.
    EXPECT_NE(ui.told[0].second.find("could not be verified"), std::string::npos);
    // The progress display has to be closed exactly once, also when the download failed.
    EXPECT_EQ(ui.progress_done_calls, 1);
  }
}

TEST_F(UpdateFlowTest, FailedChecksAndNoNewerVersionAreSilent) {
  // A valid signature for the build, so in the version cases nothing but the version number
  // decides.
  const std::string signature = testing::base64_encode(key.sign(new_build, true));
  // Versions are compared as semantic versions, not as text: "0.2.9" is older than "0.2.10"
  // although it sorts after it, "+7" doesn't make a version newer, and "-rc.1" comes before its
  // release. Disabled stands for settings without a usable key or endpoint, CheckFailed for a
  // check that was tried and gave no usable description.
  const struct {
    const char* name;
    std::function<void()> arrange;
    UpdateOutcome outcome;
  } cases[] = {
      {"equal version", [&] { serve_description("0.2.10", signature); }, UpdateOutcome::UpToDate},
      {"equal version with build metadata", [&] { serve_description("0.2.10+7", signature); }, UpdateOutcome::UpToDate},
      {"older version", [&] { serve_description("0.2.9", signature); }, UpdateOutcome::UpToDate},
      {"pre-release of the running version", [&] { serve_description("0.2.10-rc.1", signature); },
       UpdateOutcome::UpToDate},
      {"version that is not semantic", [&] { serve_description("latest", signature); }, UpdateOutcome::CheckFailed},
      {"invalid JSON",
       [&] {
         server.answer("/latest.json", {200, "{\"version\": \"0.3.0\",", 0, {}});
       },
       UpdateOutcome::CheckFailed},
      {"no entry for this platform",
       [&] {
         server.answer("/latest.json", {200, R"({"version": "0.3.0", "platforms": {}})", 0, {}});
       },
       UpdateOutcome::CheckFailed},
      {"HTTP error",
       [&] {
         server.answer("/latest.json", {503, "busy", 0, {}});
       },
       UpdateOutcome::CheckFailed},
      {"no server", [&] { settings.endpoint = "http://127.0.0.1:1/latest.json"; }, UpdateOutcome::CheckFailed},
      {"plain http not allowed", [&] { settings.allow_loopback_http = false; }, UpdateOutcome::CheckFailed},
      {"no key", [&] { settings.public_key.clear(); }, UpdateOutcome::Disabled},
      {"malformed key", [&] { settings.public_key = "AAAA"; }, UpdateOutcome::Disabled},
      {"no endpoint", [&] { settings.endpoint.clear(); }, UpdateOutcome::Disabled},
  };
  const UpdaterSettings original = settings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings = original;
    ui = ScriptedUi();
    // Runs after the settings and the dialogs have been reset, so its changes last for this case
    // only. The server's answers are not reset; a new case that needs a certain description has to
    // serve it itself.
    c.arrange();
    EXPECT_EQ(check_for_update(settings, ui), c.outcome);
    expect_untouched();
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_TRUE(ui.told.empty());
    EXPECT_TRUE(ui.received.empty());
  }
  // The server's list spans all the cases, so one look at the end covers every one of them.
  for (const auto& path : server.requests()) EXPECT_EQ(path, "/latest.json") << "no archive was fetched";
}

TEST_F(UpdateFlowTest, PreReleaseOfANewerVersionIsOffered) {
  // The trusted comment has to name the same version as the description, so the pre-release is
  // given in both.
  serve_archive(new_build, key.sign(new_build, true, testing::release_comment("0.3.0-beta.1")), "0.3.0-beta.1");
  ui.answer_offer = false;
  EXPECT_EQ(check_for_update(settings, ui), UpdateOutcome::Declined);
  ASSERT_EQ(ui.asked.size(), 1u);
  // The 50 characters end just before the running version, so the comparison covers the offered
  // version in full.
  EXPECT_EQ(ui.asked[0].second.substr(0, 50), "quorvel 0.3.0-beta.1 is now available -- you have ");
}

TEST_F(UpdateFlowTest, DeclinedOfferDownloadsNothing) {
  ui.answer_offer = false;
  EXPECT_EQ(check_for_update(settings, ui), UpdateOutcome::Declined);
  expect_untouched();
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/latest.json"});
  EXPECT_TRUE(ui.told.empty());
}

TEST_F(UpdateFlowTest, CancelledDownloadInstallsNothing) {
  // The pause follows each chunk, so the whole body would take about 380 ms; the updater sees the
  // cancellation long before the end.
  server.answer("/quorvel", {200, new_build, 0, std::chrono::milliseconds(20)});
  ui.cancel_after_first_bytes = true;
  EXPECT_EQ(check_for_update(settings, ui), UpdateOutcome::Cancelled);
  expect_untouched();
  EXPECT_TRUE(ui.told.empty());
  EXPECT_EQ(ui.progress_done_calls, 1);
  // Shows that the download really stopped early and wasn't merely thrown away once complete.
  EXPECT_LT(ui.received.back(), new_build.size());
}

TEST_F(UpdateFlowTest, ApplicationThatCannotBeReplacedIsNotUpdated) {
  const std::string app = settings.executable;
  // A file that doesn't exist, a folder and an empty path. The folder is made beside bin, not in
  // it, so the entry count in expect_untouched still holds.
  for (const std::string& executable :
       {(dir.path() / "bin/missing").string(), dir.mkdir("bin.d").string(), std::string()}) {
    SCOPED_TRACE(executable);
    ui = ScriptedUi();
    settings.executable = executable;
    EXPECT_EQ(check_for_update(settings, ui), UpdateOutcome::NotReplaceable);
    ASSERT_EQ(ui.told.size(), 1u);
    EXPECT_EQ(ui.told[0].first, kFailureTitle);
    // The message names the offered version, so the description is fetched even here; the archive
    // is not.
    EXPECT_NE(ui.told[0].second.find("install version 0.3.0 yourself"), std::string::npos);
    EXPECT_TRUE(ui.received.empty());
  }
  // expect_untouched reads the file that settings.executable names, so the real path has to be
  // back first.
  settings.executable = app;
  expect_untouched();
  for (const auto& path : server.requests()) EXPECT_EQ(path, "/latest.json") << "no archive was fetched";
}

}  // namespace
}  // namespace quorvel::updater
