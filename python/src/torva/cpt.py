"""Cone penetration soundings as engineers receive them: GEF, AGS4 and CSV
with a header naming depth, cone resistance and their units.

    import torva
    frame = torva.cpt.read("CPT-01.gef")            # SI: m and kPa
    r = torva.run("job.in", cpt=frame)              # or cpt="CPT-01.gef"
"""
import os

from . import _core

__all__ = ["read", "CptReadError"]


class CptReadError(ValueError):
    """A sounding file that cannot be read; the message names the file, line and column."""


_COLUMNS = [("depth", "depth"), ("cone_resistance", "cone_resistance"), ("sleeve_friction", "sleeve_friction"),
            ("pore_pressure_u2", "pore_pressure_u2"), ("friction_ratio", "friction_ratio"),
            ("behaviour_index", "behaviour_index")]


def read(path, test=None, *, units="SI", format=None):
    """Reads a sounding file (GEF, AGS4 or CSV, recognised from its content
    unless `format` names one) into a pandas data frame, one row per reading
    kept (readings without a depth or a cone resistance are dropped).

    `test` picks one test of an AGS4 file holding several ("LOCA_ID" or
    "LOCA_ID/SCPG_TESN"). `units`: "SI" (m, kPa) or "English" (ft, psf).
    Columns: depth, cone_resistance, and when read sleeve_friction,
    pore_pressure_u2, friction_ratio (%) and behaviour_index (Ic, an aid, never
    an input of the analysis); void readings are NaN. `frame.attrs` holds
    "units" (unit per column), "source" (GEF, AGS4 or CSV), "test", "summary"
    (what was read, dropped and converted) and "behaviour_index_correlation".
    Raises CptReadError when the file cannot be read, OSError when it cannot
    be opened.
    """
    import pandas as pd

    if units not in ("SI", "English"):
        raise ValueError(f"units must be 'SI' or 'English', not {units!r}")
    path = os.fspath(path)
    with open(path, "rb") as f:
        # No more than the engine reads of a file: one that never ends
        # (/dev/zero) is refused with the engine's message on its bounds.
        text = f.read(_core.input_read_limit())
    nunit = 1 if units == "English" else 2
    raw = _core.read_cpt(text, path, format or "", test or "", nunit)
    if not raw["ok"]:
        raise CptReadError(raw["error"])
    if raw["is_table"]:
        raise CptReadError(f"{path}: this is already a CPT table (a row count, then depth and cone resistance); "
                           "give it to torva.run as it is")
    data = {name: raw[key] for name, key in _COLUMNS if len(raw[key])}
    frame = pd.DataFrame(data)
    length, stress = ("ft", "psf") if nunit == 1 else ("m", "kPa")
    unit_of = {"depth": length, "cone_resistance": stress, "sleeve_friction": stress, "pore_pressure_u2": stress,
               "friction_ratio": "%", "behaviour_index": "-"}
    frame.attrs["units"] = {c: unit_of[c] for c in frame.columns}
    frame.attrs["source"] = raw["source"]
    frame.attrs["test"] = raw["test"]
    frame.attrs["summary"] = raw["summary"]
    frame.attrs["behaviour_index_correlation"] = raw["behaviour_index_correlation"]
    return frame


def frame_to_csv_text(frame):
    """A frame with depth and cone_resistance columns (and sleeve_friction,
    pore_pressure_u2 when present) as the CSV text the engine reads; the units
    come from frame.attrs["units"]."""
    units = frame.attrs.get("units") or {}
    for column in ("depth", "cone_resistance"):
        if column not in frame.columns:
            raise ValueError(f"the CPT frame has no column {column!r}")
        if column not in units:
            raise ValueError(f"the CPT frame names no unit for {column!r} in frame.attrs['units']")
    columns = [c for c in ("depth", "cone_resistance", "sleeve_friction", "pore_pressure_u2") if c in frame.columns]
    header = ",".join(f"{c} ({units.get(c, units['cone_resistance'])})" for c in columns)
    lines = [header.replace("cone_resistance", "cone resistance").replace("sleeve_friction", "sleeve friction")
             .replace("pore_pressure_u2", "u2")]
    for row in frame[columns].itertuples(index=False):
        lines.append(",".join("" if v != v else repr(float(v)) for v in row))
    return "\n".join(lines) + "\n"
