// The updater: once after start it fetches the release description, and when
// a newer version is offered and the user agrees it downloads the archive,
// verifies its minisign signature against the key built into the program,
// replaces the application file and offers a restart. Check failures are
// silent; nothing unverified is ever installed. Dialogs go through UpdaterUi.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel::updater {

struct UpdaterSettings {
  std::string app_name;     // shown in the dialogs
  std::string app_version;  // the running version, a semantic version
  std::string endpoint;     // URL of latest.json; empty switches the updater off
  std::string public_key;   // base64 of the two-line minisign public-key file; empty switches it off
  std::string platform;     // key of this system's entry in `platforms`
  std::string executable;   // the application file an update replaces
  std::uint64_t max_description_bytes = 1 << 20;
  std::uint64_t max_archive_bytes = std::uint64_t{512} << 20;
  // Lets tests serve over plain http on 127.0.0.1; never set by from_build().
  bool allow_loopback_http = false;

  // The settings this program was built with: name "quorvel", the project
  // version, the endpoint and key given to CMake, platform_key_current() and
  // platform::executable_path().
  static UpdaterSettings from_build();
};

// The dialogs and the progress display, implemented by the window shell and
// by tests. check_for_update calls them on its own (background) thread; a
// shell forwards each to its main loop and waits for the answer.
class UpdaterUi {
 public:
  virtual ~UpdaterUi() = default;
  // A yes/no dialog; true for yes.
  virtual bool ask(const std::string& title, const std::string& text) = 0;
  // A message with one button; returns once it is dismissed or shown.
  virtual void tell(const std::string& title, const std::string& text) = 0;
  // Download progress: bytes received and the total (0 when unknown). The
  // first call (0, 0) comes before the download starts.
  virtual void progress(std::uint64_t received, std::uint64_t total) = 0;
  // The download ended (finished, failed or cancelled); hide the progress.
  virtual void progress_done() = 0;
  // Polled during the download; true stops it and nothing is installed.
  virtual bool cancelled() = 0;
  // The user asked to restart after the install: close the window and call
  // executable_restart(executable).
  virtual void restart(const std::string& executable) = 0;
};

enum class UpdateOutcome {
  Disabled,        // no endpoint, or a key or running version that does not parse
  CheckFailed,     // network, HTTP, JSON, version or platform problem: nothing shown
  UpToDate,        // the offered version is not newer
  Declined,        // the user said no
  NotReplaceable,  // the application file cannot be replaced; the user was told
  Cancelled,       // the user stopped the download
  DownloadFailed,  // the download broke off or failed; the user was told
  NotVerified,     // malformed signature, another key, or a mismatch; the user was told
  InstallFailed,   // writing the new file failed; the old one is unchanged; the user was told
  Installed,       // the new file is in place (restart offered)
};

// An archive is installed only when its minisign signature verifies against
// the built-in key and its trusted comment is exactly
// "APP_NAME VERSION PLATFORM" of the offered release.
//
// Runs the whole update check once. Blocks for as long as the network and the
// dialogs take, so the shell runs it on a thread of its own after the window is
// shown, with a UpdaterUi that outlives the thread:
//   std::thread([&ui] { check_for_update(UpdaterSettings::from_build(), ui); }).detach();
// Never throws.
UpdateOutcome check_for_update(const UpdaterSettings& settings, UpdaterUi& ui);

}  // namespace quorvel::updater
