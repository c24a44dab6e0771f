// The updater settings fixed when the program is built: the endpoint and the
// public key come from CMake cache variables (see the README's Updates section).

#include "platform/platform.h"
#include "updater/release.h"
#include "updater/updater.h"

#ifndef QUORVEL_UPDATER_ENDPOINT
#error "QUORVEL_UPDATER_ENDPOINT must be defined by the build"
#endif
#ifndef QUORVEL_UPDATER_PUBLIC_KEY
#error "QUORVEL_UPDATER_PUBLIC_KEY must be defined by the build"
#endif
#ifndef QUORVEL_APP_VERSION
#error "QUORVEL_APP_VERSION must be defined by the build"
#endif

namespace quorvel::updater {

UpdaterSettings UpdaterSettings::from_build() {
  UpdaterSettings settings;
  settings.app_name = "quorvel";
  settings.app_version = QUORVEL_APP_VERSION;
  settings.endpoint = QUORVEL_UPDATER_ENDPOINT;
  settings.public_key = QUORVEL_UPDATER_PUBLIC_KEY;
  settings.platform = platform_key_current();
  // Left empty when unknown: the updater then finds the file not replaceable.
  if (auto executable = platform::executable_path()) settings.executable = std::move(*executable);
  return settings;
}

}  // namespace quorvel::updater
