#!/usr/bin/env bash
# The first symbol query as whole processes: quorvel-headless opening a
# project and answering symbols_for_file on react-dom's 1 MB development build
# as the code view asks for it, under the newest rules in the compact form
# (process start, parse, symbols and the JSON answer), against a process that
# only parses the same bytes with tree-sitter; both started through sh, which
# feeds the requests. Prints the mean wall and CPU times and their ratios.
# Usage: bench/first_query.sh [build dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
source_file=ui/node_modules/react-dom/cjs/react-dom-client.development.js
project=$(mktemp -d /tmp/quorvel-first-query.XXXXXX)
trap 'rm -rf "$project"' EXIT
mkdir -p "$project/docs"
echo '{"directory": "docs", "exclude": []}' > "$project/quorvel.json"
cp "$source_file" "$project/react-dom.js"
printf '{"cmd":"open_project","args":{"path":"%s"}}\n{"cmd":"symbols_for_file","args":{"filePath":"react-dom.js","version":"0.5","form":"compact"}}\n' \
  "$project" > "$project/requests"
answer=$("$build/quorvel-headless" < "$project/requests" | tail -n1)
[[ "$answer" == '{"ok":{"compact":['* ]] || { echo "unexpected answer: ${answer:0:200}" >&2; exit 1; }
echo "file: $(wc -c < "$source_file") bytes; answer: ${#answer} bytes of JSON"

hyperfine --warmup 3 --runs "${RUNS:-20}" -N --export-json "$project/times.json" \
  "sh -c '$build/bench/quorvel_bare_parse $project/react-dom.js'" \
  "sh -c '$build/quorvel-headless < $project/requests'" >&2
python3 - "$project/times.json" <<'PY'
import json, sys
bare, query = json.load(open(sys.argv[1]))["results"]
cpu = lambda r: r["user"] + r["system"]
print(f"wall: bare parse {bare['mean'] * 1000:.1f} ms, first symbols_for_file {query['mean'] * 1000:.1f} ms, "
      f"ratio {query['mean'] / bare['mean']:.2f} (goal 1.25)")
print(f"CPU:  bare parse {cpu(bare) * 1000:.1f} ms, first symbols_for_file {cpu(query) * 1000:.1f} ms, "
      f"ratio {cpu(query) / cpu(bare):.2f}")
PY
