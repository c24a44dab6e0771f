#!/usr/bin/env bash
# Sets everything up, builds, checks formatting and lint (scripts/lint.sh),
# and runs every test: the back-end suites, the same suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, a short bounded run of each
# fuzz target, the UI's unit tests, the end-to-end suite that drives the real
# window (scripts/e2e.sh), and the Debian package: made by scripts/package.sh,
# checked, installed, started and removed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh
scripts/build.sh

echo "== formatting and lint"
scripts/lint.sh

echo "== back-end tests"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== back-end tests under sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF \
  -DQUORVEL_WINDOW=OFF >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_FUZZ=ON \
  -DQUORVEL_BENCH=OFF -DQUORVEL_TESTS=OFF -DQUORVEL_WINDOW=OFF >/dev/null
cmake --build build-fuzz
for target in build-fuzz/fuzz/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzzing $name for ${QUORVEL_FUZZ_SECONDS:-30} s"
  "$target" -max_total_time="${QUORVEL_FUZZ_SECONDS:-30}" -max_len=4096 -rss_limit_mb=2048 \
    -print_final_stats=0 "$corpus" "fuzz/seeds/$name" 2>"build-fuzz/$name.log" ||
    { tail -n 60 "build-fuzz/$name.log"; exit 1; }
done

echo "== UI unit tests"
(cd ui && npx vitest run)

echo "== end-to-end tests (Xvfb, WebKitWebDriver, build/quorvel)"
scripts/e2e.sh

echo "== Debian package (scripts/package.sh, tests/package_test.sh)"
deb=$(scripts/package.sh | tail -n1)
tests/package_test.sh "$deb"
