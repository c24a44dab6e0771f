#!/usr/bin/env bash
# Times get_files through quorvel-headless on a generated tree (100,000
# entries unless told: mixed depth, node_modules and dot-folders, two
# configured patterns) beside find and fd walking the same tree with the same
# exclusions, prints the ratios, and the peak memory of get_files' process.
# fd is Debian's fd-find, pinned below, downloaded and unpacked under build/.
# Usage: bench/file_tree.sh [build dir] [entries]   (default: build 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
headless="${1:-build}/quorvel-headless"
entries=${2:-100000}
runs=7
# shellcheck source=bench/debian_package.sh
source bench/debian_package.sh
fd="$(debian_unpacked fd-find=8.6.0-3 build/bench-tools)/usr/bin/fdfind"
tree=$(mktemp -d /tmp/quorvel-bench-tree.XXXXXX)
trap 'rm -rf "$tree"' EXIT

# Of the entries, a fiftieth are folders in chains of depth 1 to 8, 94 % are
# files, 2 % lie under node_modules and 2 % under .cache folders.
awk -v root="$tree" -v entries="$entries" 'BEGIN {
  folders = int(entries / 50); files = int(entries * 0.94); aside = int(entries / 50)
  for (f = 0; f < folders; f++) {
    depth = f % 8
    path = root "/top" (f % 50)
    for (d = 0; d < depth; d++) path = path "/sub" d
    dir[f] = path "/dir" f
    print "D " dir[f]
  }
  for (i = 0; i < files; i++) {
    ext = (i % 10 == 0) ? ".log" : ((i % 3 == 0) ? ".rs" : ".ts")
    print "F " dir[i % folders] "/file" i ext
  }
  for (i = 0; i < aside; i++) print "F " root "/top" (i % 50) "/node_modules/pkg" (i % 20) "/index" i ".js"
  for (i = 0; i < aside; i++) print "F " dir[i % 40] "/.cache/entry" i
}' > "$tree.list"
grep '^D ' "$tree.list" | cut -c3- | xargs mkdir -p
grep '^F ' "$tree.list" | cut -c3- | xargs -n 2000 dirname | sort -u | xargs mkdir -p
grep '^F ' "$tree.list" | cut -c3- | xargs touch
rm "$tree.list"
echo '{"directory": "docs", "exclude": ["**/*.log", "**/target/**"]}' > "$tree/quorvel.json"
mkdir -p "$tree/docs"
echo "tree: $(find "$tree" | wc -l) entries"

# The page asks for the compact form; the full form is timed beside it.
requests=$(printf '{"cmd":"open_project","args":{"path":"%s"}}\n{"cmd":"get_files","args":{"form":"compact"}}\n' "$tree")
full_requests=$(printf '{"cmd":"open_project","args":{"path":"%s"}}\n{"cmd":"get_files"}\n' "$tree")
answer_bytes=$(printf '%s\n' "$requests" | "$headless" | tail -n1 | wc -c)
full_bytes=$(printf '%s\n' "$full_requests" | "$headless" | tail -n1 | wc -c)
echo "get_files answer: $answer_bytes bytes of JSON (the full form: $full_bytes)"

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
headless_full() { printf '%s\n' "$full_requests" | "$headless"; }
find_plain() { find "$tree" -printf ''; }
find_pruned() { find "$tree" \( -name node_modules -o -name '.*' \) -prune -o -printf ''; }
# fd leaves dot-entries out by itself; --no-ignore keeps it from reading ignore files.
fd_same() { "$fd" --no-ignore --exclude node_modules --exclude '*.log' --exclude target . "$tree"; }

headless_run >/dev/null; find_plain  # warm the cache
get_files_ms=$(median_ms headless_run)
full_ms=$(median_ms headless_full)
find_ms=$(median_ms find_plain)
pruned_ms=$(median_ms find_pruned)
fd_ms=$(median_ms fd_same)
peak_kb=$(printf '%s\n' "$requests" | /usr/bin/time -f %M "$headless" 2>&1 >/dev/null | tail -n1)
echo "median of $runs runs: get_files (process start, open_project, walk, JSON) ${get_files_ms} ms"
echo "                      the same, answering the full form                ${full_ms} ms"
echo "                      find DIR -printf ''                              ${find_ms} ms"
echo "                      find with the same prunes                        ${pruned_ms} ms"
echo "                      fd with the same exclusions ($(nproc) threads)         ${fd_ms} ms"
echo "get_files process peak memory: $((peak_kb / 1024)) MB"
awk -v a="$get_files_ms" -v b="$find_ms" -v c="$pruned_ms" -v d="$fd_ms" \
  'BEGIN { printf "ratio get_files / find: %.2f   get_files / pruned find: %.2f   get_files / fd: %.2f\n", a / b, a / c, a / d }'
