// The page's channel into the program. A message is a JSON object, either
// {cmd, args?} for a back-end command or {service, args?} for a shell service,
// and gets exactly one reply, {"ok": value} or {"err": value}, on the main
// thread. Commands go through the router: synchronous ones in call order on
// the calling (main) thread, worker commands on the bridge's worker pool.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/router.h"
#include "shell/worker_pool.h"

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
class Desktop {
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
  // Hands an (already allowed) link to the system; an error text on failure.
  virtual std::optional<std::string> open_link(const std::string& link) = 0;
  // Runs `task` on the main thread, later.
  virtual void post_to_main(std::function<void()> task) = 0;
  // A window with a progress bar and a Cancel button, until hide_progress.
  // `cancel` runs on the main thread when the user presses Cancel.
  virtual void show_progress(const std::string& title, const std::string& text, std::function<void()> cancel) = 0;
  // The bar's fraction, 0 to 1; below 0 when the total is unknown.
  virtual void set_progress(double fraction) = 0;
  virtual void hide_progress() = 0;
};

// The build's addresses for the feedback dialog, reported to the page
// ("feedback_settings"); each empty when the build sets none.
struct FeedbackLinks {
  std::string form_url;       // the feedback form's response address
  std::string community_url;  // the community's invitation page
};

// A service that the program adds to the shell's own: it gets the message's
// argument object (empty when none was sent) and answers on a worker thread,
// so it may touch files.
struct ServiceAnswer {
  bool ok = true;
  nlohmann::json value;  // the result, or the error text when !ok
};
using ProgramService = std::function<ServiceAnswer(const nlohmann::json& args)>;
using ProgramServices = std::map<std::string, ProgramService, std::less<>>;

class Bridge {
 public:
  // The reply envelope as JSON text: {"ok":...} or {"err":...}.
  using Reply = std::function<void(const std::string&)>;

  Bridge(const commands::Router& router, Desktop& desktop, std::string name, std::string version,
         FeedbackLinks feedback = {}, ProgramServices services = {});

  // Handles one message (JSON text). `reply` is called exactly once, on the
  // main thread: before this returns, or later from the main loop.
  void handle(const std::string& message, Reply reply);

 private:
  const commands::Router& router_;
  Desktop& desktop_;
  std::string name_;
  std::string version_;
  FeedbackLinks feedback_;
  ProgramServices services_;
  WorkerPool workers_;
};

}  // namespace quorvel::shell
