// The application shell: the one window with its web view, the stored user
// interface, and the channel between the page and the back end. This header is
// the platform-neutral contract; a desktop layer (src/shell/gtk/ on Linux)
// implements `run` and the `Desktop` services, and nothing else knows GTK.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "commands/router.h"
#include "errors/errors.h"
#include "assets/assets.h"
#include "shell/bridge.h"

namespace quorvel::shell {

// Everything the program hands to the shell; carried in the program, never
// read from a file or the environment.
struct Config {
  std::string name;        // reported to the page ("app_name") and used in dialogs
  std::string version;     // reported to the page ("app_version")
  std::string identifier;  // reverse-domain application identifier
  std::string title;       // the window's title
  int width = 0;           // the window's inner size, logical pixels
  int height = 0;
  // Empty: the page comes from `assets` under the app's own scheme. Otherwise
  // the address of a development server (with its trailing "/") whose pages
  // are loaded instead and may use the channel.
  std::string dev_server_url;
  // The feedback dialog's addresses; the page may connect to the form's origin.
  FeedbackLinks feedback;
  // Started by WebKitWebDriver: allow automation and open windows only when a
  // WebDriver session asks for them.
  bool automation = false;
  // The window's icon: PNG files of one picture at several sizes; the
  // desktop picks the size it shows.
  std::vector<std::string> icons;
  // Services of the program that the page may call besides the shell's own.
  ProgramServices services;
  // Runs once after the shell is set up and before the window opens, with the
  // desktop services; a false result ends the start with a failure. Long work
  // (the update check) must be started in the background from here.
  std::function<bool(Desktop&)> on_setup;
};

// Runs the shell until its last window closes. Fails with Unavailable when the
// shell cannot start (no display, for example), its reason() saying why.
errors::Result<errors::Done> run(const Config& config, const commands::Router& router,
                                 const assets::AssetTable& assets);

}  // namespace quorvel::shell
