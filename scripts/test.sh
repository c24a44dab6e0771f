#!/usr/bin/env bash
# Sets everything up, builds the programs the steps run, checks formatting and
# lint (scripts/lint.sh), and runs every test: the command-line test of
# build/quorvel, the back-end suites under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short bounded run of each fuzz target, the
# UI's unit tests, the end-to-end suite that drives the real window
# (scripts/e2e.sh), and the Debian package: made by scripts/package.sh,
# checked, installed, started and removed.
# Nothing is compiled twice where once serves: the back-end suites are built
# only in the sanitizer build, which is also the fuzz build (clang), and the
# package's build takes build/'s objects from ccache.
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
# build/ and build-package/ compile the same sources with the same flags, so
# the package's build takes the objects from the cache (paths relative to the
# checkout, the build folder left out of the key).
export CCACHE_DIR=$PWD/build/ccache CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
ccache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

step "build"
# What the later steps run from build/; the test suites are built below.
scripts/build.sh "${ccache[@]}" --target quorvel --target quorvel-headless --target quorvel-e2e-feedback

step "formatting and lint"
scripts/lint.sh

step "command-line test"
ctest --test-dir build --output-on-failure -R '^quorvel_command_line$'

step "back-end tests under sanitizers"
# One clang build for the suites and the fuzz targets. -O1 and line tables
# only (-g1): the sanitizers' reports keep their file and line, and the build
# takes far less time than at -O2 with full debug info. A unity build (each
# target's sources compiled a few to a file) halves the time again, since the
# tests' headers are read once a batch; build/ compiles each file alone, so a
# missing include still shows there.
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_FLAGS="-O1 -g1" \
  -DCMAKE_CXX_FLAGS="-O1 -g1" -DCMAKE_UNITY_BUILD=ON -DQUORVEL_FUZZ=ON -DQUORVEL_BENCH=OFF -DQUORVEL_WINDOW=OFF >/dev/null
cmake --build build-sanitize
# The guide reader opens JavaScriptCore with dlopen, so its threads keep
# their thread-local storage in blocks allocated at run time; clang 14's
# LeakSanitizer misreads where those blocks are under glibc 2.36 and crashes at
# exit. Leaving that storage untracked (intercept_tls_get_addr=0) only stops
# it being scanned for pointers, which could add a false report, never hide one.
ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

step "fuzz targets"
# Each fuzzer runs on one core, so as many run at once as there are cores.
fuzz() {  # fuzz <target>
  local name corpus
  name=$(basename "$1")
  corpus="build-sanitize/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzzing $name for ${QUORVEL_FUZZ_SECONDS:-30} s"
  "$1" -max_total_time="${QUORVEL_FUZZ_SECONDS:-30}" -max_len=4096 -rss_limit_mb=2048 \
    -artifact_prefix=build-sanitize/ -print_final_stats=0 "$corpus" "fuzz/seeds/$name" 2>"build-sanitize/$name.log" ||
    { tail -n 60 "build-sanitize/$name.log"; return 1; }
}
fuzz_pids=()
fuzz_failed=0
for target in build-sanitize/fuzz/fuzz_*; do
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
deb=$(scripts/package.sh "${ccache[@]}" | tail -n1)
tests/package_test.sh "$deb"
