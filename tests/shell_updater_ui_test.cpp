// The updater's dialogs through the desktop: calls from the updater's thread
// wait for answers given on the main loop; progress is shown, thinned out and
// can be cancelled.

#include <gtest/gtest.h>

#include <future>

#include "fake_desktop.h"
#include "shell/updater_ui.h"

namespace quorvel::shell {
namespace {

TEST(DesktopUpdaterUi, QuestionsWaitForTheMainLoopsAnswer) {
  FakeDesktop desktop;
  DesktopUpdaterUi ui(desktop);
  for (const bool answer : {true, false}) {
    desktop.question_answer = answer;
    auto asked = std::async(std::launch::async, [&] { return ui.ask("A new version of quorvel is available! ", "text"); });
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

}  // namespace
}  // namespace quorvel::shell
