// quorvel-headless: the command router without a window. Reads one request
// per line on standard input, {"cmd": NAME, "args": VALUE}, and writes one
// answer per line, {"ok": VALUE} or {"err": VALUE}, in request order. The
// open project carries from line to line, as in one run of the application.

#include <exception>
#include <iostream>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <string>

#include "app/configuration.h"
#include "app/guides_app.h"
#include "commands/router.h"
#include "platform/platform.h"
#include "util/utf8.h"

namespace {

enum class LineRead { Line, TooLarge, End };

// Reads one request line. A line that does not fit in memory is skipped up to
// its end, and the memory it took is given back.
LineRead read_line(std::istream& in, std::string& line) {
  try {
    return std::getline(in, line) ? LineRead::Line : LineRead::End;
  } catch (const std::bad_alloc&) {
    std::string().swap(line);
    in.clear();
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return in ? LineRead::TooLarge : LineRead::End;
  } catch (const std::ios_base::failure&) {
    return LineRead::End;
  }
}

void reply_error(const std::string& text) {
  std::cout << "{\"err\":" << nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
            << "}\n";
}

void answer(const std::string& line, const quorvel::commands::Router& router) {
  nlohmann::json request;
  try {
    request = nlohmann::json::parse(line);
  } catch (const nlohmann::json::exception& error) {
    // The parser's message quotes what it read: a long token is shortened.
    return reply_error("request is not valid JSON: " + quorvel::util::shorten_for_message(error.what(), 300));
  }
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
    return reply_error("a request is a JSON object with a string \"cmd\" and an optional \"args\"");
  }
  const auto args = request.find("args");
  const auto result = router.call(request["cmd"].get<std::string>(), args == request.end() ? nullptr : &*args);
  std::cout << (result.ok ? "{\"ok\":" : "{\"err\":") << result.value << "}\n";
}

}  // namespace

int main() {
  quorvel::platform::keep_freed_memory_for_reuse();
  std::ios::sync_with_stdio(false);
  // Out of memory while reading a line surfaces as an exception, not as a
  // quietly failed stream.
  std::cin.exceptions(std::ios::badbit);
  quorvel::configuration::load_guide_config(quorvel::configuration::settings_file_path());
  quorvel::app::GuidesApp app;
  const quorvel::commands::Router router(app);

  std::string line;
  for (;;) {
    const LineRead read = read_line(std::cin, line);
    if (read == LineRead::End) break;
    if (read == LineRead::TooLarge) {
      reply_error("the request is too large to hold in memory");
    } else {
      try {
        answer(line, router);
      } catch (const std::bad_alloc&) {
        reply_error("the request is too large to handle in memory");
      } catch (const std::exception& error) {
        reply_error(quorvel::util::shorten_for_message(std::string("the request failed: ") + error.what(), 300));
      }
      // A huge line's buffer is not kept for the next one.
      if (line.capacity() > (std::size_t{1} << 20)) std::string().swap(line);
    }
    std::cout.flush();
  }
  return 0;
}
