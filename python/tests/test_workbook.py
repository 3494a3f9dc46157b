"""The workbook of `torva run --xlsx` and of Result.to_excel, read back with
openpyxl and compared with the JSON of the same run."""
import json
import math
import shutil
import subprocess

import pytest

import torva
from conftest import ROOT

openpyxl = pytest.importorskip("openpyxl")


def rows_of(ws):
    """The header row and the data rows of a sheet, up to the first empty row."""
    it = ws.iter_rows(values_only=True)
    head = next(it)
    out = []
    for r in it:
        if all(v is None for v in r):
            break
        out.append(r)
    return head, out


def close(a, b):
    if b is None:
        return a is None
    return a is not None and math.isclose(a, b, rel_tol=1e-15, abs_tol=0)


def check_against_json(path, doc):
    wb = openpyxl.load_workbook(path)
    units = doc["units"]
    names = [m["display_name"] for m in doc["methods"]]
    assert wb.sheetnames == ["Summary", "Input", *names, "Load-settlement", "Load distribution", "t-z curves"]
    for m in doc["methods"]:
        head, rows = rows_of(wb[m["display_name"]])
        assert head[0] == f"penetration [{units['penetration']}]" and f"[{units['ultimate']}]" in head[4]
        assert ("factored" in head[4]) == m["factored"]
        assert len(rows) == len(m["rows"])
        for got, want, drv in zip(rows, m["rows"], m["driven_capacity"]):
            for k, field in enumerate(("penetration", "depth", "skin_friction", "end_bearing", "ultimate",
                                       "unit_side_friction")):
                assert isinstance(got[k], float) or isinstance(got[k], int)
                assert close(got[k], want[field]), (m["key"], field, got[k], want[field])
            assert (got[6] or "") == want["plug_state"]
            assert close(got[8], drv["driven_ultimate"])
    head, rows = rows_of(wb["Load-settlement"])
    assert head[1] == f"top movement [{units['top_movement']}]"
    assert len(rows) == len(doc["load_settlement"])
    for got, want in zip(rows, doc["load_settlement"]):
        assert [close(g, want[f]) for g, f in zip(got, ("top_load", "top_movement", "tip_load", "tip_movement"))] == [True] * 4
    _, rows = rows_of(wb["Load distribution"])
    assert len(rows) == sum(len(d["segments"]) for d in doc["load_distribution"])
    # The design summary rows: one per method and penetration asked for.
    summary = wb["Summary"]
    design = [r for r in summary.iter_rows(values_only=True) if r[0] in names and isinstance(r[2], (int, float))]
    want = [(m["display_name"], p) for m in doc["design_summary"]["methods"] for p in m["points"]]
    assert len(design) == len(want)
    for got, (name, p) in zip(design, want):
        assert got[0] == name and close(got[5], p["ultimate"]) and close(got[10], p["utilisation"])
        assert got[11] == (p["verdict"] or None) and close(got[8], p["final_ultimate"])
    # The design inputs are recorded beside the check.
    facts = {r[0]: r[1] for r in summary.iter_rows(values_only=True) if r[0] and len(r) > 1}
    ds = doc["design_summary"]
    if ds["basis"]:
        assert close(facts[f"design load [{units['ultimate']}]"], ds["options"]["design_load"])
        assert facts["load-settlement analysis by"] == ds["load_transfer_method"]
    return wb


@pytest.mark.parametrize("case", ["steel_pipe_english", "concrete_square_si"])
def test_command_workbook_equals_its_json(case, command, tmp_path):
    work = tmp_path / case
    shutil.copytree(ROOT / "examples" / case, work)
    proc = subprocess.run([str(command), "run", "job.in", "--json", "job.json", "--xlsx", "out/job.xlsx",
                           "--at", "10", "--design-load", "300", "--safety-factor", "2.5"],
                          cwd=work, capture_output=True, text=True, timeout=120)
    if "built without libxlsxwriter" in proc.stderr:
        pytest.skip("this torva was built without libxlsxwriter")
    assert proc.returncode == 0, proc.stderr
    doc = json.loads((work / "job.json").read_text(encoding="utf-8"))
    wb = check_against_json(work / "out" / "job.xlsx", doc)
    # The soil data points are headed by name and unit, as the JSON names the columns.
    rows = list(wb["Input"].iter_rows(values_only=True))
    k = next(i for i, r in enumerate(rows) if (r[0] or "").startswith("depth ["))
    want = [c["name"] + (f" [{c['unit']}]" if c["unit"] else "") for c in doc["soil_columns"]]
    assert list(rows[k][1:20]) == want
    assert rows[k][3] == "effective unit weight [" + ("pcf]" if case.endswith("english") else "kN/m3]")
    assert len(rows) - k - 1 >= len(doc["soil_points"]) and rows[k + 1][1:20] == tuple(doc["soil_points"][0]["columns"])


def test_python_workbook_equals_the_command(command, tmp_path):
    work = tmp_path / "case"
    shutil.copytree(ROOT / "examples" / "steel_pipe_english", work)
    proc = subprocess.run([str(command), "run", "job.in", "--json", "job.json", "--at", "10",
                           "--design-load", "300", "--resistance-factor", "0.45"],
                          cwd=work, capture_output=True, text=True, timeout=120)
    assert proc.returncode == 0, proc.stderr
    doc = json.loads((work / "job.json").read_text(encoding="utf-8"))
    r = torva.run(str(work / "job.in"))
    r.to_excel(work / "py.xlsx", at=[10], design_load=300, resistance_factor=0.45)
    check_against_json(work / "py.xlsx", doc)
    # The output guard: the input itself is refused and left as it was.
    before = (work / "job.in").read_bytes()
    with pytest.raises(ValueError):
        r.to_excel(work / "job.in")
    assert (work / "job.in").read_bytes() == before
