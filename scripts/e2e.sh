#!/usr/bin/env bash
# Runs the end-to-end suite (ui/e2e) against build/quorvel: starts Xvfb and
# WebKitWebDriver, lets webdriverio drive the real window through WebKit's
# automation mode, and stops everything in order on the way out: the tests
# delete their sessions (which closes the app), then the driver's process
# group, then Xvfb. Every step is bounded in time.
# QUORVEL_MEASURE=1 runs the measurements (ui/e2e/*.measure.ts) instead, and
# QUORVEL_SMOKE=1 the smoke case (ui/e2e/*.smoke.ts) of an installed program
# named by QUORVEL_BINARY; with arguments, runs that command (from ui/) in the
# same environment.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
binary=${QUORVEL_BINARY:-$root/build/quorvel}
[[ -x $binary ]] || { echo "e2e: $binary is missing; run scripts/build.sh first" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
driver_pid=
stop_all() {
  if [[ -n $driver_pid ]]; then
    kill -TERM -- "-$driver_pid" 2>/dev/null || true
    timeout 10 tail --pid="$driver_pid" -f /dev/null 2>/dev/null || kill -KILL -- "-$driver_pid" 2>/dev/null || true
  fi
  if [[ -n $xvfb_pid ]]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    timeout 10 tail --pid="$xvfb_pid" -f /dev/null 2>/dev/null || kill -KILL "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_all EXIT

wait_for() {  # wait_for <seconds> <what> <command...>
  local deadline=$((SECONDS + $1)) what=$2
  shift 2
  until "$@" 2>/dev/null; do
    ((SECONDS < deadline)) || { echo "e2e: $what did not start within the time limit" >&2; return 1; }
    sleep 0.1
  done
}

# A private X server; it writes its display number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1700x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 15 Xvfb test -s "$work/display" || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# No session bus, accessibility bus or settings daemon may be started (they
# would outlive the run); the app's settings file and its data (recovery
# copies) go to scratch folders.
export NO_AT_BRIDGE=1 GTK_A11Y=none GSETTINGS_BACKEND=memory
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
setsid WebKitWebDriver --host=127.0.0.1 --port="$port" >"$work/driver.log" 2>&1 &
driver_pid=$!
wait_for 15 WebKitWebDriver bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" || { cat "$work/driver.log" >&2; exit 1; }

mkdir -p build/screenshots
status=0
if ((!$#)); then
  (cd ui && npx tsc -p e2e)
  set -- npx vitest run --config e2e/vitest.config.ts
fi
# The feedback cases use the same program built to send feedback to a form they serve;
# the exported site is read in WebKit's own small browser.
site_browser=$(dpkg -L libwebkit2gtk-4.1-0 2>/dev/null | grep '/MiniBrowser$' | head -n1 || true)
(cd ui && QUORVEL_BINARY="$binary" QUORVEL_FEEDBACK_BINARY="$root/build/tests/quorvel-e2e-feedback" \
  QUORVEL_SITE_BROWSER="$site_browser" QUORVEL_DRIVER_PORT="$port" QUORVEL_SCREENSHOTS="$root/build/screenshots" \
  timeout --kill-after=10 "${QUORVEL_E2E_SECONDS:-800}" "$@") || status=$?
if ((status != 0)); then
  echo "e2e: failed (status $status); WebKitWebDriver's log:" >&2
  tail -n 40 "$work/driver.log" >&2
fi
exit "$status"
