#!/usr/bin/env python3
"""Writes clang-tidy batches: sources that compile with the same command,
read as one translation unit.

usage: tidy_batches.py BUILD_DIR OUT_DIR FILE_REGEX [BATCH_SIZE]

Each source of BUILD_DIR/compile_commands.json whose path matches FILE_REGEX
is put, with others of the same CMake target compiled by the same command,
into OUT_DIR/batch_N.cpp, a file that includes them one after the other, and
OUT_DIR/compile_commands.json compiles each batch with that command. Most of
what a check looks at is in the headers every source includes; in a batch they
are read and matched once for several sources. Sources of one target are
linked together, so they can also be read together (the sanitizer build reads
them the same way). A source compiled by several commands is batched with the
first.
"""

import json
import os
import re
import shlex
import sys


def target_and_args(entry):
    """The entry's CMake target (from its object's path) and its compiler
    arguments without input and output."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    kept = []
    target = ""
    skip = None
    for arg in args:
        if skip == "-o":
            target = re.search(r"CMakeFiles/([^/]+)\.dir/", arg)
            target = target.group(1) if target else arg
        if skip:
            skip = None
        elif arg in ("-o", "-c"):
            skip = arg
        else:
            kept.append(arg)
    return target, tuple(kept)


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit("usage: tidy_batches.py BUILD_DIR OUT_DIR FILE_REGEX [BATCH_SIZE]")
    build_dir, out_dir, pattern = sys.argv[1:4]
    out_dir = os.path.abspath(out_dir)
    size = int(sys.argv[4]) if len(sys.argv) == 5 else 8
    wanted = re.compile(pattern)
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        database = json.load(f)

    groups = {}  # (folder, target, arguments) -> sources
    seen = set()
    for entry in database:
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if source in seen or not wanted.search(source):
            continue
        seen.add(source)
        key = (entry["directory"], *target_and_args(entry))
        groups.setdefault(key, []).append(source)

    os.makedirs(out_dir, exist_ok=True)
    for old in os.listdir(out_dir):
        if old.startswith("batch_"):
            os.remove(os.path.join(out_dir, old))
    commands = []
    for (folder, _, args), sources in groups.items():
        sources.sort()
        count = -(-len(sources) // size)
        for part in range(count):
            chunk = sources[part * len(sources) // count:(part + 1) * len(sources) // count]
            path = os.path.join(out_dir, f"batch_{len(commands)}.cpp")
            with open(path, "w", encoding="utf-8") as out:
                for source in chunk:
                    # The batch includes sources on purpose.
                    out.write(f'#include "{source}"  // NOLINT(bugprone-suspicious-include)\n')
            commands.append({
                "directory": folder,
                "file": path,
                "arguments": list(args[:1]) + ["-c", path] + list(args[1:]),
            })
    with open(os.path.join(out_dir, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(commands, f, indent=1)


if __name__ == "__main__":
    main()
