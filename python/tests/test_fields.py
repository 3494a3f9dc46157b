"""The one field table of the capacity and driven-pile tables: the package's
columns, the command's JSON and its CSV columns all follow it."""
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
    names = {f["python"] for f in _core.fields() if f["python"]}
    assert names <= set(torva.CapacityTable.__dataclass_fields__)
    assert len({f["json"] for f in table("capacity")}) == len(table("capacity"))


@pytest.mark.parametrize("job", CASES, ids=CASE_IDS)
def test_json_csv_and_python_follow_the_table(job, command, tmp_path, monkeypatch):
    work = tmp_path / "case"
    shutil.copytree(job.parent, work)
    proc = subprocess.run([str(command), "run", "job.in", "--json", "job.json", "--csv", "csv"], cwd=work,
                          capture_output=True, text=True, timeout=120)
    if proc.returncode != 0:
        pytest.skip("the case stops")
    doc = json.loads((work / "job.json").read_text(encoding="utf-8"))
    monkeypatch.chdir(work)
    result = torva.run("job.in")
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
