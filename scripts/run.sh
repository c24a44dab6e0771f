#!/usr/bin/env bash
# Sets everything up, builds, and starts the application (build/quorvel) on
# the current display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run: no display (DISPLAY and WAYLAND_DISPLAY are unset). Without a desktop session," >&2
  echo "run: start it on a virtual X server instead: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
exec build/quorvel
