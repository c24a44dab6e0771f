#!/usr/bin/env bash
# Builds everything into build/: the back end, the user interface (npm run
# build in ui/, run by CMake) compressed into build/quorvel, the headless
# runner, tests and benchmarks. `--target <name>` (repeatable) builds only
# those targets; other arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
configure_args=()
build_args=()
while (($#)); do
  if [[ $1 == --target && $# -ge 2 ]]; then
    build_args+=(--target "$2")
    shift 2
  else
    configure_args+=("$1")
    shift
  fi
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure_args[@]}" >/dev/null
cmake --build build "${build_args[@]}"
