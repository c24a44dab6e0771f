// quorvel: the desktop application. Start-up in order: the per-user settings,
// the shared state, the command router, then the shell with its one window,
// which runs until the window closes. The only switch, --automation, is for
// WebKitWebDriver, which passes it when it starts the program.

#include <cstdio>
#include <span>
#include <string_view>

#include "app/configuration.h"
#include "app/guides_app.h"
#include "commands/router.h"
#include "shell/shell.h"
#include "shell/updater_ui.h"

namespace quorvel::embedded {
// The user interface's build output; generated at build time.
std::span<const shell::EmbeddedAsset> ui_assets();
}  // namespace quorvel::embedded

namespace {

constexpr std::string_view kAutomationSwitch = "--automation";

#ifdef QUORVEL_DEV_SERVER_URL
constexpr const char* kDevServerUrl = QUORVEL_DEV_SERVER_URL;
#else
constexpr const char* kDevServerUrl = "";
#endif

// Build settings (CMake cache variables); empty when the build sets none.
constexpr const char* kFeedbackFormUrl = QUORVEL_FEEDBACK_FORM_URL;
constexpr const char* kCommunityUrl = QUORVEL_COMMUNITY_URL;

}  // namespace

int main(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != kAutomationSwitch) {
      std::fprintf(stderr, "quorvel: unknown argument %s (the only switch is --automation, used by WebKitWebDriver)\n",
                   argv[i]);
      return 2;
    }
    automation = true;
  }

  // 1. Settings: loaded (and created empty on first start); nothing reads the record later.
  [[maybe_unused]] const auto settings = quorvel::configuration::load_guide_config(quorvel::configuration::settings_file_path());
  // 2. The shared state, with no project open.
  quorvel::app::GuidesApp app;
  // 3. The command router for every call from the page.
  const quorvel::commands::Router router(app);
  const quorvel::shell::AssetTable assets(quorvel::embedded::ui_assets());

  quorvel::shell::Config config;
  config.name = "quorvel";
  config.version = QUORVEL_VERSION;
  config.identifier = "dev.quorvel.app";
  config.title = "Quorvel";
  config.width = 1600;
  config.height = 1100;
  config.dev_server_url = kDevServerUrl;
  config.feedback = {kFeedbackFormUrl, kCommunityUrl};
  config.automation = automation;
  config.on_setup = [automation](quorvel::shell::Desktop& desktop) {
    // The update check runs once, in the background; never under automation.
    if (!automation) quorvel::shell::start_update_check(desktop);
    return true;
  };

  // 4. The shell and its event loop, until the window closes.
  if (const auto failure = quorvel::shell::run(config, router, assets)) {
    std::fprintf(stderr, "quorvel: the application cannot run: %s\n", failure->c_str());
    return 1;
  }
  return 0;
}
