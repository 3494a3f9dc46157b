#!/usr/bin/env python3
"""Holds src/ to the folder order that docs/architecture.md draws.

The order is read from the one line of the docs' folder drawing (folders
separated by "<-", folders of one rank by commas), so the drawing and this
check cannot disagree. Every `#include "folder/..."` in src/ must name the
file's own folder, a public header (`torva/`), or a folder to its left;
folders of one rank do not include each other. Prints the include graph
between folders, then every include against the order with file and line.
"""
import argparse
import collections
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/([^"]*)"')
PUBLIC = "torva"  # include/torva/: the public headers, open to every folder


def read_order(doc):
    """The folder drawing's line as a list of ranks, each a set of folders."""
    in_block = False
    for line in doc.read_text(encoding="utf-8").splitlines():
        if line.startswith("```"):
            in_block = not in_block
        elif in_block and "<-" in line:
            return [{f.strip() for f in rank.split(",") if f.strip()} for rank in line.split("<-")]
    sys.exit(f"{doc}: no folder drawing ('a <- b' in a code block) found")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    args = ap.parse_args()
    root = pathlib.Path(args.root)
    ranks = read_order(root / "docs" / "architecture.md")
    rank_of = {f: i for i, rank in enumerate(ranks) for f in rank}

    problems = []
    src = root / "src"
    for folder in sorted(p.name for p in src.iterdir() if p.is_dir()):
        if folder not in rank_of:
            problems.append(f"src/{folder}/: folder not in the order of docs/architecture.md")

    graph = collections.Counter()
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".cc", ".inc"):
            continue
        rel = path.relative_to(root).as_posix()
        own = path.relative_to(src).parts[0]
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or m.group(1) in (own, PUBLIC):
                continue
            target = m.group(1)
            graph[own, target] += 1
            include = f'"{target}/{m.group(2)}"'
            if target not in rank_of:
                problems.append(f"{rel}:{number}: includes {include} from a folder not in the order")
            elif own not in rank_of:
                continue  # reported above
            elif rank_of[target] > rank_of[own]:
                problems.append(f"{rel}:{number}: includes {include}: {target} is right of {own}, upward")
            elif rank_of[target] == rank_of[own]:
                problems.append(f"{rel}:{number}: includes {include}: {target} and {own} share a rank")

    print("order: " + "  <-  ".join(", ".join(sorted(r)) for r in ranks))
    print("includes between folders (count of #include lines):")
    for (a, b), n in sorted(graph.items(), key=lambda kv: (rank_of.get(kv[0][0], 99), kv[0])):
        print(f"  {a} -> {b}: {n}")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
