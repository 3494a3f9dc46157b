#!/usr/bin/env python3
"""Runs every fenced shell and Python block of README.md and docs/*.md.

Each block runs in a scratch copy of the repository (the files git tracks),
with the built command under build/ as in the docs, one copy per document so
that a guide's blocks follow on from each other as a reader types them. A
block fails on an exit status other than the one it expects (0 unless its
marker says another) or on a Python error.

A marker on the line before a block's fence, as an HTML comment, says what a
block needs:

    <!-- doc-test: skip: REASON -->     not run here, and why (installs, the build)
    <!-- doc-test: exit N -->           the exit status the block ends with
    <!-- doc-test: creates P [P ...] --> files the block writes (checked after it)
    <!-- doc-test: contains P TEXT -->  file P holds TEXT after the block
    <!-- doc-test: prints TEXT -->      the block's standard output holds TEXT
    <!-- doc-test: python -->           a shell block that needs the Python package

A shell block's last working directory is where the next block of the same
document starts, as in the reader's terminal (`cd examples/x` in one block,
`ls` in the next). Paths of creates and contains are relative to the folder
the block ends in, as the reader would look for them.

    docs_test.py --root SOURCE_DIR --build BUILD_DIR [--python PYTHON] [FILE ...]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

BLOCK_SECONDS = 300
# build/ in the scratch copy is the real build: a block that configures,
# builds or tests it would change, or rerun, the build the test runs from.
REAL_BUILD = re.compile(r"(?:cmake|ctest)\b[^\n]*(-B\s*|--build\s+|--test-dir\s+)build(?=[\s/]|$)", re.M)
RUN_KINDS = {"sh": "shell", "bash": "shell", "shell": "shell", "python": "python"}
# A marker is a line of its own; one quoted inside a sentence or table is text.
MARKER = re.compile(r"^\s*<!--\s*doc-test:\s*(.*?)\s*-->\s*$")
FENCE = re.compile(r"^(\s*)```\s*([A-Za-z0-9_+-]*)\s*$")


class Block:
    def __init__(self, path, line, kind, text, markers):
        self.path, self.line, self.kind, self.text = path, line, kind, text
        self.skip = None
        self.exit = 0
        self.creates = []
        self.contains = []
        self.prints = []
        self.needs_python = kind == "python"
        for m in markers:
            if m.startswith("skip"):
                self.skip = m.partition(":")[2].strip() or "no reason given"
            elif m.startswith("exit "):
                self.exit = int(m.split()[1])
            elif m.startswith("creates "):
                self.creates += m.split()[1:]
            elif m.startswith("contains "):
                _, p, text = m.split(None, 2)
                self.contains.append((p, text))
            elif m.startswith("prints "):
                self.prints.append(m[len("prints "):])
            elif m == "python":
                self.needs_python = True
            else:
                raise ValueError(f"{path}:{line}: unknown doc-test marker '{m}'")

    def where(self):
        return f"{self.path}:{self.line}"


def blocks_of(root, rel):
    """The runnable blocks of one Markdown file, with the markers just above them."""
    lines = open(os.path.join(root, rel), encoding="utf-8").read().split("\n")
    out, i, used = [], 0, set()
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        indent, lang = m.group(1), m.group(2).lower()
        start = i
        i += 1
        body = []
        while i < len(lines) and not FENCE.match(lines[i]):
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i])
            i += 1
        i += 1  # the closing fence
        if lang not in RUN_KINDS:
            continue
        markers, j = [], start - 1
        while j >= 0 and MARKER.search(lines[j]):
            markers.insert(0, MARKER.search(lines[j]).group(1))
            used.add(j)
            j -= 1
        out.append(Block(rel, start + 1, RUN_KINDS[lang], "\n".join(body) + "\n", markers))
    # A marker that does not stand right above a runnable block would be
    # ignored without a word: refuse it.
    for n, line in enumerate(lines):
        if MARKER.search(line) and n not in used:
            raise ValueError(f"{rel}:{n + 1}: doc-test marker not on the line(s) right above a sh, bash or python block")
    return out


def scratch_copy(root, build):
    """The tracked files of the repository in a new folder, build/ pointing at the build."""
    work = tempfile.mkdtemp(prefix="torva-docs-")
    files = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, check=True).stdout
    for rel in filter(None, files.decode().split("\0")):
        src = os.path.join(root, rel)
        if not os.path.isfile(src):
            continue
        dst = os.path.join(work, rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst)
    os.symlink(os.path.abspath(build), os.path.join(work, "build"))
    return work


def run_block(b, work, cwd, python, env):
    """Runs one block from cwd; returns its problems, the process and the folder it ended in."""
    ended = os.path.join(work, ".doc-test-cwd")
    if b.kind == "shell":
        # The folder the block ends in, whatever way it ends.
        script = f"trap 'pwd -P > {ended}' EXIT\n" + b.text
        cmd = ["bash", "-e", "-o", "pipefail", "-c", script]
    else:
        cmd = [python, "-c", b.text]
    try:
        p = subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, text=True, timeout=BLOCK_SECONDS)
    except subprocess.TimeoutExpired as e:
        p = subprocess.CompletedProcess(cmd, -1, e.stdout or "", e.stderr or "")
        return [f"still running after {BLOCK_SECONDS} s"], p, cwd
    next_cwd = cwd
    if os.path.exists(ended):
        d = open(ended).read().strip()
        os.remove(ended)
        # A block that leaves the scratch copy leaves the next one where it started.
        if os.path.realpath(d).startswith(os.path.realpath(work)) and os.path.isdir(d):
            next_cwd = d
    problems = []
    if p.returncode != b.exit:
        problems.append(f"exit {p.returncode}, expected {b.exit}")
    for rel in b.creates:
        if not os.path.exists(os.path.join(next_cwd, rel)):
            problems.append(f"wrote no {rel}")
    for rel, text in b.contains:
        path = os.path.join(next_cwd, rel)
        if not os.path.exists(path) or text not in open(path, encoding="utf-8", errors="replace").read():
            problems.append(f"{rel} does not hold '{text}'")
    for text in b.prints:
        if text not in p.stdout:
            problems.append(f"printed no '{text}'")
    return problems, p, next_cwd


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--python", default="/usr/bin/python3")
    ap.add_argument("files", nargs="*")
    a = ap.parse_args()
    root = os.path.abspath(a.root)
    files = a.files or ["README.md"] + sorted(
        os.path.join("docs", f) for f in os.listdir(os.path.join(root, "docs")) if f.endswith(".md"))
    env = dict(os.environ)
    env["PATH"] = os.path.abspath(a.build) + os.pathsep + env.get("PATH", "")
    env.setdefault("MPLBACKEND", "Agg")
    # Python blocks need the package installed (docs/python.md); where it is
    # not, they are skipped visibly, unless TORVA_REQUIRE_PYTHON asks for them.
    have_python = subprocess.run([a.python, "-c", "import torva"], capture_output=True).returncode == 0
    if not have_python and os.environ.get("TORVA_REQUIRE_PYTHON"):
        print(f"FAIL: {a.python} cannot import torva, and TORVA_REQUIRE_PYTHON is set")
        return 1
    passed = failed = skipped = 0
    for rel in files:
        blocks = blocks_of(root, rel)
        if not blocks:
            continue
        work = scratch_copy(root, a.build)
        cwd = work
        try:
            for b in blocks:
                if b.skip or (b.needs_python and not have_python):
                    skipped += 1
                    print(f"SKIP {b.where()}: {b.skip or 'the Python package is not installed'}")
                    continue
                if b.kind == "shell" and REAL_BUILD.search(b.text):
                    failed += 1
                    print(f"FAIL {b.where()}: it works on build/, the real build here; mark it skip with the reason")
                    continue
                problems, p, cwd = run_block(b, work, cwd, a.python, env)
                if problems:
                    failed += 1
                    print(f"FAIL {b.where()}: {'; '.join(problems)}")
                    print("  block:\n" + "".join("    " + l + "\n" for l in b.text.splitlines()))
                    print("  stdout:\n" + p.stdout[-3000:])
                    print("  stderr:\n" + p.stderr[-3000:])
                else:
                    passed += 1
                    print(f"ok   {b.where()}")
        finally:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
