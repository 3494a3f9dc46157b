"""Data frames and figures of one result."""
import matplotlib
import numpy as np
import pytest

import torva
from conftest import ROOT

matplotlib.use("Agg")


@pytest.fixture(scope="module")
def result():
    return torva.run(ROOT / "examples" / "steel_pipe_english" / "job.in")


def test_frames_hold_every_row(result):
    pytest.importorskip("pandas")
    f = result.to_frames()
    cap = f["capacity"]
    assert list(cap["method"].unique()) == list(result.methods)
    for key, t in result.methods.items():
        rows = cap[cap["method"] == key]
        assert np.array_equal(rows["penetration"].to_numpy(), t.penetration)
        assert np.array_equal(rows["ultimate"].to_numpy(), t.ultimate)
        assert rows["coring"].dtype == bool
        assert set(rows["plug_state"]) <= {"plugged", "coring", ""}
    assert len(f["load_settlement"]) == len(result.load_settlement.top_load)
    assert len(f["load_distribution"]) == sum(len(d.load) for d in result.load_distribution)
    assert len(f["tz_curves"]) == sum(len(c.load) for c in result.tz_curves)
    assert len(f["tip_curve"]) == len(result.tip_curve.load)


def test_figures_put_penetration_down_and_name_methods_and_units(result):
    u = result.units
    fig = result.plot_capacity()
    ax = fig.axes[0]
    assert ax.yaxis_inverted()
    want = []
    for m in result.methods.values():
        want.append(f"{m.display_name}, driven to each depth")
        if m.driven_reason:
            want.append(f"{m.display_name}, final pile's distribution")
    assert [t.get_text() for t in ax.get_legend().get_texts()] == want
    assert f"({u['force']})" in ax.get_xlabel() and f"({u['length']})" in ax.get_ylabel()
    # Each method's main line is the driven pile's capacity against penetration;
    # FHWA's table parts from it in this example and follows as a dashed line.
    lines = {l.get_label(): l for l in ax.get_lines()}
    for key in ("api", "fhwa"):
        m = result.methods[key]
        line = lines[f"{m.display_name}, driven to each depth"]
        assert np.array_equal(line.get_xdata(), m.driven_ultimate, equal_nan=True)
        assert np.array_equal(line.get_ydata(), m.penetration)
    fhwa = result.methods["fhwa"]
    dashed = lines[f"{fhwa.display_name}, final pile's distribution"]
    assert dashed.get_linestyle() == "--" and np.array_equal(dashed.get_xdata(), fhwa.ultimate)

    fig = result.plot_load_distribution()
    ax = fig.axes[0]
    assert ax.yaxis_inverted() and f"({u['length']})" in ax.get_ylabel()
    assert len(ax.get_lines()) == len(result.load_distribution)

    fig = result.plot_settlement()
    ax = fig.axes[0]
    assert f"({u['force']})" in ax.get_xlabel() and f"({u['movement']})" in ax.get_ylabel()

    fig = result.plot_tz()
    assert f"({u['load_transfer']})" in fig.axes[0].get_ylabel()
    assert len(fig.axes[0].get_lines()) == sum(1 for c in result.tz_curves if c.listed and len(c.load))


def test_si_movements_are_drawn_in_millimetres_and_depths_as_the_report_prints_them():
    r = torva.run(str(ROOT / "examples" / "concrete_square_si" / "job.in"))
    assert r.units["movement"] == "m"
    ax = r.plot_settlement().axes[0]
    assert "(mm)" in ax.get_ylabel()
    assert np.allclose(ax.get_lines()[0].get_ydata(), r.load_settlement.top_movement * 1000, rtol=1e-12, atol=0)
    ax = r.plot_tz().axes[0]
    assert "(mm)" in ax.get_xlabel()
    labels = [t.get_text() for t in ax.get_legend().get_texts()]
    listed = [c for c in r.tz_curves if c.listed and len(c.load)]
    # Four significant digits, as the report's E16.4 field prints the depth.
    for text, c in zip(labels, listed):
        shown = float(text.split()[1])
        assert shown == float(f"{c.depth:.4g}"), (text, c.depth)
