// The updater's dialogs through the desktop: calls from the updater's thread
// wait for answers given on the main loop; progress is shown, thinned out and
// can be cancelled; the background check keeps the desktop alive while it runs.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <nlohmann/json.hpp>

#include "fake_desktop.h"
#include "shell/updater_ui.h"
#include "update_server.h"
#include "updater/release.h"

namespace quorvel::shell {
namespace {

TEST(DesktopUpdaterUi, QuestionsWaitForTheMainLoopsAnswer) {
  FakeDesktop desktop;
  DesktopUpdaterUi ui(desktop);
  for (const bool answer : {true, false}) {
    desktop.question_answer = answer;
    auto asked = std::async(std::launch::async,
                            [&] { return ui.ask("A new version of quorvel is available! ", "text"); });
    desktop.run_main_tasks();
    EXPECT_EQ(asked.get(), answer);
  }
  ASSERT_EQ(desktop.messages.size(), 2u);
  EXPECT_EQ(desktop.messages[0].title, "A new version of quorvel is available! ");
  EXPECT_EQ(desktop.messages[0].message, "text");

  auto told = std::async(std::launch::async, [&] { ui.tell("Update not installed", "why"); });
  desktop.run_main_tasks();
  told.get();
  EXPECT_EQ(desktop.messages.back().title, "Update not installed");
}

TEST(DesktopUpdaterUi, ProgressIsShownThinnedAndCancellable) {
  FakeDesktop desktop;
  DesktopUpdaterUi ui(desktop);
  ui.progress(0, 0);
  for (std::uint64_t received = 0; received <= 1000000; received += 1000) ui.progress(received, 1000000);
  while (true) {
    std::lock_guard lock(desktop.mutex);
    if (desktop.main_tasks.empty()) break;
    auto task = std::move(desktop.main_tasks.front());
    desktop.main_tasks.pop_front();
    task();
  }
  EXPECT_EQ(desktop.progress_titles.size(), 1u);
  ASSERT_EQ(desktop.fractions.size(), 1002u);  // unknown, then 0.0 % to 100.0 %
  EXPECT_LT(desktop.fractions.front(), 0);
  EXPECT_DOUBLE_EQ(desktop.fractions.back(), 1.0);

  EXPECT_FALSE(ui.cancelled());
  ASSERT_TRUE(desktop.cancel_progress);
  desktop.cancel_progress();
  EXPECT_TRUE(ui.cancelled());
  ui.progress_done();
  desktop.run_main_tasks();
  EXPECT_FALSE(desktop.cancel_progress);
}

// The window's owner (run()'s frame) lets go of the desktop while the check
// is still fetching: the check must keep using a live desktop (a reference to
// the freed one fails here, and under AddressSanitizer), and let it go once
// it has ended, behind its last task on the main loop.
TEST(UpdateCheck, KeepsTheDesktopAliveUntilItEndsAndNoLonger) {
  testing::HttpServer server;
  const auto key = testing::SigningKey::generate();
  updater::UpdaterSettings settings;
  settings.app_name = "quorvel";
  settings.app_version = "0.2.10";
  settings.endpoint = server.url("/latest.json");
  settings.public_key = key.public_key_base64();
  settings.platform = updater::platform_key_current();
  settings.executable = "/nonexistent/quorvel";
  settings.allow_loopback_http = true;
  const nlohmann::json description = {
      {"version", "0.3.0"},
      {"notes", std::string(40000, 'n')},
      {"platforms", {{settings.platform, {{"url", server.url("/quorvel")}, {"signature", "unused"}}}}},
  };
  // Slow: three chunks 100 ms apart, so the owner has gone before the offer.
  server.answer("/latest.json", {200, description.dump(), 0, std::chrono::milliseconds(100)});

  std::weak_ptr<FakeDesktop> watched;
  {
    auto owner = std::make_shared<FakeDesktop>();
    owner->question_answer = false;
    watched = owner;
    start_update_check(*owner, settings);
  }
  const auto desktop = watched.lock();
  ASSERT_TRUE(desktop) << "the check let the desktop go while running";
  desktop->run_main_tasks();  // the offer, declined
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].title, "A new version of quorvel is available! ");
  desktop->run_main_tasks();  // the check's last task: it lets go
  EXPECT_EQ(desktop.use_count(), 1) << "the ended check still holds the desktop";
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/latest.json"});
}

}  // namespace
}  // namespace quorvel::shell
