#pragma once

#include <span>

#include "assets/assets.h"

namespace quorvel::testing {

// The files of tests/fixtures/ui-assets, embedded as the window's assets are.
std::span<const assets::EmbeddedAsset> fixture_assets();

}  // namespace quorvel::testing
