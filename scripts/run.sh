#!/usr/bin/env bash
# Sets everything up, builds, and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [[ -x build/quorvel ]]; then
  exec build/quorvel
fi
echo "The window is not built yet; starting the headless command runner (one JSON request per line)."
exec build/quorvel-headless
