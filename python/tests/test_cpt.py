"""Soundings read into frames and given to an analysis as a path or a frame."""
import math
from pathlib import Path

import pytest

import torva

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "tests" / "cpt" / "data"
SI_JOB = ROOT / "examples" / "concrete_square_si" / "job.in"
CPT_JOB = ROOT / "tests" / "golden" / "offshore_pipe_cpt_si" / "job.in"


@pytest.mark.parametrize("name, test, units, depth, qc, columns", [
    # GEF: corrected depth, MPa to kPa; the void and the negative reading dropped.
    ("sounding.gef", None, "SI", [0.02, 0.059, 0.079, 0.099], [1250, 1500, 2000, -10],
     ["depth", "cone_resistance", "sleeve_friction", "pore_pressure_u2", "friction_ratio", "behaviour_index"]),
    ("two_tests.ags", "CPT02", "SI", [0.5, 1.0], [5000, 6000],
     ["depth", "cone_resistance", "sleeve_friction", "pore_pressure_u2", "friction_ratio", "behaviour_index"]),
    # 1 m = 3.28084 ft; 10 tsf = 20 000 psf.
    ("english_units_row.csv", None, "English", [3.28084, 6.56168], [20000, 40000],
     ["depth", "cone_resistance", "sleeve_friction", "friction_ratio", "behaviour_index"]),
])
def test_read_gives_a_frame_with_its_units(name, test, units, depth, qc, columns):
    frame = torva.cpt.read(DATA / name, test, units=units)
    assert list(frame.columns) == columns
    assert frame["depth"].tolist() == pytest.approx(depth, rel=1e-6)
    assert frame["cone_resistance"].tolist() == pytest.approx(qc, rel=1e-6)
    assert frame.attrs["units"]["depth"] == ("ft" if units == "English" else "m")
    assert frame.attrs["units"]["cone_resistance"] == ("psf" if units == "English" else "kPa")
    assert frame.attrs["source"] in ("GEF", "AGS4", "CSV")
    assert "Robertson" in frame.attrs["behaviour_index_correlation"]


def test_void_sleeve_friction_is_nan():
    frame = torva.cpt.read(DATA / "sounding.gef")
    assert math.isnan(frame["sleeve_friction"][1])
    assert frame["sleeve_friction"][0] == pytest.approx(10.0)


def test_unreadable_files_name_the_place(tmp_path):
    with pytest.raises(torva.cpt.CptReadError, match=r"2 tests \(CPT01/1, CPT02/1\)"):
        torva.cpt.read(DATA / "two_tests.ags")
    bad = tmp_path / "bad.csv"
    bad.write_text("Depth (m),qc (MPa)\n1.0,x\n")
    with pytest.raises(torva.cpt.CptReadError, match=r"bad.csv, line 2, column 5"):
        torva.cpt.read(bad)


def test_run_takes_a_sounding_as_path_or_frame():
    by_path = torva.run(CPT_JOB, cpt=DATA / "two_tests.ags", cpt_test="CPT02")
    frame = torva.cpt.read(DATA / "two_tests.ags", "CPT02")
    by_frame = torva.run(CPT_JOB, cpt=frame)
    assert by_path.capacity_at_tip() == by_frame.capacity_at_tip()
    assert "AGS4 sounding CPT02/1" in by_path.notes[0]
    assert "CSV sounding" in by_frame.notes[0]
    assert by_path.cpt["table_cone_resistance"].tolist() == [5000.0, 6000.0]
    # The analysis uses the table only: Ic is shown, never fed in, so a frame
    # without its interpretation columns gives the same capacities.
    bare = frame[["depth", "cone_resistance"]].copy()
    bare.attrs = frame.attrs
    assert torva.run(CPT_JOB, cpt=bare).capacity_at_tip() == by_frame.capacity_at_tip()


def test_an_input_keeps_the_sounding_of_its_table():
    # Read with a GEF file, through JSON and back: the run draws the sounding
    # as a run of the file does.
    direct = torva.run(SI_JOB, cpt=DATA / "sounding.gef")
    inp = torva.Input(SI_JOB, cpt=DATA / "sounding.gef")
    again = torva.Input.from_json(inp.to_json())
    for source in (inp, again):
        r = source.run()
        assert r.cpt["source"] == "GEF"
        for key in ("depth", "cone_resistance", "sleeve_friction", "friction_ratio", "behaviour_index",
                    "table_depth", "table_cone_resistance"):
            assert len(r.cpt[key]) == len(direct.cpt[key]) > 0, key
            assert list(r.cpt[key]) == pytest.approx(list(direct.cpt[key]), rel=1e-12, nan_ok=True), key


def test_a_source_that_never_ends_stops_at_the_engines_bounds():
    with pytest.raises(torva.cpt.CptReadError, match="/dev/zero, line 1: the line is longer than 65536"):
        torva.cpt.read("/dev/zero")
    with pytest.raises(ValueError, match="/dev/zero, line 1: the line is longer than 65536"):
        torva.Input("/dev/zero")
