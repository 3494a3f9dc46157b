"""The package's results against the command's JSON and files, for every
example and reference analysis."""
import json
import math
import os
import pickle
import re
import shutil
import subprocess
import warnings

import numpy as np
import pytest

import torva
from conftest import CASE_IDS, CASES, OUTPUT_CASE_IDS, OUTPUT_CASES, ROOT

DATE_LINE = re.compile(r"^\s*Date:.*$", re.M)


def same(a, b):
    """Equal numbers, to the last bit (NaN equals NaN)."""
    a, b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
    return a.shape == b.shape and all(x == y or (math.isnan(x) and math.isnan(y)) for x, y in zip(a, b))


def assert_matches_json(r, d):
    assert r.result_code == d["result_code"] == 0
    assert r.stop_message == d["stop_message"]
    assert (r.title, r.designer, r.job_number) == (d["title"], d["designer"], d["job_number"])
    assert r.unit_system == d["unit_system"]
    assert (r.tension, r.load_transfer_method) == (d["tension"], d["load_transfer_method"])
    u = d["units"]
    assert r.units == {"length": u["penetration"], "force": u["ultimate"],
                       "side_friction": u["unit_side_friction"], "movement": u["top_movement"],
                       "load_transfer": u["load_transfer"]}
    assert [m["key"] for m in d["methods"]] == list(r.methods)
    for m in d["methods"]:
        t = r.methods[m["key"]]
        assert (t.slot, t.name, t.tension, t.battered, t.plug_column) == \
            (m["slot"], m["name"], m["tension"], m["battered"], m["plug_column"])
        for col in ("penetration", "depth", "skin_friction", "end_bearing", "ultimate",
                    "unit_side_friction", "plug_length"):
            assert same(getattr(t, col), [row[col] for row in m["rows"]]), (m["key"], col)
        assert t.plug_state.tolist() == [row["plug_state"] for row in m["rows"]]
        assert t.coring.dtype == bool and t.coring.tolist() == [row["plug_state"] == "coring" for row in m["rows"]]
        assert t.display_name == m["display_name"]
        assert t.factored == m["factored"]
        for col in ("end_bearing_unfactored", "ultimate_unfactored"):
            assert same(getattr(t, col), [float("nan") if row[col] is None else row[col] for row in m["rows"]]), col
        # The driven series beside the table's: NaN where the JSON holds null.
        for col in ("skin_friction", "end_bearing", "ultimate", "plug_length"):
            want = [math.nan if row["driven_" + col] is None else row["driven_" + col] for row in m["driven_capacity"]]
            assert same(getattr(t, "driven_" + col), want), (m["key"], col)
        assert t.driven_plug_state.tolist() == [row["driven_plug_state"] or "" for row in m["driven_capacity"]]
        assert t.driven_note == [row["note"] for row in m["driven_capacity"]]
        assert math.isnan(t.driven_ultimate[0]) and t.driven_note[0]
        assert (t.driven_largest_difference, t.driven_reason) == (m["driven_largest_difference"], m["driven_reason"])
    ls = r.load_settlement
    for col in ("top_load", "top_movement", "tip_load", "tip_movement"):
        assert same(getattr(ls, col), [row[col] for row in d["load_settlement"]]), col
    assert len(r.load_distribution) == len(d["load_distribution"])
    for mine, theirs in zip(r.load_distribution, d["load_distribution"]):
        assert mine.tip_movement == theirs["tip_movement"]
        segs = theirs["segments"]
        assert same(mine.distance, [s["distance"] for s in segs])
        assert same(mine.load, [s["axial_load"] for s in segs])
        assert same(mine.movement, [s["movement"] for s in segs])
    assert same(r.tip_curve.load, [p["tip_load"] for p in d["tip_curve"]])
    assert same(r.tip_curve.movement, [p["tip_movement"] for p in d["tip_curve"]])
    for mine_list, theirs_list in ((r.tz_curves, d["tz_curves"]), (r.tz_listing, d["tz_listing"])):
        assert len(mine_list) == len(theirs_list)
        for mine, theirs in zip(mine_list, theirs_list):
            assert (mine.number, mine.depth, mine.listed) == (theirs["number"], theirs["depth"], theirs["listed"])
            assert same(mine.load, [p["load_transfer"] for p in theirs["points"]])
            assert same(mine.movement, [p["movement"] for p in theirs["points"]])
    assert r.notes == d["notes"]
    assert r.warnings == d["warnings"]
    assert r.capacity_at_tip() == {m["display_name"]: m["rows"][-1]["ultimate"] for m in d["methods"] if m["rows"]}


