"""A static load test beside a run, and the calibration over tests, from Python:
the same numbers as the command's."""
import csv
import json
import math
import shutil
import subprocess

import pytest

import torva
from conftest import ROOT

EXAMPLE = ROOT / "examples" / "concrete_square_si"


def test_predictions_and_ratios_are_the_run_own(command, tmp_path):
    r = torva.run(EXAMPLE / "job.in", load_test=EXAMPLE / "load_test.csv")
    lt = r.load_test
    assert [i["key"] for i in lt["interpretations"]] == ["davisson", "chin", "decourt", "hansen_80", "ten_percent"]
    for p in lt["predictions"]:
        tip = r.methods[p["key"]].ultimate[-1]
        assert p["predicted_capacity"] == tip
        for it in lt["interpretations"]:
            assert p["ratio"][it["key"]] == it["failure_load"] / tip
    assert lt["units"]["failure_load"] == "kN"
    # The command's JSON holds the same comparison.
    work = tmp_path / "run"
    shutil.copytree(EXAMPLE, work)
    subprocess.run([command, "run", "job.in", "--load-test", "load_test.csv", "--json", "job.json"], cwd=work,
                   check=True, capture_output=True)
    doc = json.loads((work / "job.json").read_text())
    assert doc["load_test"]["interpretations"] == lt["interpretations"]


def test_bad_load_test_raises_with_line_and_column(tmp_path):
    bad = tmp_path / "bad.csv"
    bad.write_text("Load (kN),Head movement (mm)\n0,0\n100,1.0\n200,0.8\n300,2\n400,3\n")
    with pytest.raises(ValueError, match=r"bad.csv, line 4, column 5: the head movement goes backwards"):
        torva.run(EXAMPLE / "job.in", load_test=bad)
    with pytest.raises(ValueError, match="not within the 12 points"):
        torva.run(EXAMPLE / "job.in", load_test=EXAMPLE / "load_test.csv", fit_points=(9, 20))
    with pytest.raises(ValueError, match=r"\(Brinch Hansen\)"):
        torva.run(EXAMPLE / "job.in", load_test=EXAMPLE / "load_test.csv", hansen_points=(11, 12))


def test_calibration_agrees_with_the_command(command, tmp_path):
    shutil.copytree(ROOT / "examples" / "concrete_square_si", tmp_path / "concrete_square_si")
    shutil.copytree(ROOT / "examples" / "steel_pipe_english", tmp_path / "steel_pipe_english")
    here = tmp_path / "concrete_square_si"
    subprocess.run([command, "calibrate", "calibration.json"], cwd=here, check=True, capture_output=True)
    cal = json.loads((here / "calibration.json").read_text())
    cases = [dict(c, input=str(here / c["input"]), load_test=str(here / c["load_test"])) for c in cal["cases"]]
    loads = {k: v for k, v in cal["reliability"].items() if k != "beta"}
    rows, summary = torva.calibrate(cases, interpretation=cal["interpretation"], beta=cal["reliability"]["beta"],
                                    **loads)
    assert all(r["ok"] for r in rows)
    with open(here / "calibration_summary.csv") as f:
        for line in csv.DictReader(f):
            s = summary[line["method"]]
            assert s["n"] == int(line["n"])
            assert math.isclose(s["mean"], float(line["mean"]), rel_tol=1e-12)
            assert math.isclose(s["phi"][0], float(line["phi_beta_2.33"]), rel_tol=1e-13)
    measured = [float(r["measured_failure_load [kN]"]) for r in csv.DictReader(open(here / "calibration_cases.csv"))]
    assert [r["measured"] for r in rows] == measured


def test_resistance_factor_by_hand():
    # lambda_R 1.0, COV_R 0.3, beta 2.33 with the default loads: 4.171290 / 7.649379.
    assert math.isclose(torva.resistance_factor(1.0, 0.3, 2.33), 0.545297, abs_tol=2e-6)
