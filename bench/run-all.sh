#!/usr/bin/env bash
# Every speed measurement in one run, then one table: each figure as a ratio
# against its baseline from the same run (or the time it is held to), its
# goal, and whether it is met; the load average is printed beside it. Runs
# the window measurements (ui/e2e/workspace.measure.ts, palette.measure.ts)
# and the first paint under Xvfb, then bench/first_query.sh,
# bench/file_tree.sh (at 100,000 and 1,000,000 entries), quorvel_check_bench
# and bench/guide_reading.sh. Each step's whole output stays in the log folder
# it names. About twelve minutes; not part of the test command.
# Usage: bench/run-all.sh [build dir]   (default: build, made by scripts/build.sh)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=$(realpath "${1:-build}")
[[ -x $build/quorvel && -x $build/bench/quorvel_check_bench ]] || {
  echo "run-all: no program or benchmarks in $build; run scripts/build.sh first" >&2
  exit 1
}
logs=$(mktemp -d /tmp/quorvel-run-all.XXXXXX)
echo "logs: $logs"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

step() {
  local name=$1
  shift
  echo "== $name"
  "$@" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' > "$logs/$name.log"
  local status=${PIPESTATUS[0]}
  ((status == 0)) || echo "   $name failed (status $status); see $logs/$name.log"
}
step window env QUORVEL_MEASURE=1 scripts/e2e.sh npx vitest run --config e2e/vitest.config.ts \
  e2e/workspace.measure.ts e2e/palette.measure.ts
step first-paint scripts/e2e.sh python3 ../scripts/first_paint.py "$build/quorvel" "$build/bench/quorvel-trivial-page"
step first-query bench/first_query.sh "$build"
step file-tree bench/file_tree.sh "$build"
step file-tree-1m bench/file_tree.sh "$build" 1000000
step check "$build/bench/quorvel_check_bench"
step guide-reading bench/guide_reading.sh "$build"

# The first number after `after` (a fixed text; `line` when left out) on the
# first line of a step's log that holds `line`; "-" when there is none.
pick() {
  [[ -f $logs/$1.log ]] || { echo -; return; }
  awk -v line="$2" -v after="${3:-$2}" '
    !found && index($0, line) && index($0, after) {
      rest = substr($0, index($0, after) + length(after))
      if (match(rest, /-?[0-9]+(\.[0-9]+)?/)) { print substr(rest, RSTART, RLENGTH); found = 1 }
    }
    END { if (!found) print "-" }' "$logs/$1.log"
}
# `expr` over a and b, two decimals; "-" when either was not measured.
calc() {
  [[ $2 == - || $3 == - ]] && { echo -; return; }
  awk -v a="$2" -v b="$3" "BEGIN { printf \"%.1f\", $1 }"
}
verdict() {
  [[ $1 == - ]] && { echo "not measured"; return; }
  awk -v now="$1" -v goal="$2" 'BEGIN { print (now <= goal) ? "met" : "missed" }'
}

idle_p95=$(pick window 'idle page, frame intervals' p95)
tree_p95=$(pick window 'tree list scrolling' p95)
typing_p95=$(pick window 'typing in a 200 KB guide, key press' p95)
typing_checked_p95=$(pick window 'typing in the same guide once every link is checked' p95)
first_rows=$(pick window 'answer to first rows drawn')
link_first=$(pick window 'clicked as soon as it shows: click to marks drawn')
link_still=$(pick window 'clicked once the page is still: click to marks drawn')
marks_ratio=$(pick window 'p95 with marks on / p95 with link mode off:')
baseline=$(pick window 'one attribute changed (baseline):')
palette_open=$(pick window 'click on the search field to the first rows, 100,004 entries:')
palette_key=$(pick window 'keystroke to the filtered rows, 100,004 entries:')
paint=$(pick first-paint 'ratio of the medians:')
query_ratio=$(pick first-query 'CPU:' ', ratio')
check_ratio=$(pick check 'quorvel check:' 'ratio')
links_ratio=$(pick guide-reading 'check: 8,000 links / 1,000 links =')
tree_ratio=$(pick file-tree 'ratio get_files' '/ fd:')
tree_ratio_1m=$(pick file-tree-1m 'ratio get_files' '/ fd:')
tree_memory=$(pick file-tree 'peak memory:')
tree_memory_1m=$(pick file-tree-1m 'peak memory:')

row() { printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4"; }
tree_scroll=$(calc 'a / b' "$tree_p95" "$idle_p95")
typing=$(calc 'a / b' "$typing_p95" "$idle_p95")
typing_checked=$(calc 'a / b' "$typing_checked_p95" "$idle_p95")
palette_open_over=$(calc 'a - b' "$palette_open" "$baseline")
palette_key_over=$(calc 'a - b' "$palette_key" "$baseline")
two_frames=33.4
echo
echo "load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
row what now goal verdict
row --- --- --- ---
row "tree list scrolling, 100,000 files, frame p95 ÷ idle page p95" "$tree_scroll ($tree_p95 / $idle_p95 ms)" "≤ 1.25" "$(verdict "$tree_scroll" 1.25)"
row "tree: answer to first rows drawn" "$first_rows ms" "≤ 2 frames ($two_frames ms)" "$(verdict "$first_rows" $two_frames)"
row "link mode on a 1.2 MB script, click as soon as it shows to marks drawn" "$link_first ms" "≤ 250 ms" "$(verdict "$link_first" 250)"
row "the same, clicked once the page is still" "$link_still ms" "≤ 250 ms" "$(verdict "$link_still" 250)"
row "code view scrolling, frame p95 with marks on ÷ link mode off" "$marks_ratio" "≤ 1.25" "$(verdict "$marks_ratio" 1.25)"
row "typing in a 200 KB guide with 1,000 links while they are checked, p95 ÷ idle p95" "$typing ($typing_p95 / $idle_p95 ms)" "≤ 1.25" "$(verdict "$typing" 1.25)"
row "the same once every link is checked" "$typing_checked ($typing_checked_p95 / $idle_p95 ms)" "≤ 1.25" "$(verdict "$typing_checked" 1.25)"
row "quick file search, 100,004 entries: click to rows, over the one-attribute baseline" "+$palette_open_over ms ($palette_open / $baseline)" "≤ +16.7 ms" "$(verdict "$palette_open_over" 16.7)"
row "the same for a keystroke" "+$palette_key_over ms ($palette_key / $baseline)" "≤ +16.7 ms" "$(verdict "$palette_key_over" 16.7)"
row "start to the home screen's first paint ÷ a one-line page" "$paint" "≤ 1.15" "$(verdict "$paint" 1.15)"
row "first symbols_for_file, 1 MB script, whole processes ÷ a bare parse (CPU)" "$query_ratio" "≤ 1.25" "$(verdict "$query_ratio" 1.25)"
row "quorvel check, 200 guides / 5,000 links / 1,000 files ÷ a bare parse" "$check_ratio" "≤ 1.3" "$(verdict "$check_ratio" 1.3)"
row "quorvel check, one guide of 8,000 links ÷ one of 1,000" "$links_ratio" "≤ 10" "$(verdict "$links_ratio" 10)"
row "get_files, 100,000 entries, whole process ÷ fd with the same exclusions" "$tree_ratio ($tree_memory MB peak)" "≤ 1.0" "$(verdict "$tree_ratio" 1.0)"
row "the same, 1,000,000 entries" "$tree_ratio_1m ($tree_memory_1m MB peak)" "≤ 1.0" "$(verdict "$tree_ratio_1m" 1.0)"
echo
echo "guides built to defeat a parser, read by the bundled reader (seconds, peak MB):"
sed -n '/^guide /,/^reader:/p' "$logs/guide-reading.log"
