// DesktopUpdaterUi: forwards the updater's calls to the main loop.

#include "shell/updater_ui.h"

#include <future>
#include <thread>

#include "updater/install.h"

namespace quorvel::shell {
namespace {

// Shows a dialog on the main thread and waits on this one for its answer.
nlohmann::json answer_on_main(Desktop& desktop, std::function<void(Desktop::Done)> show) {
  auto answer = std::make_shared<std::promise<nlohmann::json>>();
  auto result = answer->get_future();
  desktop.post_to_main([show = std::move(show), answer] {
    show([answer](nlohmann::json value) { answer->set_value(std::move(value)); });
  });
  return result.get();
}

}  // namespace

bool DesktopUpdaterUi::ask(const std::string& title, const std::string& text) {
  const auto answer = answer_on_main(desktop_, [this, title, text](Desktop::Done done) {
    desktop_.show_question({title, text, MessageKind::Info, std::nullopt, std::nullopt}, QuestionButtons::YesNo,
                           std::move(done));
  });
  return answer.is_boolean() && answer.get<bool>();
}

void DesktopUpdaterUi::tell(const std::string& title, const std::string& text) {
  answer_on_main(desktop_, [this, title, text](Desktop::Done done) {
    desktop_.show_message({title, text, MessageKind::Warning, std::nullopt, std::nullopt}, std::move(done));
  });
}

void DesktopUpdaterUi::progress(std::uint64_t received, std::uint64_t total) {
  if (!progress_shown_) {
    progress_shown_ = true;
    cancelled_ = false;
    desktop_.post_to_main([this] {
      desktop_.show_progress("Downloading the update", "Downloading and verifying the new version...",
                             [this] { cancelled_ = true; });
    });
  }
  // Downloads report progress very often; the bar moves in steps of 0.1 %.
  const int per_mille = total > 0 ? static_cast<int>(received * 1000 / total) : -1;
  if (per_mille == posted_per_mille_ && per_mille >= 0) return;
  posted_per_mille_ = per_mille;
  const double fraction = per_mille < 0 ? -1.0 : per_mille / 1000.0;
  desktop_.post_to_main([this, fraction] { desktop_.set_progress(fraction); });
}

void DesktopUpdaterUi::progress_done() {
  if (!progress_shown_) return;
  progress_shown_ = false;
  posted_per_mille_ = -2;
  desktop_.post_to_main([this] { desktop_.hide_progress(); });
}

void DesktopUpdaterUi::restart(const std::string& executable) {
  // Nothing is saved at exit, so the new program can take over at once; the
  // call returns only when the new program did not start.
  updater::executable_restart(executable);
  tell("Ready to Restart",
       "The update is installed, but the application could not restart itself. Please start it again.");
}

void start_update_check(Desktop& desktop, updater::UpdaterSettings settings) {
  // The check may outlast the window and run(): the thread shares the desktop
  // adapter. Tasks of the UI object may still wait in the main loop when the
  // check ends, so the last reference is dropped there, after them.
  struct Held {
    explicit Held(std::shared_ptr<Desktop> shared) : desktop(std::move(shared)), ui(*desktop) {}
    std::shared_ptr<Desktop> desktop;
    DesktopUpdaterUi ui;
  };
  auto held = std::make_shared<Held>(desktop.shared_from_this());
  std::thread([held = std::move(held), settings = std::move(settings)]() mutable {
    updater::check_for_update(settings, held->ui);
    Desktop& main_loop = *held->desktop;
    main_loop.post_to_main([held = std::move(held)] {});
  }).detach();
}

}  // namespace quorvel::shell
