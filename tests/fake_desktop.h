// A recording Desktop for tests: dialogs answer at once with set results,
// and tasks for the main loop wait in a queue until the test runs them.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/bridge.h"

namespace quorvel::shell {

using Json = nlohmann::json;

class FakeDesktop final : public Desktop {
 public:
  void show_open_dialog(const OpenDialogOptions& options, Done done) override {
    opened.push_back(options);
    done(open_result);
  }
  void show_save_dialog(const SaveDialogOptions& options, Done done) override {
    saved.push_back(options);
    done(Json(nullptr));
  }
  void show_message(const MessageOptions& options, Done done) override {
    messages.push_back(options);
    done(Json(nullptr));
  }
  void show_question(const MessageOptions& options, QuestionButtons buttons, Done done) override {
    messages.push_back(options);
    done(Json(question_answer.value_or(buttons == QuestionButtons::YesNo)));
  }
  errors::Result<errors::Done> open_link(const std::string& link) override {
    links.push_back(link);
    return errors::Done{};
  }
  void show_progress(const std::string& title, const std::string&, std::function<void()> cancel) override {
    progress_titles.push_back(title);
    cancel_progress = std::move(cancel);
  }
  void set_progress(double fraction) override { fractions.push_back(fraction); }
  void hide_progress() override { cancel_progress = nullptr; }
  void post_to_main(std::function<void()> task) override {
    std::lock_guard lock(mutex);
    main_tasks.push_back(std::move(task));
  }

  // Runs the tasks handed to the main loop, waiting up to a few seconds for one.
  void run_main_tasks() {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard lock(mutex);
        if (!main_tasks.empty()) {
          auto task = std::move(main_tasks.front());
          main_tasks.pop_front();
          task();
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  Json open_result = Json::array({"/home/me/app"});
  std::vector<OpenDialogOptions> opened;
  std::vector<SaveDialogOptions> saved;
  std::vector<MessageOptions> messages;
  std::vector<std::string> links;
  std::optional<bool> question_answer;
  std::vector<std::string> progress_titles;
  std::vector<double> fractions;
  std::function<void()> cancel_progress;
  std::mutex mutex;
  std::deque<std::function<void()>> main_tasks;
};

}  // namespace quorvel::shell
