#!/usr/bin/env bash
# Times get_files through quorvel-headless on a generated tree of 100,000
# entries (mixed depth, node_modules and dot-folders, two configured patterns)
# beside find walking the same tree, and prints the ratios.
# Usage: bench/file_tree.sh [build dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
headless="${1:-build}/quorvel-headless"
runs=7
tree=$(mktemp -d /tmp/quorvel-bench-tree.XXXXXX)
trap 'rm -rf "$tree"' EXIT

# 100,000 entries: 2,000 folders in chains of depth 1 to 8, 94,000 files,
# 2,000 entries under node_modules and 2,000 under .cache folders.
awk -v root="$tree" 'BEGIN {
  entries = 0
  for (f = 0; f < 2000; f++) {
    depth = f % 8
    path = root "/top" (f % 50)
    for (d = 0; d < depth; d++) path = path "/sub" d
    dir[f] = path "/dir" f
    print "D " dir[f]
  }
  for (i = 0; i < 94000; i++) {
    ext = (i % 10 == 0) ? ".log" : ((i % 3 == 0) ? ".rs" : ".ts")
    print "F " dir[i % 2000] "/file" i ext
  }
  for (i = 0; i < 2000; i++) print "F " root "/top" (i % 50) "/node_modules/pkg" (i % 20) "/index" i ".js"
  for (i = 0; i < 2000; i++) print "F " dir[i % 40] "/.cache/entry" i
}' > "$tree.list"
grep '^D ' "$tree.list" | cut -c3- | xargs mkdir -p
grep '^F ' "$tree.list" | cut -c3- | xargs -n 2000 dirname | sort -u | xargs mkdir -p
grep '^F ' "$tree.list" | cut -c3- | xargs touch
rm "$tree.list"
echo '{"directory": "docs", "exclude": ["**/*.log", "**/target/**"]}' > "$tree/quorvel.json"
mkdir -p "$tree/docs"
echo "tree: $(find "$tree" | wc -l) entries"

requests=$(printf '{"cmd":"open_project","args":{"path":"%s"}}\n{"cmd":"get_files"}\n' "$tree")
answer_bytes=$(printf '%s\n' "$requests" | "$headless" | tail -n1 | wc -c)
echo "get_files answer: $answer_bytes bytes of JSON"

median_ms() {
  local times=() start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2) { printf "%.1f\n", $1 / 1000 }'
}

headless_run() { printf '%s\n' "$requests" | "$headless"; }
find_plain() { find "$tree" -printf ''; }
find_pruned() { find "$tree" \( -name node_modules -o -name '.*' \) -prune -o -printf ''; }

headless_run >/dev/null; find_plain  # warm the cache
get_files_ms=$(median_ms headless_run)
find_ms=$(median_ms find_plain)
pruned_ms=$(median_ms find_pruned)
echo "median of $runs runs: get_files (process start, open_project, walk, JSON) ${get_files_ms} ms"
echo "                      find DIR -printf ''                              ${find_ms} ms"
echo "                      find with the same prunes                        ${pruned_ms} ms"
awk -v a="$get_files_ms" -v b="$find_ms" -v c="$pruned_ms" \
  'BEGIN { printf "ratio get_files / find: %.2f   get_files / pruned find: %.2f   (target <= 1.5)\n", a / b, a / c }'
