#!/usr/bin/env bash
# Builds everything into build/: the back end, the user interface (npm run
# build in ui/, run by CMake) compressed into build/quorvel, the headless
# runner, tests and benchmarks. Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build
