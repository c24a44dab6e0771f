// The command router: one entry point for every front (the window, the
// headless runner, tests). It selects a command by name, decodes its arguments
// and runs its handler, turning the result into one JSON answer.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/guides_app.h"

namespace quorvel::commands {

// One answer: a success or failure value, as JSON text.
struct Answer {
  bool ok;
  std::string value;

  bool operator==(const Answer&) const = default;
};

class Router {
 public:
  explicit Router(app::GuidesApp& app) : app_(app) {}

  // How a command's work may be scheduled against others: Serial commands
  // write or depend on the order of calls and run one at a time in call order;
  // Parallel ones only read and may run side by side, after the Serial
  // commands called before them.
  enum class Order { Serial, Parallel };

  // A routed call: the answer when routing failed (unknown command, bad
  // arguments), else the work that yields the answer. The work may touch the
  // disk or parse for a long time, so a window runs it off its main thread.
  struct Call {
    std::optional<Answer> answer;
    std::function<Answer()> work;
    Order order = Order::Serial;
  };

  // Routes one call without running it. `args` is the argument value, or null
  // when the call carried none.
  Call route(std::string_view name, const nlohmann::json* args) const;

  // Routes and completes a call on this thread.
  Answer call(std::string_view command, const nlohmann::json* args) const;

 private:
  app::GuidesApp& app_;
};

}  // namespace quorvel::commands
