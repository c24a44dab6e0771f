// The update flow: check, ask, download and verify, install, offer a restart.
// Every failure before the user's yes is silent; after it the user is told.

#include "updater/updater.h"

#include <exception>

#include "updater/fetch.h"
#include "updater/install.h"
#include "updater/minisign.h"
#include "updater/release.h"
#include "updater/version.h"
#include "util/files.h"

namespace quorvel::updater {
namespace {

// Runs one update check from settings to outcome, in stages that each return early with their own
// UpdateOutcome. The key and running version are parsed first, then the description is fetched and
// compared, and the user is asked before the application file is examined or the archive
// downloaded. The archive stays in memory: the same bytes are downloaded, verified and written
// over the executable. The helpers above update_run build the texts and wrap the two fetches, and
// check_for_update turns standard exceptions into an outcome.
constexpr const char* kRestartTitle = "Ready to Restart";
constexpr const char* kRestartText = "The installation was successful, do you want to restart the application now?";
constexpr const char* kFailureTitle = "Update not installed";
constexpr const char* kNotVerifiedText = "The update could not be verified, so it was not installed.";
constexpr const char* kDownloadFailedText =
    "The update could not be downloaded completely, so it could not be verified and was not installed.";
constexpr const char* kInstallFailedText =
    "The update could not be written over the application file, so nothing was changed.";

std::string offer_title(const UpdaterSettings& settings) {
  return "A new version of " + settings.app_name + " is available! ";
}

std::string offer_text(const UpdaterSettings& settings, const Release& release) {
  return settings.app_name + " " + release.version + " is now available -- you have " + settings.app_version +
         ".\n\nWould you like to install it now?\n\nRelease Notes:\n" + release.notes;
}

std::string not_replaceable_text(const UpdaterSettings& settings, const Release& release) {
  return settings.app_name + " was not installed in a place it can update itself, so the update was not installed. " +
         "Please install version " + release.version + " yourself.";
}

// The trusted comment a release's signature carries: "quorvel VERSION PLATFORM".
std::string release_comment(const UpdaterSettings& settings, const Release& release) {
  // Uses the version text exactly as the description spells it. version_parse accepts both
  // "v0.3.0" and "0.3.0", but the signed comment must match the spelling that was served.
  return settings.app_name + " " + release.version + " " + settings.platform;
}

// The release description the endpoint serves.
errors::Result<Release> release_fetch(const UpdaterSettings& settings) {
  FetchOptions options;
  options.allow_loopback_http = settings.allow_loopback_http;
  options.max_bytes = settings.max_description_bytes;
  const FetchResult fetched = url_fetch(settings.endpoint, options);
  if (fetched.status != FetchStatus::Ok) {
    return errors::AppError::refused(errors::AppError::Kind::Unavailable, "the release description was not fetched");
  }
  return release_parse(fetched.body);
}

// Downloads the archive with the progress shown; the archive body on success.
FetchResult archive_download(const UpdaterSettings& settings, const std::string& url, UpdaterUi& ui) {
  FetchOptions options;
  options.allow_loopback_http = settings.allow_loopback_http;
  options.max_bytes = settings.max_archive_bytes;
  // Holds the last count sent to the display. Starting at 0 matches the explicit progress(0, 0)
  // below, so the display is not called again until the count changes.
  std::uint64_t shown = 0;
  // Capturing by reference is sound because url_fetch blocks, so `shown` and `ui` outlive the
  // callback's use.
  options.progress = [&ui, &shown](std::uint64_t received, std::uint64_t total) {
    // Polled before the count is compared, so a stop request is noticed even when a callback
    // brings no new bytes.
    if (ui.cancelled()) return false;
    if (received != shown) {
      shown = received;
      ui.progress(received, total);
    }
    return true;
  };
  ui.progress(0, 0);
  FetchResult result = url_fetch(url, options);
  // Runs for every status url_fetch returns, which hides the progress before update_run shows a
  // failure message.
  ui.progress_done();
  return result;
}

UpdateOutcome update_run(const UpdaterSettings& settings, UpdaterUi& ui) {
  if (settings.endpoint.empty()) return UpdateOutcome::Disabled;
  const auto key = public_key_parse_base64(settings.public_key);
  const auto running = version_parse(settings.app_version);
  // Both are needed later, the key to verify and the version to compare, so a build lacking either
  // stops before any network traffic.
  if (!key.ok() || !running.ok()) return UpdateOutcome::Disabled;

  const auto fetched = release_fetch(settings);
  if (!fetched.ok()) return UpdateOutcome::CheckFailed;
  const auto offered = version_parse(fetched.value().version);
  if (!offered.ok()) return UpdateOutcome::CheckFailed;
  // An older offer counts as up to date as well, so this path does not downgrade: running 0.3.0
  // and offered 0.3.0-rc.1 compares as -1 and ends here.
  if (version_compare(offered.value(), running.value()) <= 0) return UpdateOutcome::UpToDate;
  // `release`, `entry` and `platform` all refer into `fetched`, which therefore has to live until
  // the function returns.
  const Release& release = fetched.value();
  const auto entry = release.platforms.find(settings.platform);
  if (entry == release.platforms.end()) return UpdateOutcome::CheckFailed;
  const ReleasePlatform& platform = entry->second;
  if (!ui.ask(offer_title(settings), offer_text(settings, release))) return UpdateOutcome::Declined;

  // This check and the signature parsing come before the download, so a folder that cannot be
  // written or a malformed signature costs the user no wait for the archive.
  if (!executable_replaceable(settings.executable).ok()) {
    ui.tell(kFailureTitle, not_replaceable_text(settings, release));
    return UpdateOutcome::NotReplaceable;
  }
  const auto signature = signature_parse_text_or_base64(platform.signature);
  if (!signature.ok()) {
    ui.tell(kFailureTitle, kNotVerifiedText);
    return UpdateOutcome::NotVerified;
  }

  const FetchResult archive = archive_download(settings, platform.url, ui);
  // Stopped comes from the user's own request, so no message follows; the remaining failures, an
  // oversized body included, share one text.
  if (archive.status == FetchStatus::Stopped) return UpdateOutcome::Cancelled;
  if (archive.status != FetchStatus::Ok) {
    ui.tell(kFailureTitle, kDownloadFailedText);
    return UpdateOutcome::DownloadFailed;
  }
  // The signed comment binds the archive to one release: a description that
  // offers an older or foreign build under a newer version is refused.
  if (signature_verify(key.value(), signature.value(), archive.body) != SignatureCheck::Valid ||
      signature.value().trusted_comment != release_comment(settings, release)) {
    ui.tell(kFailureTitle, kNotVerifiedText);
    return UpdateOutcome::NotVerified;
  }

  // The verified body itself becomes the application file; nothing is unpacked, so the url must
  // lead to the executable's own bytes.
  if (!util::write_file_atomic(settings.executable, archive.body).ok()) {
    ui.tell(kFailureTitle, kInstallFailedText);
    return UpdateOutcome::InstallFailed;
  }
  // Declining the restart still returns Installed, since the new file is already in place.
  if (ui.ask(kRestartTitle, kRestartText)) ui.restart(settings.executable);
  return UpdateOutcome::Installed;
}

}  // namespace

UpdateOutcome check_for_update(const UpdaterSettings& settings, UpdaterUi& ui) {
  try {
    return update_run(settings, ui);
  } catch (const std::exception&) {
    // Out of memory or a failing dialog: the update is dropped, nothing was
    // installed unless the atomic replacement had already completed.
    return UpdateOutcome::CheckFailed;
  }
}

}  // namespace quorvel::updater
