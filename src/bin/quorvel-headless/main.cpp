// quorvel-headless: the command router without a window. Reads one request
// per line on standard input, {"cmd": NAME, "args": VALUE}, and writes one
// answer per line, {"ok": VALUE} or {"err": VALUE}, in request order. The
// open project carries from line to line, as in one run of the application.

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/configuration.h"
#include "app/guides_app.h"
#include "commands/router.h"

int main() {
  std::ios::sync_with_stdio(false);
  quorvel::configuration::load_guide_config(quorvel::configuration::settings_file_path());
  quorvel::app::GuidesApp app;
  const quorvel::commands::Router router(app);

  auto reply_error = [](const std::string& text) {
    std::cout << "{\"err\":" << nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
              << "}\n";
  };

  std::string line;
  while (std::getline(std::cin, line)) {
    nlohmann::json request;
    try {
      request = nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception& error) {
      reply_error(std::string("request is not valid JSON: ") + error.what());
      std::cout.flush();
      continue;
    }
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
      reply_error("a request is a JSON object with a string \"cmd\" and an optional \"args\"");
      std::cout.flush();
      continue;
    }
    const auto args = request.find("args");
    const auto answer =
        router.call(request["cmd"].get<std::string>(), args == request.end() ? nullptr : &*args);
    std::cout << (answer.ok ? "{\"ok\":" : "{\"err\":") << answer.value << "}\n";
    std::cout.flush();
  }
  return 0;
}
