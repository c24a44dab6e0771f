// quorvel: the desktop application. Start-up in order: the command line, the
// per-user settings, the shared state, the command router, then the shell with
// its one window, which runs until the window closes. A folder given on the
// command line is opened by the page at start (see program_services.h).
// `quorvel check` (the command-line link check) and `quorvel export` (the
// guides for a code host) run from src/check and open no window.

#include <cstdio>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/configuration.h"
#include "assets/assets.h"
#include "app/guides_app.h"
#include "check/check.h"
#include "check/export.h"
#include "command_line.h"
#include "commands/router.h"
#include "platform/platform.h"
#include "program_services.h"
#include "recent/recent_projects.h"
#include "recovery/recovery.h"
#include "shell/shell.h"
#include "shell/updater_ui.h"

namespace quorvel::embedded {
// The user interface's build output; generated at build time.
std::span<const assets::EmbeddedAsset> ui_assets();
// The application icon: hicolor theme folders of PNG sizes and the SVG.
std::span<const assets::EmbeddedAsset> icon_files();
}  // namespace quorvel::embedded

namespace {

// The PNG sizes of the application icon, for the window.
std::vector<std::string> window_icons() {
  std::vector<std::string> icons;
  const quorvel::assets::AssetTable table(quorvel::embedded::icon_files());
  for (const auto& file : quorvel::embedded::icon_files()) {
    if (!std::string_view(file.path).ends_with(".png")) continue;
    if (auto icon = table.find(file.path); icon && icon->path == file.path) icons.push_back(std::move(icon->content));
  }
  return icons;
}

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
  quorvel::platform::keep_freed_memory_for_reuse();
  // `quorvel check …` and `quorvel export …` run on the command line and never open a display.
  if (argc > 1 && std::string_view(argv[1]) == "check") {
    return quorvel::check::run_check(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
  }
  if (argc > 1 && std::string_view(argv[1]) == "export") {
    return quorvel::check::run_export(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
  }
  using quorvel::program::CommandLine;
  const auto line = quorvel::program::parse_command_line(
      std::span<const char* const>(const_cast<const char* const*>(argv) + 1, static_cast<std::size_t>(argc - 1)));
  switch (line.action) {
    case CommandLine::Action::Misuse: std::fprintf(stderr, "%s\n", line.problem.c_str()); return 2;
    case CommandLine::Action::Help: std::fputs(quorvel::program::help_text(QUORVEL_VERSION).c_str(), stdout); return 0;
    case CommandLine::Action::Version: std::puts("quorvel " QUORVEL_VERSION); return 0;
    case CommandLine::Action::Run: break;
  }
  const bool automation = line.automation;
  std::optional<std::string> startup_folder;
  if (line.folder) startup_folder = quorvel::program::absolute_folder(*line.folder);

  // 1. Settings: loaded (and created empty on first start); nothing reads the record later.
  const auto settings_file = quorvel::configuration::settings_file_path();
  [[maybe_unused]] const auto settings = quorvel::configuration::load_guide_config(settings_file);
  // 2. The shared state, with no project open.
  quorvel::app::GuidesApp app;
  // 3. The command router for every call from the page.
  const quorvel::commands::Router router(app);
  const quorvel::assets::AssetTable assets(quorvel::embedded::ui_assets());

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
  config.icons = window_icons();
  config.services = quorvel::program::program_services(
      std::move(startup_folder), quorvel::recent::recent_projects_file(settings_file),
      quorvel::recovery::recovery_folder(quorvel::configuration::data_folder()));
  config.on_setup = [automation](quorvel::shell::Desktop& desktop) {
    // The update check runs once, in the background; never under automation.
    if (!automation) quorvel::shell::start_update_check(desktop, quorvel::updater::UpdaterSettings::from_build());
    return true;
  };

  // 4. The shell and its event loop, until the window closes.
  if (const auto ran = quorvel::shell::run(config, router, assets); !ran.ok()) {
    std::fprintf(stderr, "quorvel: the application cannot run: %s\n", ran.error().reason().c_str());
    return 1;
  }
  return 0;
}
