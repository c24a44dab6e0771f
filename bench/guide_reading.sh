#!/usr/bin/env bash
# Reading guides as the editor and `quorvel check` do: the bundled guide
# reader (build/guide-reader-dist/guide-reader.js, the script the check
# embeds) run in Node on generated guides, each in a process of its own with
# a time limit, then `quorvel check` on a project holding the two link guides.
# Prints times, peak memory, the reader's answer, the ratio of 8,000 links to
# 1,000 (linear is 8) and the load average.
# Usage: bench/guide_reading.sh [build dir]   (default: build)
# LIMIT=seconds per guide (default 60); READER=another reader bundle to time
# (say, one built with `npx vite build --config vite.reader.config.ts` from an
# older commit), which leaves the check out.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
limit="${LIMIT:-60}"
bundle="${READER:-$build/guide-reader-dist/guide-reader.js}"
[[ -f "$bundle" ]] || { echo "no reader bundle at $bundle: build first" >&2; exit 1; }
work=$(mktemp -d /tmp/quorvel-guide-reading.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/project/docs" "$work/guides"
echo '{"directory": "docs", "exclude": []}' > "$work/project/quorvel.json"

# The guides: N paragraphs of one symbol link each, with their definitions,
# and inputs built to defeat a parser (as CommonMark's pathological tests).
node - "$work/guides" <<'JS'
const fs = require('node:fs');
const dir = process.argv[2];
const linkGuide = (n) => {
  let text = '# Guide\n\n';
  for (let i = 0; i < n; i++) text += `Paragraph ${i} goes through [handle${i}](${i}) to check the session.\n\n`;
  for (let i = 0; i < n; i++)
    text += `[${i}]: quorvels||0.2||src/routes${i % 50}.ts||root:function_declaration:handle${i}:identifier:handle${i}\n`;
  return text;
};
const guides = {
  'links-1000': linkGuide(1000),
  'links-8000': linkGuide(8000),
  'nested-quotes-100000': '>'.repeat(100000) + ' a\n',
  'list-3000-deep': '- '.repeat(3000) + 'a\n',
  'open-brackets-200000': '['.repeat(200000) + 'a\n',
  'emphasis-runs-200000': '*a **a '.repeat(100000) + 'b' + ' a** a*'.repeat(100000) + '\n',
  'definitions-50000': Array.from({ length: 50000 }, (_, i) => `[${i}]: quorvels||0.2||src/routes${i % 50}.ts||root:function_declaration:handle${i}\n`).join('')
    + Array.from({ length: 50000 }, (_, i) => `[h${i}][${i}]`).join(' ') + '\n',
  'one-paragraph-8000-lines': Array.from({ length: 8000 }, (_, i) => `Line ${i} goes through [handle${i}](${i}).`).join('\n') + '\n',
};
for (const [name, text] of Object.entries(guides)) fs.writeFileSync(`${dir}/${name}.md`, text);
JS
cp "$work/guides/links-1000.md" "$work/guides/links-8000.md" "$work/project/docs/"

# One guide through the reader in a fresh Node: seconds, peak MB, answer.
read_guide() {
  timeout "$limit" node -e '
    const fs = require("node:fs");
    (0, eval)(fs.readFileSync(process.argv[1], "utf8"));
    const text = fs.readFileSync(process.argv[2], "utf8");
    const start = performance.now();
    const answer = JSON.parse(globalThis.quorvelReadGuideLinks(text));
    const seconds = (performance.now() - start) / 1000;
    const said = answer.ok ? answer.links.length + " links" : "refused: " + answer.message;
    console.log(seconds.toFixed(2) + " " + Math.round(process.resourceUsage().maxRSS / 1024) + " " + said);
  ' "$bundle" "$1" 2>/dev/null || echo "- - did not finish within ${limit} s"
}

echo "load average: $(cat /proc/loadavg)"
printf '%-26s %8s %9s %8s  %s\n' guide KB seconds "peak MB" answer
declare -A seconds
for file in "$work"/guides/*.md; do
  name=$(basename "$file" .md)
  read -r time peak answer <<< "$(read_guide "$file")"
  seconds[$name]=$time
  printf '%-26s %8d %9s %8s  %s\n' "$name" $(( $(wc -c < "$file") / 1024 )) "$time" "$peak" "$answer"
done
if [[ "${seconds[links-1000]}" != - && "${seconds[links-8000]}" != - ]]; then
  echo "reader: 8,000 links / 1,000 links = $(echo "${seconds[links-8000]} / ${seconds[links-1000]}" | bc -l | cut -c1-5) (goal <= 10, linear 8)"
fi

# The check on a project of the two link guides; their links point at files
# the project does not hold, so the time is the reading.
check_seconds() {
  local start end
  rm -f "$work"/project/docs/*.md
  cp "$work/guides/$1.md" "$work/project/docs/"
  start=$(date +%s.%N)
  timeout "$limit" "$build/quorvel" check "$work/project" > /dev/null || [[ $? == 1 ]] || { echo -; return; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l | cut -c1-5
}
if [[ -z "${READER:-}" && -x "$build/quorvel" ]]; then
  small=$(check_seconds links-1000)
  large=$(check_seconds links-8000)
  echo "quorvel check: 1,000 links $small s, 8,000 links $large s"
  [[ "$small" != - && "$large" != - ]] && echo "check: 8,000 links / 1,000 links = $(echo "$large / $small" | bc -l | cut -c1-5) (goal <= 10)"
fi
echo "load average: $(cat /proc/loadavg)"
