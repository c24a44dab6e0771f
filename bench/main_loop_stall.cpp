// The longest stall of the window's main loop while the page queries a large
// script. A GLib main loop stands in for the window: a 4 ms timer plays the
// page's animation and records the longest gap between its ticks, while the
// page channel (shell::Bridge) receives the code and file commands a page
// sends when a 9 MB script is opened, replies coming back through the loop.
// Usage: quorvel_main_loop_stall [rounds]  (prints one line per round and the
// longest stall overall, in milliseconds)

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/guides_app.h"
#include "commands/router.h"
#include "shell/bridge.h"

namespace {

using Clock = std::chrono::steady_clock;
using quorvel::shell::Desktop;

double since_ms(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The longest single piece of work the main thread did for the channel: a
// handle() call or a task handed to the loop. Unlike the frame gaps, this does
// not grow when other processes compete for the processor.
double g_longest_main_work_ms = 0;

// The desktop services a page channel needs: only the hand-off to the loop.
class LoopDesktop final : public Desktop {
 public:
  void show_open_dialog(const quorvel::shell::OpenDialogOptions&, Done done) override { done(nullptr); }
  void show_save_dialog(const quorvel::shell::SaveDialogOptions&, Done done) override { done(nullptr); }
  void show_message(const quorvel::shell::MessageOptions&, Done done) override { done(nullptr); }
  void show_question(const quorvel::shell::MessageOptions&, quorvel::shell::QuestionButtons, Done done) override {
    done(false);
  }
  quorvel::errors::Result<quorvel::errors::Done> open_link(const std::string&) override {
    return quorvel::errors::Done{};
  }
  void show_progress(const std::string&, const std::string&, std::function<void()>) override {}
  void set_progress(double) override {}
  void hide_progress() override {}
  void post_to_main(std::function<void()> task) override {
    auto* owned = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          const auto start = Clock::now();
          (*static_cast<std::function<void()>*>(data))();
          g_longest_main_work_ms = std::max(g_longest_main_work_ms, since_ms(start));
          return G_SOURCE_REMOVE;
        },
        owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }
};

struct Frames {
  Clock::time_point last = Clock::now();
  double longest_ms = 0;
};

// A JavaScript file of about `bytes` bytes, many small functions.
std::string generated_script(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    text += "function handler" + n + "(event, options) {\n  const value" + n +
            " = options.items.map((item) => item.id + " + n + ");\n  if (event.type === 'click') { return value" + n +
            ".filter(Boolean).length; }\n  return {" + " total: value" + n + ".length, name: 'handler" + n +
            "' };\n}\n";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  namespace fs = std::filesystem;
  const fs::path project = fs::temp_directory_path() / ("quorvel-stall-" + std::to_string(::getpid()));
  fs::create_directories(project / "docs");
  std::ofstream(project / "quorvel.json") << R"({"directory": "docs", "exclude": []})";
  std::ofstream(project / "big.js") << generated_script(9u << 20);

  quorvel::app::GuidesApp app;
  const quorvel::commands::Router router(app);
  auto desktop = std::make_shared<LoopDesktop>();
  quorvel::shell::Bridge bridge(router, *desktop, "quorvel", "bench");
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);

  double overall = 0, overall_work = 0;
  const std::string open = R"({"cmd": "open_project", "args": {"path": ")" + project.string() + R"("}})";
  const std::string messages[] = {
      R"({"cmd": "get_file_content", "args": {"path": "big.js"}})",
      R"({"cmd": "symbols_for_file", "args": {"filePath": "big.js"}})",
      R"({"cmd": "find_symbol_in_position", "args": {"filePath": "big.js", "row": 1000, "column": 10}})",
      R"({"cmd": "get_files"})",
  };
  for (int round = 0; round < rounds; ++round) {
    Frames frames;
    int pending = 1 + static_cast<int>(std::size(messages));
    auto replied = [&](const std::string&) {
      if (--pending == 0) g_main_loop_quit(loop);
    };
    const guint timer = g_timeout_add(
        4,
        [](gpointer data) -> gboolean {
          auto* f = static_cast<Frames*>(data);
          const auto now = Clock::now();
          f->longest_ms = std::max(f->longest_ms, std::chrono::duration<double, std::milli>(now - f->last).count());
          f->last = now;
          return G_SOURCE_CONTINUE;
        },
        &frames);
    const auto start = Clock::now();
    // Time spent inside handle() is time the loop cannot draw: it counts
    // towards the first gap.
    frames.last = Clock::now();
    g_longest_main_work_ms = 0;
    for (const std::string* message = &open; message != std::end(messages);
         message = message == &open ? std::begin(messages) : message + 1) {
      const auto handle_start = Clock::now();
      bridge.handle(*message, replied);
      g_longest_main_work_ms = std::max(g_longest_main_work_ms, since_ms(handle_start));
    }
    if (pending > 0) g_main_loop_run(loop);
    g_source_remove(timer);
    const double total = since_ms(start);
    std::printf(
        "round %d: all answers after %.0f ms; longest gap between frames %.1f ms; longest main-thread work "
        "%.1f ms\n",
        round + 1, total, frames.longest_ms, g_longest_main_work_ms);
    overall = std::max(overall, frames.longest_ms);
    overall_work = std::max(overall_work, g_longest_main_work_ms);
  }
  std::printf("longest main-loop stall: %.1f ms; longest main-thread work: %.1f ms (a frame is 16.7 ms)\n", overall,
              overall_work);
  g_main_loop_unref(loop);
  fs::remove_all(project);
  return 0;
}
