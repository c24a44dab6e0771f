#!/usr/bin/env bash
# Checks formatting and lint: clang-format and clang-tidy on the C++ sources
# (clang-tidy over build/compile_commands.json, so build first), Prettier and
# ESLint on the user interface. `scripts/lint.sh --fix` applies the two
# formatters instead (clang-format -i, prettier --write) and checks nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=false
case "${1:-}" in
  --fix) fix=true ;;
  "") ;;
  *) echo "usage: scripts/lint.sh [--fix]" >&2; exit 2 ;;
esac

# The project's own C++ files, tracked or new (ignored files left out).
mapfile -t cpp_files < <(git ls-files --cached --others --exclude-standard -- \
  'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'fuzz/*.cpp' 'fuzz/*.h' 'tools/*.cpp' 'tools/*.h' | sort -u)

if $fix; then
  clang-format -i "${cpp_files[@]}"
  (cd ui && npx prettier --write --log-level warn .)
  exit 0
fi

status=0

echo "== clang-format"
clang-format --dry-run -Werror "${cpp_files[@]}" || status=1

echo "== clang-tidy"
if [[ ! -f build/compile_commands.json ]]; then
  echo "lint: build/compile_commands.json is missing: run scripts/build.sh first" >&2
  exit 1
fi
# Every translation unit of ours in the build (generated sources and the
# grammars' C files left out); a finding is an error (.clang-tidy). The fuzz
# targets are only in the clang sanitizer build, so they are only formatted here.
# Most of the checks' time goes to the headers every source includes, so the
# checks read each target's sources a few to a translation unit
# (scripts/tidy_batches.py). The static analyser follows paths only through a
# translation unit's main file, so it reads the program's sources one by one;
# tests, benchmarks and tools go without it.
root=$(pwd)
ours="^$root/(src|tests|bench|tools)/"
tidy() {  # tidy <compile database folder> <file regex> [clang-tidy option...]
  run-clang-tidy -p "$1" -j "${QUORVEL_LINT_JOBS:-2}" -quiet -header-filter="$ours" "${@:3}" "$2" 2>&1 |
    { grep -vE $'^(\e\\[[0-9;]*m)*(clang-tidy(-[0-9]+)? |[0-9]+ warnings?( and [0-9]+ errors?)? generated\\.$)' || true; }
}
python3 scripts/tidy_batches.py build build/tidy-batches "$ours"
tidy build/tidy-batches . '-checks=-clang-analyzer-*' || status=1
tidy build "^$root/src/" '-checks=-*,clang-analyzer-*' || status=1

echo "== prettier"
(cd ui && npx prettier --check --log-level warn .) || status=1

echo "== eslint"
(cd ui && npx eslint --max-warnings 0 .) || status=1

if ((status != 0)); then
  echo "lint: problems found (scripts/lint.sh --fix applies clang-format and Prettier)" >&2
fi
exit "$status"
