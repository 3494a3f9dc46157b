"""The soil resistance to driving from Python: the same as the command's
JSON, the upper bound its factor times the best estimate, and factors out of
range refused."""
import json
import math
import shutil
import subprocess

import numpy as np
import pytest

import torva
from conftest import ROOT


def sounding(path):
    """A CSV sounding for the SI example: clay over sand over clay, with
    sleeve friction and u2."""
    lines = ["Depth (m),qc (MPa),fs (kPa),u2 (kPa)"]
    for i in range(1, 1500):
        z = 0.02 * i
        sand = 12 <= z < 22
        qc = 8 + 0.4 * (z - 12) if sand else 0.6 + 0.05 * z
        lines.append(f"{z:.2f},{qc:.4f},{(40 + z) if sand else (25 + 2 * z):.2f},{(10 if sand else 30) * z:.2f}")
    path.write_text("\n".join(lines) + "\n")
    return path


def test_srd_equals_the_command(command, tmp_path):
    job = tmp_path / "job.in"
    shutil.copy(ROOT / "examples" / "concrete_square_si" / "job.in", job)
    cpt = sounding(tmp_path / "s.csv")
    subprocess.run([str(command), "run", str(job), "--cpt", str(cpt), "--srd", "--srd-upper-factor", "1.4",
                    "--json", str(tmp_path / "out.json")], check=True, capture_output=True)
    want = json.loads((tmp_path / "out.json").read_text())["srd"]
    got = torva.run(str(job), str(cpt)).soil_resistance_to_driving(upper_factor=1.4)
    assert len(got["governing"]) == len(want["rows"]) > 10
    for k in ("penetration", "shaft_outside", "tip_gross", "governing", "governing_upper"):
        col = [math.nan if r[k] is None else r[k] for r in want["rows"]]
        np.testing.assert_array_equal(got[k], np.array(col), err_msg=k)
    assert list(got["mode"]) == [r["mode"] for r in want["rows"]]
    assert got["notes"] == want["notes"]
    ok = ~np.isnan(got["governing"])
    assert ok.sum() > 10
    np.testing.assert_allclose(got["governing_upper"][ok], 1.4 * got["governing"][ok], rtol=1e-15)


@pytest.mark.parametrize("options, word", [({"upper_factor": 0.9}, "upper-bound"), ({"inside_factor": 2}, "inside"),
                                           ({"area_ratio": 1.5}, "area ratio")])
def test_factors_out_of_range_are_refused(options, word):
    r = torva.run(str(ROOT / "examples" / "concrete_square_si" / "job.in"))
    with pytest.raises(ValueError, match=word):
        r.soil_resistance_to_driving(**options)
