#!/usr/bin/env python3
"""Checks that the docs are true as written.

  doc_checks.py commands BUILD_DIR PAGE...   runs every command block
  doc_checks.py code PAGE FOLDER             finds every code block in FOLDER

commands: every indented block (four spaces, after a blank line) of a page
is shell, run by bash -e; each page's blocks run in order in a fresh
directory of their own, the pages at once. `bash scripts/call.sh` and
`./build/bin/` stand for the build's programs, `cmake --install build` for
the build's install, and the word DIR for a directory inside that fresh
one. A block just after a line `<!-- not run: why -->` is left out; sample
output belongs in a fenced block. Fails when a block exits other than 0.

code: every fenced ```cpp block of the page is found, character for
character, in one of the files below FOLDER.
"""
import os
import re
import subprocess
import sys
import tempfile

NOT_RUN = re.compile(r"^<!-- not run: .+ -->$")


def command_blocks(path):
    """The page's indented blocks that are to run, as (line, text)."""
    lines = open(path, encoding="utf-8").read().split("\n")
    blocks = []
    in_fence = False
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            in_fence = not in_fence
            i += 1
            continue
        starts = not in_fence and line.startswith("    ") and line.strip() and i > 0 and lines[i - 1] == ""
        if not starts:
            i += 1
            continue
        first = i
        body = []
        while i < len(lines) and (lines[i].startswith("    ") or lines[i] == ""):
            body.append(lines[i][4:])
            i += 1
        while body and body[-1] == "":
            body.pop()
        marked = first >= 2 and NOT_RUN.match(lines[first - 2]) is not None
        if not marked:
            blocks.append((first + 1, "\n".join(body)))
    return blocks


def as_built(text, build):
    text = text.replace("bash scripts/call.sh", build + "/bin/zeq_call")
    text = re.sub(r"(?<![\w/])\./build/bin/", build + "/bin/", text)
    text = text.replace("cmake --install build ", "cmake --install " + build + " ")
    return re.sub(r"\bDIR\b", "$PWD/DIR", text)


def run_commands(build, pages):
    build = os.path.abspath(build)
    started = []
    for page in pages:
        blocks = command_blocks(page)
        if not blocks:
            print("%s: no command block" % page)
            return 1
        script = "set -e\n"
        for line, text in blocks:
            script += "echo '--- %s:%d' >&2\n%s\n" % (os.path.basename(page), line, as_built(text, build))
        folder = tempfile.mkdtemp(prefix="zeq_doc_commands.")
        started.append((page, len(blocks), folder, subprocess.Popen(
            ["bash", "-c", script], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)))
    failed = 0
    for page, count, folder, process in started:
        output = process.communicate()[0].decode("utf-8", "replace")
        if process.returncode != 0:
            failed += 1
            print(output)
            print("%s: a command block exited %d (the last '---' line above names it)" % (page, process.returncode))
        else:
            print("%s: %d command blocks ran" % (page, count))
        subprocess.run(["rm", "-rf", folder])
    return 1 if failed else 0


def code_blocks(path):
    text = open(path, encoding="utf-8").read()
    return [(text[: m.start()].count("\n") + 1, m.group(1))
            for m in re.finditer(r"^```cpp\n(.*?)^```$", text, re.S | re.M)]


def find_code(page, folder):
    sources = []
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                sources.append(open(os.path.join(root, name), encoding="utf-8").read())
    blocks = code_blocks(page)
    missing = [line for line, block in blocks if not any(block in source for source in sources)]
    for line in missing:
        print("%s:%d: this code block is not in %s as written" % (page, line, folder))
    if not blocks:
        print("%s: no code block" % page)
        return 1
    print("%s: %d code blocks, %d not found" % (page, len(blocks), len(missing)))
    return 1 if missing else 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "commands":
        return run_commands(argv[2], argv[3:])
    if len(argv) == 4 and argv[1] == "code":
        return find_code(argv[2], argv[3])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
