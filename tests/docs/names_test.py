#!/usr/bin/env python3
"""Fails on a name a user meets that the docs never mention.

Two kinds of name: the top-level keys of the results JSON of `torva run`
(taken from a run of each example, with every option that adds a key), and
the public names of the Python package (what `import torva` offers, the
public attributes, methods and keyword parameters of its classes and
functions), read from the package's source so that no installation is
needed. A name counts as documented when README.md or a page of docs/ writes
it in code: a `code span` or a fenced block.

    names_test.py --root SOURCE_DIR --build BUILD_DIR
"""
import argparse
import ast
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

CODE_SPAN = re.compile(r"`([^`]+)`")  # a span may run over a line end
FENCED = re.compile(r"^```[^\n]*\n(.*?)^```", re.S | re.M)
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def documented_words(root):
    """Every identifier written in code in the README and docs/."""
    pages = ["README.md"] + [os.path.join("docs", f) for f in sorted(os.listdir(os.path.join(root, "docs")))
                             if f.endswith(".md")]
    words = set()
    for rel in pages:
        text = open(os.path.join(root, rel), encoding="utf-8").read()
        for block in FENCED.findall(text):
            words.update(WORD.findall(block))
        for span in CODE_SPAN.findall(FENCED.sub("", text)):
            words.update(WORD.findall(span))
    return words


def json_keys(root, build):
    """Top-level keys of the results JSON, over runs that fill every part."""
    torva = os.path.join(os.path.abspath(build), "torva")
    keys = set()
    with tempfile.TemporaryDirectory(prefix="torva-names-") as work:
        runs = [("steel_pipe_english", ["--summary", "--design-load", "500", "--safety-factor", "2.5"]),
                ("concrete_square_si", ["--srd"])]
        for example, extra in runs:
            src = os.path.join(root, "examples", example)
            dst = os.path.join(work, example)
            shutil.copytree(src, dst)
            cmd = [torva, "run", "job.in", "--json", "job.json"] + extra
            p = subprocess.run(cmd, cwd=dst, capture_output=True, text=True)
            if p.returncode != 0 and "--srd" in extra:
                # A build without the soil resistance to driving: the run without it.
                p = subprocess.run(cmd[:-1], cwd=dst, capture_output=True, text=True)
            if p.returncode != 0:
                raise RuntimeError(f"{' '.join(cmd)} in {example}: exit {p.returncode}\n{p.stderr}")
            keys.update(json.load(open(os.path.join(dst, "job.json"))).keys())
    return keys


def public(name):
    return not name.startswith("_")


def python_names(root):
    """(name, where) of every public name of the package, from its source."""
    pkg = os.path.join(root, "python", "src", "torva")
    out = []
    trees = {f[:-3]: ast.parse(open(os.path.join(pkg, f), encoding="utf-8").read())
             for f in sorted(os.listdir(pkg)) if f.endswith(".py")}
    exported = set()
    for node in trees["__init__"].body:
        if isinstance(node, ast.Assign) and any(getattr(t, "id", "") == "__all__" for t in node.targets):
            exported = {e.value for e in node.value.elts}
    out += [(n, "torva.__all__") for n in exported if public(n) and not n.startswith("__")]

    def args_of(fn, where):
        a = fn.args
        for arg in a.args + a.kwonlyargs:
            if arg.arg not in ("self", "cls") and public(arg.arg):
                out.append((arg.arg, f"{where}() parameter"))

    for module, tree in trees.items():
        if not public(module) and module != "_result" and module != "_input":
            continue  # helpers of plots and sheets: reached through Result's methods
        for node in tree.body:
            if isinstance(node, ast.FunctionDef) and public(node.name) and (module != "__init__" or node.name in exported
                                                                             or module in ("cpt", "study")):
                out.append((node.name, f"torva {module}.py"))
                args_of(node, node.name)
            if isinstance(node, ast.ClassDef) and public(node.name):
                out.append((node.name, f"torva {module}.py"))
                for item in node.body:
                    # The fields of a data class.
                    if isinstance(item, ast.AnnAssign) and public(getattr(item.target, "id", "_")):
                        out.append((item.target.id, f"{node.name} field"))
                    if isinstance(item, ast.FunctionDef):
                        if public(item.name):
                            out.append((item.name, f"{node.name}.{item.name}"))
                            args_of(item, f"{node.name}.{item.name}")
                        # Attributes the class sets on itself.
                        for sub in ast.walk(item):
                            if (isinstance(sub, ast.Attribute) and isinstance(sub.ctx, ast.Store)
                                    and getattr(sub.value, "id", "") == "self" and public(sub.attr)):
                                out.append((sub.attr, f"{node.name} attribute"))
    return sorted(set(out))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--build", required=True)
    a = ap.parse_args()
    root = os.path.abspath(a.root)
    words = documented_words(root)
    missing = [f"JSON top-level key '{k}'" for k in sorted(json_keys(root, a.build)) if k not in words]
    missing += [f"Python name '{n}' ({where})" for n, where in python_names(root) if n not in words]
    for m in missing:
        print(f"FAIL: {m} is written in code nowhere in README.md or docs/*.md")
    print(f"{len(missing)} undocumented name(s)")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
