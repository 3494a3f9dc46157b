"""The one field table of the results tables: the package's columns, the
command's JSON and its CSV columns all follow it."""
import csv
import json
import math
import shutil
import subprocess

import pytest

import torva
from torva import _core
from conftest import CASE_IDS, CASES


def table(name):
    return [f for f in _core.fields() if f["table"] == name]


def test_every_python_name_is_a_table_column():
    names = {f["python"] for f in table("capacity") + table("driven") if f["python"]}
    assert names <= set(torva.CapacityTable.__dataclass_fields__)
    assert len({f["json"] for f in table("capacity")}) == len(table("capacity"))


# The curves and the load distribution: CSV file, JSON key, result attribute,
# the table of a group (a distribution, a t-z curve; None: one flat list), the
# table of its items, the group's JSON key of its items, the CSV column
# numbering the items, and whether a group without items still has a CSV line.
NESTED = [
    ("load_settlement.csv", "load_settlement", None, "load_settlement", None, None, False),
    ("load_distribution.csv", "load_distribution", "load_distribution", "segment", "segments", "segment", False),
    ("tip_curve.csv", "tip_curve", None, "tip_curve", None, "point", False),
    ("tz_curves.csv", "tz_curves", "tz_curve", "tz_point", "points", "point", True),
    ("tz_listing.csv", "tz_listing", "tz_curve", "tz_point", "points", "point", True),
]
NESTED_IDS = [n[0] for n in NESTED]


@pytest.mark.parametrize("tables, cls", [
    (("load_settlement",), "LoadSettlement"),
    (("load_distribution", "segment"), "LoadDistribution"),
    (("tip_curve",), "Curve"),
    (("tz_curve", "tz_point"), "TzCurve"),
], ids=["load_settlement", "load_distribution", "tip_curve", "tz_curve"])
def test_python_names_are_the_result_classes(tables, cls):
    names = [f["python"] for t in tables for f in table(t)]
    assert sorted(names) == sorted(getattr(torva, cls).__dataclass_fields__)


def cell_of(f, v):
    """The CSV cell of JSON value v of field f."""
    if f["kind"] == "flag":
        return "1" if v else "0"
    return v


def _run_case(job, command, tmp_path, monkeypatch):
    """The case run by the command (JSON and CSV files) and by Python in a copy of its folder."""
    work = tmp_path / "case"
    shutil.copytree(job.parent, work)
    proc = subprocess.run([str(command), "run", "job.in", "--json", "job.json", "--csv", "csv"], cwd=work,
                          capture_output=True, text=True, timeout=120)
    if proc.returncode != 0:
        pytest.skip("the case stops")
    doc = json.loads((work / "job.json").read_text(encoding="utf-8"))
    monkeypatch.chdir(work)
    return work, doc, torva.run("job.in")


def read_cell(f, cell):
    return cell if f["kind"] == "flag" else int(cell) if f["kind"] == "count" else float(cell)


@pytest.mark.parametrize("job", CASES, ids=CASE_IDS)
def test_curves_and_distribution_follow_the_table(job, command, tmp_path, monkeypatch):
    work, doc, result = _run_case(job, command, tmp_path, monkeypatch)
    # Every field's JSON unit is the run's label of its unit kind.
    for f in _core.fields():
        if f["unit"]:
            assert doc["units"][f["json"]] == result.units[f["unit"]], (f["table"], f["json"])
    for file, key, group, item, items_key, index, empty_line in NESTED:
        outer, inner = (table(group) if group else []), table(item)
        groups = doc[key] if group else [{None: doc[key]}]
        pys = getattr(result, key) if group else [getattr(result, key)]
        with open(work / "csv" / file, newline="", encoding="utf-8") as fh:
            header, *cells = list(csv.reader(fh))
        unit = lambda f: f["csv"] + (f" [{doc['units'][f['json']]}]" if f["unit"] else "")
        assert header == [*map(unit, outer), *([index] if index else []), *map(unit, inner)], file
        want = []
        assert len(pys) == len(groups), key
        for g, py in zip(groups, pys):
            rows = g[items_key]
            if group:
                assert sorted(g) == sorted([f["json"] for f in outer] + [items_key]), key
            head = [(f, g[f["json"]]) for f in outer]
            for f, v in head:
                got = getattr(py, f["python"])
                assert got == v and type(got) is type(v), (key, f["python"], got, v)
            for k, r in enumerate(rows, start=1):
                assert sorted(r) == sorted(f["json"] for f in inner), key
                want.append(head + ([(None, k)] if index else []) + [(f, r[f["json"]]) for f in inner])
            if not rows and empty_line:
                want.append(head + [(None, "")] + [(None, "")] * len(inner))
            for f in inner:
                mine = list(getattr(py, f["python"]))
                assert mine == [r[f["json"]] for r in rows], (key, f["python"])
        # Each cell reads back as its JSON value.
        assert len(cells) == len(want), file
        for line, expected in zip(cells, want):
            assert len(line) == len(expected), file
            for cell, (f, v) in zip(line, expected):
                if f is None:
                    assert cell == str(v), (file, cell, v)
                else:
                    assert read_cell(f, cell) == cell_of(f, v), (file, f["csv"], cell, v)


@pytest.mark.parametrize("job", CASES, ids=CASE_IDS)
def test_json_csv_and_python_follow_the_table(job, command, tmp_path, monkeypatch):
    work, doc, result = _run_case(job, command, tmp_path, monkeypatch)
    for name, key, file in (("capacity", "rows", "capacity.csv"),
                            ("driven", "driven_capacity", "driven_capacity.csv")):
        fields = table(name)
        # The CSV columns: the table's, each with the unit the JSON gives its field.
        with open(work / "csv" / file, newline="", encoding="utf-8") as f:
            header, *cells = list(csv.reader(f))
        want = [f["csv"] + (f" [{doc['units'][f['json']]}]" if f["unit"] else "") for f in fields if f["csv"]]
        assert header == ["method", "method_name", *want]
        # Each cell is its JSON value: a number reads back the same, null is empty.
        json_rows = [(m["key"], r) for m in doc["methods"] for r in m[key]]
        assert len(cells) == len(json_rows)
        for line, (method, r) in zip(cells, json_rows):
            assert line[0] == method
            for f, cell in zip([f for f in fields if f["csv"]], line[2:]):
                v = r[f["json"]]
                if f["unit"]:
                    assert (float(cell) if cell else None) == v, (file, f["csv"], cell, v)
                else:  # a note's double quotes are single in CSV
                    assert cell == (v or "").replace('"', "'"), (file, f["csv"], cell, v)
        for m in doc["methods"]:
            rows = m[key]
            assert [sorted(r) for r in rows] == [sorted(f["json"] for f in fields)] * len(rows)
            t = result.methods[m["key"]]
            for f in fields:
                if not f["python"]:
                    continue
                mine = list(getattr(t, f["python"]))
                theirs = [r[f["json"]] for r in rows]
                if f["unit"]:
                    theirs = [math.nan if v is None else v for v in theirs]
                    assert all(a == b or (math.isnan(a) and math.isnan(b)) for a, b in zip(mine, theirs)), f["python"]
                    assert len(mine) == len(theirs), f["python"]
                else:
                    assert [str(a) for a in mine] == [v or "" for v in theirs], f["python"]
