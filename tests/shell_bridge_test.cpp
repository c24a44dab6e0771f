// The page channel without a window: message shapes, commands through the
// router (worker commands answered from the main loop), and the shell
// services with their arguments, against a recording desktop.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "fake_desktop.h"
#include "shell/bridge.h"
#include "test_support.h"

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// Drives the bridge the way a page would: a JSON message goes in through handle, and a callback
// receives an envelope holding either ok or err. Messages with cmd go to the router and those with
// service to the shell, whose dialogs and links end in a recording desktop. Command replies are
// posted to the main loop, so they arrive only once the test runs the desktop's main tasks. The
// last test builds its own bridge to add services supplied by the program.
class BridgeTest : public ::testing::Test {
 protected:
  // The reply to `message`: at once, or (for a command) from the main loop.
  Json reply_to(const std::string& message) {
    // Shared with the callback, so a reply that comes after this function has returned still has
    // somewhere to land.
    auto reply = std::make_shared<std::optional<std::string>>();
    bridge.handle(message, [reply, message](const std::string& envelope) {
      EXPECT_FALSE(*reply) << "second reply to " << message;
      *reply = envelope;
    });
    // Skipped when the message was answered inside handle. Otherwise the reply waits among the
    // posted main-loop tasks.
    if (!*reply) desktop.run_main_tasks();
    EXPECT_TRUE(*reply) << "no reply to " << message;
    // Without a reply the result is a null value, so the caller's own checks fail instead of an
    // empty optional being read.
    return *reply ? Json::parse(**reply) : Json();
  }

  app::GuidesApp app;
  commands::Router router{app};
  FakeDesktop desktop;
  // Kept last because it is built from the router and the desktop, and so it is also destroyed
  // before them. The two addresses are the feedback form and the community page, in that order.
  Bridge bridge{router, desktop, "quorvel", "0.2.10", {"https://forms.example.com/f", "https://chat.example.com/i"}};
};

TEST_F(BridgeTest, RefusesMessagesOfTheWrongShapeAndUnknownServices) {
  // These cover text that is not JSON, JSON that is not an object, a cmd or service that is not a
  // string, service names the bridge does not know, and arguments that are not an object.
  for (const char* message :
       {"not json", "[1]", "null", "{}", R"({"cmd": 3})", R"({"service": null})", R"({"service": "window_close"})",
        R"({"service": "hide"})", R"({"service": "shell_execute", "args": {"program": "sh"}})",
        R"({"service": "app_name", "args": [1]})"}) {
    const auto reply = reply_to(message);
    EXPECT_TRUE(reply.contains("err") && reply["err"].is_string()) << message << " → " << reply;
  }
}

TEST_F(BridgeTest, RoutesCommandsAndAnswersTheRoutersValues) {
  // The router's value is JSON text, and the envelope holds it as a value: null stays null and is
  // not wrapped as the string "null".
  EXPECT_EQ(reply_to(R"({"cmd": "get_documents"})"), Json::parse(R"({"ok": null})"));
  EXPECT_EQ(reply_to(R"({"cmd": "create_guide", "args": {"name": "x"}})"),
            Json::parse(R"({"err": "Could not create x.md: no project is open"})"));
  EXPECT_EQ(reply_to(R"({"cmd": "Open_Project", "args": {}})"),
            Json::parse(R"({"err": "command Open_Project not found"})"));
  EXPECT_EQ(reply_to(R"({"cmd": "open_project", "args": {"path": "/nowhere/at/all"}})"),
            Json::parse(R"({"err": "NoProjectFound"})"));
}

TEST_F(BridgeTest, CommandsRunOffTheMainThreadAndSavesLandInCallOrder) {
  testing::TempDir dir;
  dir.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
  dir.mkdir("docs");
  const std::string guide = (dir.path() / "docs/a.md").string();
  const Json open = {{"cmd", "open_project"}, {"args", {{"path", dir.path().string()}}}};
  // Has no lock: the test counts on callbacks running only inside run_main_tasks, on this thread.
  std::vector<std::string> replies;
  auto record = [&](const std::string& envelope) { replies.push_back(envelope); };
  // Nothing is answered on the calling thread: every command waits for the main loop.
  bridge.handle(open.dump(), record);
  for (int i = 0; i < 20; ++i) {
    const Json save = {{"cmd", "save_file_content"},
                       {"args", {{"path", guide}, {"content", "version " + std::to_string(i)}}}};
    bridge.handle(save.dump(), record);
  }
  const Json read = {{"cmd", "get_file_content"}, {"args", {{"path", guide}}}};
  bridge.handle(read.dump(), record);
  EXPECT_TRUE(replies.empty());
  // 22 replies are due: one for the open, 20 for the saves and one for the read. They may come in
  // several batches, so the loop goes on until all are in, and the assertion ends it when a pass
  // brings none.
  while (replies.size() < 22) {
    const auto before = replies.size();
    desktop.run_main_tasks();
    ASSERT_GT(replies.size(), before) << "no reply came";
  }
  // Index 0 is the reply to open_project, so the saves fill 1 to 20 and the read lands at 21.
  for (std::size_t i = 1; i <= 20; ++i) EXPECT_EQ(replies[i], R"({"ok":null})");
  // The read was called after the saves, so it sees the last one.
  EXPECT_EQ(replies[21], R"({"ok":"version 19"})");
  EXPECT_EQ(testing::read_text(guide), "version 19");
}

