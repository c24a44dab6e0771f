// The page's channel into the program. A message is a JSON object, either
// {cmd, args?} for a back-end command or {service, args?} for a shell service,
// and gets exactly one reply, {"ok": value} or {"err": value}, on the main
// thread. Commands go through the router and run on the bridge's workers, never
// on the main thread: Serial commands in call order, Parallel ones side by side
// (WorkerPool); their replies come back through the main loop.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "commands/router.h"
#include "shell/desktop.h"
#include "shell/worker_pool.h"

namespace quorvel::shell {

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

  // Handles one message (JSON text) without waiting on the disk. `reply` is
  // called exactly once, on the main thread: before this returns (services,
  // malformed messages), or later from the main loop (commands).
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
