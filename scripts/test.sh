#!/usr/bin/env bash
# Sets everything up, builds, checks formatting and lint (scripts/lint.sh),
# and runs every test: the back-end suites, the same suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, a short bounded run of each
# fuzz target, the UI's unit tests, the end-to-end suite that drives the real
# window (scripts/e2e.sh), and the Debian package: made by scripts/package.sh,
# checked, installed, started and removed.
# Each step's time is printed at the end, also when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

timings=()
step_name=
step_start=$SECONDS
step() {  # step <name>: ends the step before and starts this one
  if [[ -n $step_name ]]; then timings+=("$(printf '%5d s  %s' $((SECONDS - step_start)) "$step_name")"); fi
  step_name=$1
  step_start=$SECONDS
  [[ -z $step_name ]] || echo "== $step_name"
}
report_times() {
  local status=$?
  step ""
  echo "== step times (total $SECONDS s)"
  printf '%s\n' "${timings[@]}"
  return "$status"
}
trap report_times EXIT

step "setup"
scripts/setup.sh
step "build"
scripts/build.sh

step "formatting and lint"
scripts/lint.sh

step "back-end tests"
ctest --test-dir build --output-on-failure -j "$jobs"

step "back-end tests under sanitizers"
# -O1 and line tables only (-g1): the sanitizers' reports keep their file and
# line, and the build takes far less time than at -O2 with full debug info.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_FLAGS="-O1 -g1" -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF -DQUORVEL_WINDOW=OFF >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j "$jobs"

step "fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_FUZZ=ON \
  -DQUORVEL_BENCH=OFF -DQUORVEL_TESTS=OFF -DQUORVEL_WINDOW=OFF >/dev/null
cmake --build build-fuzz
# Each fuzzer runs on one core, so as many run at once as there are cores.
fuzz() {  # fuzz <target>
  local name corpus
  name=$(basename "$1")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzzing $name for ${QUORVEL_FUZZ_SECONDS:-30} s"
  "$1" -max_total_time="${QUORVEL_FUZZ_SECONDS:-30}" -max_len=4096 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/ -print_final_stats=0 "$corpus" "fuzz/seeds/$name" 2>"build-fuzz/$name.log" ||
    { tail -n 60 "build-fuzz/$name.log"; return 1; }
}
fuzz_pids=()
fuzz_failed=0
for target in build-fuzz/fuzz/fuzz_*; do
  [[ -x "$target" ]] || continue
  if ((${#fuzz_pids[@]} >= jobs)); then
    wait "${fuzz_pids[0]}" || fuzz_failed=1
    fuzz_pids=("${fuzz_pids[@]:1}")
  fi
  fuzz "$target" &
  fuzz_pids+=($!)
done
for pid in "${fuzz_pids[@]}"; do wait "$pid" || fuzz_failed=1; done
((fuzz_failed == 0))

step "UI unit tests"
(cd ui && npx vitest run)

step "end-to-end tests (Xvfb, WebKitWebDriver, build/quorvel)"
scripts/e2e.sh

step "Debian package (scripts/package.sh, tests/package_test.sh)"
deb=$(scripts/package.sh | tail -n1)
tests/package_test.sh "$deb"
