// The native services a desktop layer offers the shell: file and message
// dialogs, link opening, a progress window and the hand-off to the main loop.
// src/shell/gtk/ implements it on Linux; tests use a recording fake.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "errors/errors.h"

namespace quorvel::shell {

struct OpenDialogOptions {
  bool directory = false;
  bool multiple = false;
  std::optional<std::string> title;
  std::optional<std::string> default_path;
};

struct SaveDialogOptions {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
};

enum class MessageKind { Info, Warning, Error };
enum class QuestionButtons { YesNo, OkCancel };

struct MessageOptions {
  std::optional<std::string> title;
  std::string message;
  MessageKind kind = MessageKind::Info;
  // Labels of a question's two buttons, in place of the standard pair.
  std::optional<std::string> ok_label;
  std::optional<std::string> cancel_label;
};

// The native services a desktop layer provides. Dialogs are shown without
// blocking and call `done` once, on the main thread, with their JSON result.
//
// The adapter is owned by a shared_ptr (shared_from_this), so work that may
// outlast the window, like the update check's thread, can keep it alive.
class Desktop : public std::enable_shared_from_this<Desktop> {
 public:
  using Done = std::function<void(nlohmann::json)>;
  virtual ~Desktop() = default;

  // Chosen paths: a string, an array of strings when `multiple`, or null.
  virtual void show_open_dialog(const OpenDialogOptions& options, Done done) = 0;
  // The chosen path, or null.
  virtual void show_save_dialog(const SaveDialogOptions& options, Done done) = 0;
  // null once dismissed.
  virtual void show_message(const MessageOptions& options, Done done) = 0;
  // true for yes/ok, false otherwise.
  virtual void show_question(const MessageOptions& options, QuestionButtons buttons, Done done) = 0;
  // Hands an (already allowed) link to the system; a failure's reason() says why.
  virtual errors::Result<errors::Done> open_link(const std::string& link) = 0;
  // Runs `task` on the main thread, later.
  virtual void post_to_main(std::function<void()> task) = 0;
  // A window with a progress bar and a Cancel button, until hide_progress.
  // `cancel` runs on the main thread when the user presses Cancel.
  virtual void show_progress(const std::string& title, const std::string& text, std::function<void()> cancel) = 0;
  // The bar's fraction, 0 to 1; below 0 when the total is unknown.
  virtual void set_progress(double fraction) = 0;
  virtual void hide_progress() = 0;
};

}  // namespace quorvel::shell
