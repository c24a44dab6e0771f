// The updater's dialogs and download progress shown with the desktop's native
// dialogs. The updater runs on a thread of its own; every call here is handed
// to the main loop and waits for the user's answer there.
#pragma once

#include <atomic>
#include <string>

#include "shell/bridge.h"
#include "updater/updater.h"

namespace quorvel::shell {

class DesktopUpdaterUi final : public updater::UpdaterUi {
 public:
  explicit DesktopUpdaterUi(Desktop& desktop) : desktop_(desktop) {}

  bool ask(const std::string& title, const std::string& text) override;
  void tell(const std::string& title, const std::string& text) override;
  void progress(std::uint64_t received, std::uint64_t total) override;
  void progress_done() override;
  bool cancelled() override { return cancelled_; }
  void restart(const std::string& executable) override;

 private:
  Desktop& desktop_;
  std::atomic<bool> cancelled_{false};
  // Touched only by the updater's thread.
  bool progress_shown_ = false;
  int posted_per_mille_ = -2;  // the last fraction handed to the main loop
};

// Starts the once-per-run update check on a background thread with
// `settings` (the program passes UpdaterSettings::from_build()). Returns at
// once. `desktop` must be owned by a shared_ptr: the check keeps it alive
// until it has ended, however long the window and its owner last.
void start_update_check(Desktop& desktop, updater::UpdaterSettings settings);

}  // namespace quorvel::shell
