#!/usr/bin/env python3
# Kills quorvel-headless with SIGKILL at random moments while it saves a large
# guide, then checks that the guide holds the complete old or the complete new
# text, and that once the project is opened again the guide list shows no
# other file. Usage: crash_saves.py QUORVEL_HEADLESS [--trials N] [--megabytes M]
import argparse
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time


def request(cmd, **args):
    return (json.dumps({"cmd": cmd, "args": args}) + "\n").encode()


def run(headless, lines, env):
    out = subprocess.run([headless], input=b"".join(lines), capture_output=True, env=env, check=True)
    return [json.loads(line) for line in out.stdout.decode().splitlines()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("headless")
    parser.add_argument("--trials", type=int, default=300)
    parser.add_argument("--megabytes", type=int, default=20)
    parser.add_argument("--seed", type=int, default=None)
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)

    with tempfile.TemporaryDirectory(prefix="quorvel-crash-") as root:
        env = dict(os.environ, HOME=root, XDG_CONFIG_HOME=os.path.join(root, "config"))
        project = os.path.join(root, "p")
        docs = os.path.join(project, "docs")
        os.makedirs(docs)
        with open(os.path.join(project, "quorvel.json"), "w") as f:
            json.dump({"directory": "docs", "exclude": []}, f)
        guide = os.path.join(docs, "guide.md")
        line = "A line of the guide that is long enough to make the file large quickly.\n"
        count = options.megabytes * 1024 * 1024 // len(line)
        texts = [f"# {name}\n" + line * count + f"end of {name}\n" for name in ("Old", "New")]
        with open(guide, "w") as f:
            f.write(texts[0])
        open_line = request("open_project", path=project)
        saves = [open_line + request("save_file_content", path=guide, content=text) for text in texts]

        # How long one whole save takes: kills land anywhere within it.
        start = time.monotonic()
        answers = run(options.headless, [saves[1]], env)
        assert answers[1] == {"ok": None}, answers[1]
        span = time.monotonic() - start
        with open(guide, "w") as f:
            f.write(texts[0])

        outcomes = {"old": 0, "new": 0}
        swept = 0
        for trial in range(options.trials):
            before = texts[trial % 2]
            after = texts[(trial + 1) % 2]
            with open(guide) as f:
                assert f.read() == before, f"trial {trial}: guide changed between trials"
            process = subprocess.Popen([options.headless], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, env=env)
            process.stdin.write(saves[(trial + 1) % 2])
            process.stdin.flush()
            time.sleep(rng.uniform(0, span * 1.2))
            process.send_signal(signal.SIGKILL)
            process.wait()
            process.stdin.close()
            with open(guide) as f:
                text = f.read()
            if text not in (before, after):
                sys.exit(f"trial {trial} (seed {seed}): torn guide of {len(text)} bytes")
            outcomes["old" if text == before else "new"] += 1
            swept += len(os.listdir(docs)) - 1
            # Opening the project again leaves nothing but the guide in the list.
            listed = run(options.headless, [open_line, request("get_documents")], env)
            names = [document["name"] for document in listed[1]["ok"]]
            if names != ["guide.md"] or os.listdir(docs) != ["guide.md"]:
                sys.exit(f"trial {trial} (seed {seed}): the guides folder holds {sorted(os.listdir(docs))}")
            if text == before:  # keep the alternation: the next trial starts from this text
                with open(guide, "w") as f:
                    f.write(after)
        print(f"{options.trials} kills during {options.megabytes} MB saves (seed {seed}, a save takes {span * 1000:.0f} ms): "
              f"{outcomes['old']} old, {outcomes['new']} new, never torn; {swept} leftover files swept on the next open")


if __name__ == "__main__":
    main()