@pytest.mark.parametrize("job", OUTPUT_CASES, ids=OUTPUT_CASE_IDS)
def test_results_equal_the_command(job, command, tmp_path, monkeypatch):
    work = tmp_path / "case"
    shutil.copytree(job.parent, work)
    for old in ("job.out", "job.plt"):
        (work / old).unlink(missing_ok=True)
    proc = subprocess.run([str(command), "run", "job.in", "--json", "job.json"], cwd=work,
                          capture_output=True, text=True, timeout=120)
    # Same relative name as the command was given, so the report heads agree.
    monkeypatch.chdir(work)
    if proc.returncode != 0:
        with pytest.raises(torva.InputError) as e:
            torva.run("job.in")
        assert e.value.message and e.value.message in proc.stderr
        result = e.value.result
    else:
        result = torva.run("job.in")
        assert_matches_json(result, json.loads((work / "job.json").read_text(encoding="utf-8")))
    assert result.plot == (work / "job.plt").read_text(encoding="utf-8")
    report = (work / "job.out").read_text(encoding="utf-8")
    assert DATE_LINE.sub("", result.report) == DATE_LINE.sub("", report)


def test_run_reads_only(tmp_path):
    """Nothing is written beside the input and the working directory stays."""
    job = CASES[0]
    work = tmp_path / "case"
    shutil.copytree(job.parent, work)
    before = sorted(p.name for p in work.iterdir())
    cwd = os.getcwd()
    r = torva.run(work / "job.in")
    assert r.report and r.plot
    assert sorted(p.name for p in work.iterdir()) == before
    assert os.getcwd() == cwd
    r.write_report(work / "mine.out", work / "mine.plt")
    assert (work / "mine.plt").read_text(encoding="utf-8") == r.plot


def test_cpt_file_beside_the_input_is_used_and_can_be_replaced(tmp_path):
    """The cone table beside the input is read, an explicit one or its text
    gives the same; without it only the cone-based methods change."""
    job = next(p for p in CASES if p.parent.name == "offshore_pipe_cpt_si")
    cpt = job.with_suffix(".cpt")
    beside = torva.run(job)
    for r in (torva.run(job, cpt), torva.run_text(job.read_text(), cpt.read_text())):
        assert list(r.methods) == list(beside.methods)
        for key, t in beside.methods.items():
            assert same(r.methods[key].ultimate, t.ultimate)
    alone = tmp_path / "job.in"
    shutil.copy(job, alone)
    without = torva.run(alone)
    for key, t in beside.methods.items():
        cone_based = key in ("ngi", "icp", "fugro", "uwa")
        assert same(without.methods[key].ultimate, t.ultimate) != cone_based, key


@pytest.mark.parametrize("kw, says", [
    ({"design_load": 300, "safety_factor": float("nan")}, "safety_factor nan: give a finite number"),
    ({"design_load": 300, "resistance_factor": 1.5}, "resistance_factor 1.5: a resistance factor lies in (0, 1]"),
    ({"design_load": 300, "safety_factor": 0.9}, "safety_factor 0.9: a safety factor is 1 or more"),
    ({"design_load": float("inf"), "safety_factor": 2}, "design_load inf: give a finite number"),
    ({"design_load": -5, "safety_factor": 2}, "design_load -5: give a value greater than 0"),
    ({"safety_factor": 2}, "safety_factor needs design_load"),
    ({"design_load": 300}, "design_load 300 needs safety_factor or resistance_factor"),
    ({"at": [95.5]}, "at 95.5: outside the embedded pile (penetrations 0 to 95 ft)"),
    ({"at": [float("nan")]}, "at nan: give a finite penetration"),
], ids=["sf-nan", "rf-above-1", "sf-below-1", "load-inf", "load-negative", "factor-without-load",
        "load-without-factor", "at-below-tip", "at-nan"])
def test_design_options_refused_naming_the_argument(kw, says):
    """The rules of the command's design options, in Python's names."""
    r = torva.run(str(ROOT / "examples" / "steel_pipe_english" / "job.in"))
    with pytest.raises(ValueError, match=re.escape(says)):
        r.design_summary(**kw)


