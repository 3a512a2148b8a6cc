#!/usr/bin/env bash
# Walks the graph of quoted includes (#include "...") of the library's
# sources and prints every include loop, one line a loop:
#   a.h -> b.h -> a.h
# Exits 1 when there is a loop, 0 when there is none. `#pragma once` hides a
# loop from the compiler, so only a walk like this one shows it.
#
#   scripts/include_loops.sh [folder...]     (default: src)
#
# CI walks every folder of sources: src platform tests bench fuzz examples.
#
# A quoted include is looked up as the build does: beside the including
# file first, then in every folder of src (the library's include folders),
# include, the stand-ins' include folders, and the folders the tests and
# examples add (tests, examples, examples/call). Headers that resolve outside
# the folders walked (the public headers, the stand-ins) cannot include the
# library back, so they end the walk. Quoted includes found nowhere are
# listed on stderr, since an edge the walk cannot follow could hide a loop.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- src

python3 - "$@" <<'PY'
import glob
import os
import re
import sys

roots = sys.argv[1:]
search = sorted(folder for folder, _, _ in os.walk("src"))
search += ["include"] + sorted(glob.glob("platform/*/include"))
search += ["tests", "examples", "examples/call"]
quoted = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
sources = (".h", ".hpp", ".cpp", ".cc", ".inl", ".inc")

files = []
for root in roots:
    for folder, _, names in os.walk(root):
        files += [os.path.normpath(os.path.join(folder, n)) for n in sorted(names) if n.endswith(sources)]
walked = set(files)


def resolve(including, name):
    for folder in [os.path.dirname(including)] + search:
        path = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(path):
            return path
    return None


edges = {}
unresolved = []
for path in files:
    targets = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = quoted.match(line)
            if not match:
                continue
            target = resolve(path, match.group(1))
            if target is None:
                unresolved.append("%s: %s" % (path, match.group(1)))
            elif target in walked and target not in targets:
                targets.append(target)
    edges[path] = targets
for entry in unresolved:
    print("not found: " + entry, file=sys.stderr)

# Tarjan's strongly connected components, without recursion: every
# component of more than one file, or a file that includes itself, holds a loop.
index, low, on_stack, stack, components = {}, {}, set(), [], []
for start in files:
    if start in index:
        continue
    work = [(start, 0)]
    while work:
        node, child = work.pop()
        if child == 0:
            index[node] = low[node] = len(index)
            stack.append(node)
            on_stack.add(node)
        if child < len(edges[node]):
            work.append((node, child + 1))
            target = edges[node][child]
            if target not in index:
                work.append((target, 0))
            elif target in on_stack:
                low[node] = min(low[node], index[target])
            continue
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1 or node in edges[node]:
                components.append(component)
        if work:
            parent = work[-1][0]
            low[parent] = min(low[parent], low[node])


def one_loop(component):
    # The shortest way from the component's first file back to itself.
    members = set(component)
    first = min(component)
    previous = {first: None}
    frontier = [first]
    while frontier:
        following = []
        for node in frontier:
            for target in edges[node]:
                if target == first:
                    path = [node]
                    while previous[path[-1]] is not None:
                        path.append(previous[path[-1]])
                    return list(reversed(path)) + [first]
                if target in members and target not in previous:
                    previous[target] = node
                    following.append(target)
        frontier = following
    return component


for component in sorted(components, key=min):
    loop = one_loop(component)
    print(" -> ".join(loop))
    if len(set(loop)) < len(component):
        print("  (%d files include each other: %s)" % (len(component), ", ".join(sorted(component))))
if components:
    sys.exit(1)
print("no include loops in %d files" % len(files))
PY
