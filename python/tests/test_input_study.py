"""Input objects on the engine's input model, and studies run locally, by the
command, on a process pool and on a two-worker Dask cluster: equal row for row."""
import csv
import json
import math
import os
import pickle
import signal
import subprocess
import time
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

import pytest

import torva
from conftest import CASE_IDS, CASES, ROOT

STEEL = ROOT / "examples" / "steel_pipe_english"
CONCRETE = ROOT / "examples" / "concrete_square_si"


@pytest.mark.parametrize("path", CASES, ids=CASE_IDS)
def test_input_text_comes_back_byte_for_byte(path):
    inp = torva.Input(path)
    assert inp.text().encode("utf-8", "surrogateescape") == path.read_bytes()
    assert inp.cpt_text().encode("utf-8", "surrogateescape") == path.with_suffix(".cpt").read_bytes()


def test_input_attributes_and_soil_frame():
    inp = torva.Input(STEEL / "job.in")
    assert (inp.NUNIT, inp.NPRINT, inp.TL, inp.OD, inp.ID) == (1, 4, 95.0, 30.0, 28.0)
    assert inp.METHOD_ON == [1, 1, 1, 1, 0, 0, 0, 0, 0]
    assert inp.TZ_DEPTH == [20.0, 50.0, 90.0]
    soil = inp.soil_points
    assert soil.shape == (10, 20)
    assert list(soil.SOIL_Z[:3]) == [0.0, 6.0, 6.0]
    assert list(soil.su[4:6]) == [900.0, 1500.0] and soil.col9[0] == 12.0
    with pytest.raises(ValueError, match="PILE_TYPE takes a whole number"):
        inp.PILE_TYPE = 1.5
    with pytest.raises(AttributeError):
        inp.LENGTH = 3


def test_edited_input_runs_as_the_edited_file():
    """Length and diameter set on the object analyse as the file edited by hand;
    a stronger clay in the frame raises every capacity; a pickled copy gives
    the same results."""
    inp = torva.Input(STEEL / "job.in")
    inp.TL, inp.OD, inp.ID = 80.0, 24.0, 22.0
    by_hand = (STEEL / "job.in").read_text().replace("0.0 0.0 30.0 28.0 29000000.0 95.0 0.0",
                                                     "0.0 0.0 24.0 22.0 29000000.0 80.0 0.0")
    expected = torva.run_text(by_hand, "1 0\n").capacity_at_tip()
    assert inp.run().capacity_at_tip() == expected
    assert pickle.loads(pickle.dumps(inp)).run().capacity_at_tip() == expected

    soil = inp.soil_points
    soil["su"] = soil["su"] * 1.5
    stronger = inp.copy()
    stronger.soil_points = soil
    assert list(stronger.soil_points.su) == list(soil.su)
    assert list(inp.soil_points.su) != list(soil.su)
    weak, strong = inp.run().capacity_at_tip(), stronger.run().capacity_at_tip()
    assert all(strong[k] > weak[k] for k in weak)


def test_check_names_record_and_item():
    inp = torva.Input(CONCRETE / "job.in")
    assert inp.check().ok
    inp.PILE_TYPE = 9
    c = inp.check()
    assert any("record 7, item PILE_TYPE" in p for p in c.problems + c.warnings)
    inp.PILE_TYPE = 3
    inp.DZ = -1.0
    c = inp.check()
    assert not c.ok and any("record 7, item DZ" in p for p in c.problems)
    with pytest.raises(torva.InputError):
        inp.run()


def _study_file(tmp_path, **study):
    path = tmp_path / "study.json"
    path.write_text(json.dumps(study))
    return path


def _grid(tmp_path):
    return _study_file(tmp_path, kind="grid", base=str(STEEL / "job.in"), penetrations=[60],
                       parameters=[{"item": "TL", "values": [80, 95]}, {"item": "OD", "values": [24, 30]},
                                   {"item": "wall", "values": [1]}, {"item": "PSL", "values": [0, 200]}])


def _monte_carlo(tmp_path, samples=40):
    return _study_file(tmp_path, kind="monte_carlo", base=str(CONCRETE / "job.in"), samples=samples, seed=11,
                       penetrations=[12],
                       parameters=[{"soil_column": "su", "from_depth": 0, "to_depth": 12,
                                    "distribution": "lognormal", "mean": 1, "cov": 0.3},
                                   {"item": "TL", "distribution": "triangular", "lower": 18, "mode": 20,
                                    "upper": 22}])


def _same(a, b):
    return a == b or (isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b))


def _assert_rows_equal(left, right):
    assert list(left.columns) == list(right.columns)
    assert len(left) == len(right)
    for (_, x), (_, y) in zip(left.iterrows(), right.iterrows()):
        assert all(_same(a, b) for a, b in zip(x, y)), (list(x), list(y))


def _csv_frame(path):
    import pandas as pd
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    header, body = rows[0], rows[1:]
    def cell(column, text):
        if column == "message":
            return text
        return float(text) if text else float("nan")
    return pd.DataFrame([[cell(c, t) for c, t in zip(header, r)] for r in body], columns=header)