@pytest.mark.parametrize("job,options", [
    ("examples/steel_pipe_english", ["--at", "50"]),
    ("examples/steel_pipe_english", ["--at", "50", "--at", "90", "--design-load", "300", "--safety-factor", "2.5"]),
    ("examples/steel_pipe_english", ["--design-load", "300", "--resistance-factor", "0.45"]),
    # The driven pile differs from the table (friction fatigue, z/L) and the
    # user method's capacity falls below the requirement again.
    ("tests/golden/offshore_pipe_cpt_si", ["--at", "20", "--design-load", "10500", "--resistance-factor", "0.7"]),
], ids=["at", "safety-factor", "resistance-factor", "driven-differs"])
def test_design_summary_equals_the_command(job, options, command, tmp_path, monkeypatch):
    job = ROOT / job
    work = tmp_path / "case"
    shutil.copytree(job, work)
    proc = subprocess.run([str(command), "run", "job.in", "--json", "job.json", "--summary", *options], cwd=work,
                          capture_output=True, text=True, timeout=120)
    assert proc.returncode == 0, proc.stderr
    assert "Design summary" in proc.stdout and "Design summary" not in proc.stderr
    want = json.loads((work / "job.json").read_text(encoding="utf-8"))["design_summary"]
    kw = {"at": [float(v) for k, v in zip(options, options[1:]) if k == "--at"]}
    for flag, name in (("--design-load", "design_load"), ("--safety-factor", "safety_factor"),
                       ("--resistance-factor", "resistance_factor")):
        if flag in options:
            kw[name] = float(options[options.index(flag) + 1])
    got = torva.run(str(work / "job.in")).design_summary(**kw)
    assert got == want


def test_design_summary_refuses_as_the_command(command, tmp_path):
    """An at between printed rows is refused with the command's reason."""
    work = tmp_path / "case"
    shutil.copytree(ROOT / "examples" / "steel_pipe_english", work)
    proc = subprocess.run([str(command), "run", "job.in", "--at", "11"], cwd=work, capture_output=True, text=True,
                          timeout=120)
    assert proc.returncode == 2
    assert "the nearest are 10.00 and 12.00 ft" in proc.stderr
    with pytest.raises(ValueError, match="the nearest are 10.00 and 12.00 ft"):
        torva.run(str(work / "job.in")).design_summary(at=[11])


def test_report_and_driven_series_come_from_the_input_as_first_read(tmp_path):
    """The report text and the driven series, made when first read, analyse
    the input as the run read it: the files are read once. The same on two
    threads as on none, and in a copy pickled before either was made."""
    job = next(p for p in CASES if p.parent.name == "offshore_pipe_cpt_si")
    work = tmp_path / "job.in"
    shutil.copy(job, work)
    shutil.copy(job.with_suffix(".cpt"), work.with_suffix(".cpt"))
    whole = torva.run(work)
    whole.report  # made now
    later = torva.run(work)
    two = torva.run(work, threads=2)
    copied = pickle.loads(pickle.dumps(torva.run(work)))
    # The files now hold another pile: what is made later must not see it.
    work.write_text(job.read_text().replace("OFFSHORE", "CHANGED!"))
    work.with_suffix(".cpt").write_text("1 0\n0.0 0.0\n")
    for r in (later, two, copied):
        assert DATE_LINE.sub("", r.report) == DATE_LINE.sub("", whole.report)
        assert r.plot == whole.plot
        for key, t in whole.methods.items():
            m = r.methods[key]
            assert same(m.driven_ultimate, t.driven_ultimate), key
            assert m.driven_note == t.driven_note and m.driven_reason == t.driven_reason, key
    with pytest.raises(ValueError):
        torva.run(job, threads=-1)


def test_capacity_at_tip_old_title_keys_warn_for_one_release():
    """The report's table titles, the keys of earlier releases, still find
    their capacity with a DeprecationWarning; the display names do silently
    and are the only keys listed."""
    job = next(p for p in CASES if p.parent.name == "offshore_pipe_cpt_si")
    r = torva.run(job)
    caps = r.capacity_at_tip()
    assert "ICP-05" in caps and set(caps) == {t.display_name for t in r.methods.values()}
    renamed = [t for t in r.methods.values() if t.name != t.display_name]
    assert renamed
    for t in renamed:
        with pytest.warns(DeprecationWarning, match=re.escape(repr(t.display_name))):
            assert caps[t.name] == caps[t.display_name]
        with pytest.warns(DeprecationWarning):
            assert caps.get(t.name) == caps[t.display_name]
        with pytest.warns(DeprecationWarning):
            assert t.name in caps
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            assert caps[t.display_name] == caps.get(t.display_name) and t.display_name in caps
    assert caps.get("no such method", -1.0) == -1.0