// get_files is a parallel command in the router. Even its failure, for want of an open project,
// comes back through the main loop and not from within handle.
TEST_F(BridgeTest, AnswersWorkerCommandsFromTheMainLoop) {
  std::optional<std::string> reply;
  bridge.handle(R"({"cmd": "get_files"})", [&](const std::string& envelope) { reply = envelope; });
  EXPECT_FALSE(reply);
  desktop.run_main_tasks();
  ASSERT_TRUE(reply);
  EXPECT_TRUE(Json::parse(*reply)["err"].is_string());
}

TEST_F(BridgeTest, ReportsTheApplicationsNameAndVersion) {
  EXPECT_EQ(reply_to(R"({"service": "app_name"})"), Json::parse(R"({"ok": "quorvel"})"));
  // A null args counts the same as leaving args out.
  EXPECT_EQ(reply_to(R"({"service": "app_version", "args": null})"), Json::parse(R"({"ok": "0.2.10"})"));
}

TEST_F(BridgeTest, ReportsTheFeedbackAddresses) {
  EXPECT_EQ(
      reply_to(R"({"service": "feedback_settings"})"),
      Json::parse(
          R"({"ok": {"form_url": "https://forms.example.com/f", "community_url": "https://chat.example.com/i"}})"));
}

TEST_F(BridgeTest, PassesDialogOptionsAndAnswersTheDialogsResult) {
  EXPECT_EQ(
      reply_to(R"({"service": "dialog_open", "args": {"directory": true, "multiple": true, "defaultPath": "/tmp"}})"),
      Json::parse(R"({"ok": ["/home/me/app"]})"));
  ASSERT_EQ(desktop.opened.size(), 1u);
  EXPECT_TRUE(desktop.opened[0].directory);
  EXPECT_TRUE(desktop.opened[0].multiple);
  EXPECT_EQ(desktop.opened[0].default_path, "/tmp");
  // An option the page leaves out stays unset and does not turn into an empty string.
  EXPECT_FALSE(desktop.opened[0].title);

  // The desktop's result is passed on as it is, so null gives an ok reply holding null and not an
  // error.
  desktop.open_result = nullptr;
  EXPECT_EQ(reply_to(R"({"service": "dialog_open"})"), Json::parse(R"({"ok": null})"));
  EXPECT_FALSE(desktop.opened[1].directory);

  EXPECT_EQ(reply_to(R"({"service": "dialog_save", "args": {"title": "Save"}})"), Json::parse(R"({"ok": null})"));
  EXPECT_EQ(reply_to(R"({"service": "dialog_ask", "args": {"message": "Sure?"}})"), Json::parse(R"({"ok": true})"));
  EXPECT_EQ(reply_to(R"({"service": "dialog_confirm", "args": {"message": "Sure?"}})"),
            Json::parse(R"({"ok": false})"));
  EXPECT_EQ(reply_to(R"({"service": "dialog_message", "args": {"title": "T", "message": "M", "kind": "error"}})"),
            Json::parse(R"({"ok": null})"));
  // Ask, confirm and message share this list in call order: the ask is at 0, the confirm at 1 and
  // the message at 2. The open and save dialogs are recorded elsewhere.
  ASSERT_EQ(desktop.messages.size(), 3u);
  EXPECT_EQ(desktop.messages[2].kind, MessageKind::Error);
  EXPECT_EQ(desktop.messages[2].title, "T");
  EXPECT_FALSE(desktop.messages[1].ok_label);

  // The page's okLabel and cancelLabel arrive as ok_label and cancel_label, in the fourth recorded
  // message.
  EXPECT_EQ(
      reply_to(
          R"({"service": "dialog_confirm", "args": {"message": "Discard?", "okLabel": "Discard", "cancelLabel": "Keep"}})"),
      Json::parse(R"({"ok": false})"));
  EXPECT_EQ(desktop.messages[3].ok_label, "Discard");
  EXPECT_EQ(desktop.messages[3].cancel_label, "Keep");
  EXPECT_TRUE(
      reply_to(R"({"service": "dialog_confirm", "args": {"message": "Discard?", "okLabel": 1}})")["err"].is_string());
}

// Arguments are checked before the desktop is called, so a wrong one gives an err reply and the
// recording lists stay empty.
TEST_F(BridgeTest, ShowsNoDialogWhenAnArgumentIsWrong) {
  for (const char* message : {R"({"service": "dialog_open", "args": {"directory": "yes"}})",
                              R"({"service": "dialog_save", "args": {"defaultPath": 3}})",
                              R"({"service": "dialog_message", "args": {"title": "no message"}})",
                              R"({"service": "dialog_ask", "args": {"message": ["x"]}})"}) {
    EXPECT_TRUE(reply_to(message)["err"].is_string()) << message;
  }
  EXPECT_TRUE(desktop.opened.empty());
  EXPECT_TRUE(desktop.saved.empty());
  EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(BridgeTest, OpensOnlyLinksThatMatchThePattern) {
  EXPECT_EQ(reply_to(R"({"service": "open_link", "args": {"url": "https://example.com/docs"}})"),
            Json::parse(R"({"ok": null})"));
  EXPECT_TRUE(reply_to(R"({"service": "open_link", "args": {"url": "ftp://example.com"}})")["err"].is_string());
  EXPECT_TRUE(reply_to(R"({"service": "open_link", "args": {}})")["err"].is_string());
  // One entry after three requests: the refused address and the missing one did not reach the
  // desktop.
  EXPECT_EQ(desktop.links, std::vector<std::string>{"https://example.com/docs"});
}

TEST(BridgeProgramServices, AnswerFromTheMainLoopWithTheirArgumentsAndCannotReplaceShellServices) {
  app::GuidesApp app;
  commands::Router router{app};
  FakeDesktop desktop;
  std::atomic<int> calls = 0;  // services run on the worker threads
  ProgramServices services;
  // Echoes its arguments, or fails with the text under fail, so both kinds of answer can be
  // followed into the envelope. The counter shows how many messages got this far.
  services["echo"] = [&calls](const Json& args) {
    ++calls;
    return args.contains("fail") ? ServiceAnswer{false, "failed: " + args["fail"].get<std::string>()}
                                 : ServiceAnswer{true, args};
  };
  // Takes a name the shell already owns. The shell's own version is still expected in the last
  // reply.
  services["app_version"] = [](const Json&) { return ServiceAnswer{true, "not the shell's"}; };
  Bridge bridge{router, desktop, "quorvel", "0.2.10", {}, services};

  // Each message's reply once the main loop has run the posted answers.
  auto replies_to = [&](std::initializer_list<const char*> messages) {
    // Sized before any message is sent and not resized later, because the callbacks hold a
    // reference to it. Each callback copies its own index, so replies may arrive in any order.
    std::vector<std::optional<std::string>> replies(messages.size());
    std::size_t at = 0;
    for (const char* message : messages) {
      bridge.handle(message, [&replies, at](const std::string& envelope) { replies[at] = envelope; });
      ++at;
    }
    // One pass may bring a single answer, so there are up to as many passes as messages, and
    // passes stop mattering once all replies are in. The bound lets a lost reply end as "no reply"
    // instead of hanging.
    for (std::size_t i = 0; i < replies.size(); ++i) {
      if (std::any_of(replies.begin(), replies.end(), [](const auto& reply) { return !reply; })) {
        desktop.run_main_tasks();
      }
    }
    std::vector<Json> parsed;
    parsed.reserve(replies.size());
    for (const auto& reply : replies) parsed.push_back(reply ? Json::parse(*reply) : Json("no reply"));
    return parsed;
  };

  const auto replies = replies_to({R"({"service": "echo", "args": {"path": "/a"}})", R"({"service": "echo"})",
                                   R"({"service": "echo", "args": {"fail": "disk full"}})",
                                   R"({"service": "echo", "args": [1]})", R"({"service": "app_version"})"});
  EXPECT_EQ(replies[0], Json::parse(R"({"ok": {"path": "/a"}})"));
  // A message without args reaches the service as an empty object.
  EXPECT_EQ(replies[1], Json::parse(R"({"ok": {}})"));
  EXPECT_EQ(replies[2], Json::parse(R"({"err": "failed: disk full"})"));
  EXPECT_TRUE(replies[3]["err"].is_string()) << replies[3];
  EXPECT_EQ(replies[4], Json::parse(R"({"ok": "0.2.10"})"));
  // Only the first three echo messages count. The array is refused beforehand, and app_version
  // does not touch the counter.
  EXPECT_EQ(calls, 3) << "arguments that are not an object never reach the service";
}

}  // namespace
}  // namespace quorvel::shell