def test_command_rows_equal_the_python_run(command, tmp_path):
    """The command's CSV and .xlsx hold the rows of the Python run; a refused
    case (stickup above the pile) is a row with its message; when standard
    error is not a terminal it holds the one line of what was written, no
    progress bar."""
    import openpyxl
    study = _grid(tmp_path)
    done = subprocess.run([str(command), "study", str(study), "--jobs", "3", "-o", str(tmp_path / "out")],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout == ""
    assert len(done.stderr.splitlines()) == 1 and "\r" not in done.stderr, done.stderr
    assert done.stderr.startswith("torva: 8 of 8 cases (4 refused): "), done.stderr
    local = torva.study(study, progress=False)
    local["message"] = local["message"].astype(str)
    from_csv = _csv_frame(tmp_path / "out.csv")
    _assert_rows_equal(from_csv, local.astype({c: float for c in local.columns if c != "message"}))
    refused = local[local.result_code == 1]
    assert len(refused) == 4 and all("record 5, item TL" in m for m in refused.message)

    # The sheet holds numbers to 16 significant digits (the workbook writer's
    # number format); the CSV holds every digit.
    sheet = openpyxl.load_workbook(tmp_path / "out.xlsx").active
    values = list(sheet.values)
    assert list(values[0]) == list(local.columns)
    assert len(values) == len(local) + 1
    for got, (_, want) in zip(values[1:], local.iterrows()):
        for g, w in zip(got, want):
            if isinstance(w, str):
                assert (g or "") == w
            elif math.isnan(w):
                assert g is None
            else:
                assert g == pytest.approx(w, rel=1e-15, abs=0)
    assert "Grid of 8 cases" in (tmp_path / "out.html").read_text()


@pytest.mark.parametrize("where", ["processes", "dask"])
def test_monte_carlo_on_other_executors_equals_the_local_run(tmp_path, where):
    study = _monte_carlo(tmp_path)
    local = torva.study(study, progress=False)
    if where == "processes":
        with ProcessPoolExecutor(2) as pool:
            remote = torva.study(study, pool, batch=3, progress=False)
    else:
        if not os.environ.get("TORVA_REQUIRE_DASK"):
            pytest.importorskip("distributed")
        from distributed import Client, LocalCluster
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
                Client(cluster) as client:
            remote = torva.study(study, client, batch=3, progress=False)
    _assert_rows_equal(remote, local)
    assert (local.result_code == 0).all()
    assert local["case"].tolist() == list(range(40))


@pytest.mark.parametrize("stop", [signal.SIGINT, signal.SIGTERM], ids=["SIGINT", "SIGTERM"])
def test_interrupted_study_keeps_finished_rows(command, tmp_path, stop):
    """Ctrl-C or kill stops the command cleanly: exit status 128 + the signal
    (130, 143) and every finished row written in full."""
    study = _monte_carlo(tmp_path, samples=200000)
    proc = subprocess.Popen([str(command), "study", str(study), "--jobs", "2", "-o", str(tmp_path / "cut")],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    time.sleep(1.5)
    proc.send_signal(stop)
    out, err = proc.communicate(timeout=120)
    assert proc.returncode == 128 + stop, err
    assert "stopped after" in err
    rows = _csv_frame(tmp_path / "cut.csv")
    assert 0 < len(rows) < 200000
    assert (rows.result_code == 0).all()
    assert rows.notna().drop(columns=["message"]).all().all()


@pytest.mark.parametrize("example", [STEEL, CONCRETE], ids=lambda p: p.name)
def test_command_converts_and_runs_a_json_input(command, tmp_path, example):
    """`torva convert` to JSON and back, and `torva run` of the JSON input, give
    the results of the input data file; convert never writes over its input."""
    for name in ("job.in", "job.cpt"):
        (tmp_path / name).write_bytes((example / name).read_bytes())
    run = lambda *args: subprocess.run([str(command), *map(str, args)], cwd=tmp_path, capture_output=True, text=True)
    assert run("convert", "job.in", "--to", "json", "-o", "as.json").returncode == 0
    assert run("convert", "as.json", "--to", "in", "-o", "back.in").returncode == 0
    assert run("check", "as.json").returncode == 0
    assert run("run", "job.in", "--json", "a.json").returncode == 0
    assert run("run", "as.json", "--json", "b.json").returncode == 0
    assert run("run", "back.in", "--json", "c.json").returncode == 0
    a, b, c = (json.loads((tmp_path / n).read_text()) for n in ("a.json", "b.json", "c.json"))
    assert a["methods"] == b["methods"] == c["methods"]
    assert a["load_settlement"] == b["load_settlement"] == c["load_settlement"]
    refused = run("convert", "as.json", "--to", "json", "-o", "as.json")
    assert refused.returncode == 1 and "not overwritten" in refused.stderr


def test_input_write_never_replaces_a_file_it_was_read_from(tmp_path):
    """Input.write goes through the engine's output guard: the input data file
    and the CPT data file read beside it are refused (ValueError, nothing
    written), a new name gets the text whole."""
    for name in ("job.in", "job.cpt"):
        (tmp_path / name).write_bytes((CONCRETE / name).read_bytes())
    inp = torva.Input(tmp_path / "job.in")
    inp.TL = inp.TL + 1.0
    for path, cpt_path, said in [("job.cpt", None, "is the CPT data file"),
                                 ("sub/../job.in", None, "is the input data file"),
                                 ("new.in", "job.cpt", "is the CPT data file"),
                                 ("new.in", "new.in", "are both")]:
        (tmp_path / "sub").mkdir(exist_ok=True)
        with pytest.raises(ValueError, match=said):
            inp.copy().write(tmp_path / path, None if cpt_path is None else tmp_path / cpt_path)
    for name in ("job.in", "job.cpt"):
        assert (tmp_path / name).read_bytes() == (CONCRETE / name).read_bytes(), name
    assert not (tmp_path / "new.in").exists()
    inp.write(tmp_path / "new.in", tmp_path / "new.cpt")
    again = torva.Input(tmp_path / "new.in")
    assert again.TL == inp.TL and again.cpt_rows == inp.cpt_rows
