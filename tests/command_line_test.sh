#!/usr/bin/env bash
# The program's command line as a table: arguments → exit status, and a text
# that standard output or standard error must hold. Runs without a display,
# which is also what --help and --version must cope with.
# Usage: command_line_test.sh <path of quorvel>
set -uo pipefail
program=$1
# The settings file that a start writes goes to a scratch folder.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
version_line=$("$program" --version 2>/dev/null | head -n1)
usage='quorvel: unknown option'

# status | stream | expected text | arguments...
cases=(
  "0|out|Usage: quorvel [OPTION]... [FOLDER]|--help"
  "0|out|Usage: quorvel|-h"
  "0|out|$version_line|--version"
  "0|out|$version_line|-V"
  "0|out|Usage: quorvel|--version --help"
  "0|out|Usage: quorvel|/some/folder --automation --help"
  "2|err|$usage --nope (usage: quorvel [--help] [--version] [FOLDER])|--nope"
  "2|err|$usage -x|-x"
  "2|err|$usage --Help|--Help"
  "2|err|$usage --version=1|--version=1"
  "2|err|$usage --bogus|--bogus --help"
  "1|err|cannot open a display|/some/folder"
  "1|err|cannot open a display|-- --help"
  "1|err|cannot open a display|"
  "0|out|Usage: quorvel check|check --help"
  "0|out|Usage: quorvel export|export --help"
  "2|err|unknown format|export --format pdf"
  "2|err|--format markdown needs --link TEMPLATE|export --format markdown"
)

failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r status stream expected arguments <<<"$row"
  read -ra argv <<<"$arguments"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" "${argv[@]}" 2>/tmp/quorvel-cli-err.$$)
  got=$?
  err=$(cat /tmp/quorvel-cli-err.$$)
  text=$([[ $stream == out ]] && echo "$out" || echo "$err")
  if [[ $got != "$status" || $text != *"$expected"* ]]; then
    echo "FAIL: quorvel $arguments → status $got (want $status); std$stream: ${text:-<empty>} (want: $expected)"
    failures=$((failures + 1))
  fi
  # Misuse is one line on standard error and nothing on standard output.
  if [[ $status == 2 && ( -n $out || $(wc -l <<<"$err") != 1 ) ]]; then
    echo "FAIL: quorvel $arguments: the usage message is not exactly one line on stderr"
    failures=$((failures + 1))
  fi
done
rm -f /tmp/quorvel-cli-err.$$
[[ $version_line =~ ^quorvel\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "FAIL: --version printed '$version_line'"; failures=$((failures + 1)); }
echo "${#cases[@]} cases, $failures failed"
((failures == 0))
