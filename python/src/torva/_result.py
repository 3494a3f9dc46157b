"""Results of one analysis as numpy arrays, with data frames and plots."""
import os
import warnings
from dataclasses import dataclass, field

import numpy as np

UNIT_SYSTEMS = {1: "English", 2: "SI"}


class InputError(ValueError):
    """The input cannot be analysed. The message is the engine's, naming the
    file, record and item; `file`, `record` and `item` hold them apart (empty
    when the stop names none, e.g. a limit of the engine). `result` holds what
    the run produced up to the stop (its `report` shows the message in place)."""

    def __init__(self, result):
        self.result = result
        self.message = result.stop_message or "the analysis stopped; see the report"
        self.file = result.stop_file
        self.record = result.stop_record
        self.item = result.stop_item
        super().__init__(self.message)


@dataclass
class CapacityTable:
    """The capacity table of one method, one entry per printed row.

    Under tension `end_bearing` holds the pile's self weight (`self_weight`
    names it so). `plug_state` is "plugged" where the soil plug of an
    open-ended pipe moves with the pile, "coring" where it is pushed up (the
    end bearing is the annulus bearing plus the plug friction, the report's
    asterisk) and "" for a pile without a plug; `coring` is the same as a
    boolean. `plug_length` is 0 when the table has no plug column.

    `factored` is True when some LRFD factor of the profile differs from 1:
    `ultimate` then holds factored resistances. `end_bearing_unfactored` is
    the end bearing before the bearing factor; `ultimate_unfactored` the
    capacity before both factors where the run keeps it (every side factor 1),
    NaN otherwise.

    The `driven_` arrays, beside the table's, hold the capacity of the pile
    driven to each row's penetration (the same analysis with the pile cut to
    that length): the curve to choose a length from. The table's arrays are
    the final pile's distribution. NaN (and a `driven_note`) where a row has
    no driven value, as the first row at penetration 0. Where the two differ
    by more than 0.5 % `driven_reason` says why in one sentence. They are
    made when one of them is first read (see `Result`)."""
    slot: int
    key: str
    name: str
    display_name: str
    tension: bool
    battered: bool
    plug_column: bool
    penetration: np.ndarray
    depth: np.ndarray
    skin_friction: np.ndarray
    end_bearing: np.ndarray
    ultimate: np.ndarray
    unit_side_friction: np.ndarray
    plug_state: np.ndarray
    coring: np.ndarray
    plug_length: np.ndarray
    driven_skin_friction: np.ndarray
    driven_end_bearing: np.ndarray
    driven_ultimate: np.ndarray
    driven_plug_state: np.ndarray
    driven_plug_length: np.ndarray
    driven_note: list
    driven_largest_difference: float
    driven_reason: str
    end_bearing_unfactored: np.ndarray
    ultimate_unfactored: np.ndarray
    factored: bool

    def __getattr__(self, name):
        # Only reached for an attribute not yet set: a driven field of a
        # result whose driven series is made when first read.
        later = self.__dict__.get("_later")
        if later is None or name not in _DRIVEN:
            raise AttributeError(name)
        later()
        return self.__dict__[name]

    def __getstate__(self):
        # A copy elsewhere gets the driven series made.
        if "_later" in self.__dict__:
            self._later()
        return self.__dict__

    @property
    def capacity_label(self):
        """"factored resistance" or "ultimate capacity": what `ultimate` holds."""
        return "factored resistance" if self.factored else "ultimate capacity"

    @property
    def self_weight(self):
        return self.end_bearing if self.tension else None


# The fields of a capacity table that hold the driven series.
_DRIVEN = ("driven_skin_friction", "driven_end_bearing", "driven_ultimate", "driven_plug_state",
           "driven_plug_length", "driven_note", "driven_largest_difference", "driven_reason")


def _table_now(m, later):
    """A capacity table of the results-only run: its driven fields left
    unset, made by `later` when first read. Filled in place of __init__,
    which would set every field (a table per method per analysis: this is
    a good part of a results-only run's time in Python)."""
    t = CapacityTable.__new__(CapacityTable)
    d = t.__dict__
    d.update(m)
    for k in _DRIVEN:
        d.pop(k, None)
    d["_later"] = later
    return t


@dataclass
class LoadSettlement:
    top_load: np.ndarray
    top_movement: np.ndarray
    tip_load: np.ndarray
    tip_movement: np.ndarray


@dataclass
class LoadDistribution:
    """Axial load and movement along the pile for one tip movement, segment
    midpoints from the tip upwards; `distance` from the pile head."""
    tip_movement: float
    distance: np.ndarray
    load: np.ndarray
    movement: np.ndarray


@dataclass
class Curve:
    """The tip (q-w) curve: tip load against tip movement."""
    load: np.ndarray
    movement: np.ndarray


@dataclass
class TzCurve:
    """A t-z curve: load transfer against pile movement at one depth.
    `listed` is False when the depth lies outside the soil profile."""
    number: int
    depth: float
    listed: bool
    load: np.ndarray
    movement: np.ndarray


def _tz(items):
    return [TzCurve(c["number"], c["depth"], c["listed"], c["load"], c["movement"]) for c in items]


class _TipCapacities(dict):
    """capacity_at_tip's dict. Its keys were the report's table titles until
    the display names replaced them; an old title still finds its value, with
    a DeprecationWarning, for one release. Only the new keys are listed."""

    _old_keys = {}

    def _new_key(self, key):
        new = self._old_keys.get(key) if isinstance(key, str) and not dict.__contains__(self, key) else None
        if new is not None:
            warnings.warn(f"capacity_at_tip() key {key!r} (the report's table title) is deprecated; "
                          f"use the display name {new!r}", DeprecationWarning, stacklevel=3)
            return new
        return key

    def __getitem__(self, key):
        return dict.__getitem__(self, self._new_key(key))

    def get(self, key, default=None):
        return dict.get(self, self._new_key(key), default)

    def __contains__(self, key):
        return dict.__contains__(self, self._new_key(key))


class Result:
    """Everything one analysis produced.

    Numbers are in the units printed in the report; `units` names them per
    quantity: length (penetration, depth, plug length, distance), force
    (capacities and loads), side_friction (unit side friction), movement,
    load_transfer (t-z curves).

    The analysis is run for its results only. The report and plot text
    (`report`, `plot`) and the driven series (the `driven_` fields of each
    capacity table, which the design summary, the workbook and the capacity
    plot read) take several times as long: the first time any of them is
    read, the same input is analysed once more with both, on as many threads
    as the run was given, without the interpreter lock. Its results are the
    first run's bit for bit; only what was left out is taken from it.
    """

    def __init__(self, raw, input_path="", cpt_path="", request=None):
        self._inputs = (input_path, cpt_path)  # the files read, for the output guard
        self.result_code = raw["result_code"]
        self.stop_message = raw["stop_message"]
        self.stop_file = raw["stop_file"]
        self.stop_record = raw["stop_record"]
        self.stop_item = raw["stop_item"]
        self.title = raw["title"]
        self.designer = raw["designer"]
        self.job_number = raw["job_number"]
        self.unit_system = UNIT_SYSTEMS.get(raw["unit_system"], "")
        self.units = dict(raw["units"])
        self.tension = raw["tension"]
        self.load_transfer_method = raw["load_transfer_method"]
        self._request = request  # the analysis asked for, to make what was left out; None: nothing was
        self._asked = request  # the analysis asked for, kept for the soil resistance to driving
        if request is None:
            self.methods = {m["key"]: CapacityTable(**m) for m in raw["methods"]}
        else:
            self.methods = {m["key"]: _table_now(m, self._make_the_rest) for m in raw["methods"]}
        # Some LRFD factor differs from 1: the capacities are factored resistances.
        self.factored = any(m.factored for m in self.methods.values())
        self.load_settlement = LoadSettlement(**raw["load_settlement"])
        self.load_distribution = [LoadDistribution(**d) for d in raw["load_distribution"]]
        self.tip_curve = Curve(**raw["tip_curve"])
        self.tz_curves = _tz(raw["tz_curves"])
        self.tz_listing = _tz(raw["tz_listing"])
        self.notes = list(raw["notes"])
        # The warnings among the notes: text as printed, method key ("" for
        # the whole run), depth_from/depth_to (None: no depth), count, note.
        self.warnings = [dict(w) for w in raw["warnings"]]
        # Cone penetration data: the sounding as read (when a GEF, AGS4 or CSV
        # file was converted) and the CPT table the analysis used, as arrays.
        self.cpt = dict(raw.get("cpt", {}))
        # A static load test beside the run (torva.run(..., load_test=...)): its
        # readings, interpretations and predictions as the results JSON holds them; None without one.
        self.load_test = raw.get("load_test")
        self._text = None if request is not None else (raw["report"], raw["plot"])

    def _make_the_rest(self):
        """Analyses the input again with the report text and the driven
        series, and takes them from that run."""
        if self._request is None:
            return
        raw = self._request.run(True)
        for m in raw["methods"]:
            t = self.methods.get(m["key"])
            if t is not None:
                for k in _DRIVEN:
                    t.__dict__[k] = m[k]
                t.__dict__.pop("_later", None)
        self._text = (raw["report"], raw["plot"])
        self._request = None

    def soil_resistance_to_driving(self, upper_factor=1.25, inside_factor=1.0, area_ratio=None):
        """The soil resistance to driving at each printed penetration, from
        the cone with friction fatigue (Alm and Hamre 2001; docs/driveability.md),
        for a wave-equation driveability analysis: a dict of numpy arrays in the
        units of `units` (penetration in length, the rest in force):
        shaft_outside, shaft_inside, tip_annulus, tip_gross, coring, plugged,
        governing and their upper bounds coring_upper, plugged_upper,
        governing_upper (`upper_factor` x the best estimate), mode ("coring",
        "plugged" or "full section"), and the method, the factors used and the
        notes. NaN where a row has no value; the notes say why. The input is
        analysed once more, for its results only. ValueError for a factor out
        of range (upper_factor 1 to 10, inside_factor 0 to 1, area_ratio 0 to 1;
        None: the CPT file's, else 0.8)."""
        from . import _core
        r = getattr(self, "_asked", None)
        if r is None:
            raise ValueError("this result keeps no input to work the soil resistance to driving out from")
        return _core.srd_text(r.input_text, r.cpt_text, r.input_name, r.cpt_name, r.cpt_format, r.cpt_test,
                              r.cpt_is_a_file, float(upper_factor), float(inside_factor),
                              -1.0 if area_ratio is None else float(area_ratio))

    @property
    def report(self):
        """The text of the report."""
        if self._text is None:
            self._make_the_rest()
        return self._text[0]

    @property
    def plot(self):
        """The text of the plot data file."""
        if self._text is None:
            self._make_the_rest()
        return self._text[1]

    def __getstate__(self):
        # What was left out is made first: a copy elsewhere has it.
        if self._text is None:
            self._make_the_rest()
        return self.__dict__

    def __setstate__(self, state):
        self.__dict__.update(state)

    def __repr__(self):
        methods = ", ".join(self.methods) or "none"
        return f"<torva.Result {self.title.strip()!r} ({self.unit_system}), methods: {methods}>"

    @property
    def ok(self):
        return self.result_code == 0

    def capacity_at_tip(self):
        """{method display name ("FHWA", "NGI-05", ...): ultimate capacity
        (factored resistance when `factored`) at the deepest printed
        penetration}. The report's table titles, the keys of earlier
        releases, are still read for one release with a DeprecationWarning."""
        tables = [m for m in self.methods.values() if len(m.ultimate)]
        caps = _TipCapacities((m.display_name or m.name, float(m.ultimate[-1])) for m in tables)
        caps._old_keys = {m.name: m.display_name or m.name for m in tables if m.name != (m.display_name or m.name)}
        return caps

    def design_summary(self, at=(), design_load=None, safety_factor=None, resistance_factor=None):
        """The design summary as a dict, the same as the JSON "design_summary"
        of `torva run --json --at ... --design-load Q --safety-factor F`
        (or `--resistance-factor phi`). One basis: where a method has a driven
        series every capacity is that of the pile driven to the penetration
        (`final_ultimate` is the table's row beside it). Per method at the tip
        and at each printed penetration in `at`: skin friction, end bearing
        (self weight under tension), ultimate or factored capacity and the
        unfactored one where it can be computed, plug state; with a design
        load the allowable (capacity / F), design (phi x capacity) or factored
        resistance, its utilisation and a verdict ("pass" where it is at most
        1), the governing (lowest) method per penetration in `spread`, and the
        shallowest printed penetration from which every deeper printed row
        reaches the required capacity, with a warning where it falls below it
        again. None where there is no value. Raises ValueError where the
        command refuses the options (a penetration between printed rows, a
        factor on factored resistances)."""
        from . import _design
        return _design.summary(self, at, design_load, safety_factor, resistance_factor)

    def to_excel(self, path, at=(), design_load=None, safety_factor=None, resistance_factor=None):
        """Writes the results as an Excel workbook with openpyxl (Debian:
        python3-openpyxl): Summary (the run, its notes and the design summary
        for the options given), Input, one sheet per method, Load-settlement,
        Load distribution and t-z curves; units in the header rows, numbers as
        numbers. The same sheets as `torva run --xlsx`. The file goes through
        the engine's output guard as write_report's do (ValueError when it
        names an input of the analysis or names.dat, OSError when it cannot
        be written)."""
        from . import _core, _excel
        content = _excel.workbook_bytes(self, self.design_summary(at, design_load, safety_factor, resistance_factor))
        inputs = []
        for what, p in zip(("the input data file", "the CPT data file"), self._inputs):
            inputs += [what, p]
        outcome, message = _core.write_outputs(inputs, [("workbook", os.fspath(path), content)])
        if outcome == "refused":
            raise ValueError(message)
        if outcome:
            raise OSError(message)

    def write_report(self, report_path=None, plot_path=None):
        """Writes the report and/or the plot data file to the paths given,
        through the engine's output guard: a path that names an input of the
        analysis, names.dat or the other output raises ValueError and nothing
        is written; each file is written whole under a temporary name and put
        in place (a named pipe or device is written directly); OSError when it
        cannot be written."""
        from . import _core
        inputs = []
        for what, path in zip(("the input data file", "the CPT data file"), self._inputs):
            inputs += [what, path]
        outputs = [(what, os.fspath(path), content)
                   for what, path, content in (("report file", report_path, self.report),
                                               ("plot data file", plot_path, self.plot))
                   if path is not None]
        outcome, message = _core.write_outputs(inputs, outputs)
        if outcome == "refused":
            raise ValueError(message)
        if outcome:
            raise OSError(message)

    def to_frames(self):
        """The results as pandas data frames (needs pandas), long form:
        capacity (one row per method and penetration), load_settlement,
        load_distribution, tip_curve, tz_curves, tz_listing."""
        try:
            import pandas as pd
        except ImportError as e:  # pragma: no cover - depends on the machine
            raise ImportError("Result.to_frames needs pandas (Debian: python3-pandas)") from e
        cap = [pd.DataFrame({"method": m.key, "name": m.name, "penetration": m.penetration,
                             "depth": m.depth, "skin_friction": m.skin_friction,
                             "end_bearing": m.end_bearing, "ultimate": m.ultimate,
                             "unit_side_friction": m.unit_side_friction,
                             "plug_state": m.plug_state, "coring": m.coring,
                             "plug_length": m.plug_length,
                             "driven_skin_friction": m.driven_skin_friction,
                             "driven_end_bearing": m.driven_end_bearing,
                             "driven_ultimate": m.driven_ultimate, "driven_plug_state": m.driven_plug_state,
                             "driven_plug_length": m.driven_plug_length})
               for m in self.methods.values()]
        dist = [pd.DataFrame({"tip_movement_case": d.tip_movement, "distance": d.distance,
                              "load": d.load, "movement": d.movement})
                for d in self.load_distribution]

        def tz(curves):
            parts = [pd.DataFrame({"number": c.number, "depth": c.depth, "listed": c.listed,
                                   "load_transfer": c.load, "movement": c.movement})
                     for c in curves]
            return (pd.concat(parts, ignore_index=True) if parts else
                    pd.DataFrame(columns=["number", "depth", "listed", "load_transfer", "movement"]))

        ls = self.load_settlement
        return {
            "capacity": pd.concat(cap, ignore_index=True) if cap else pd.DataFrame(),
            "load_settlement": pd.DataFrame({"top_load": ls.top_load, "top_movement": ls.top_movement,
                                             "tip_load": ls.tip_load, "tip_movement": ls.tip_movement}),
            "load_distribution": pd.concat(dist, ignore_index=True) if dist else pd.DataFrame(),
            "tip_curve": pd.DataFrame({"tip_load": self.tip_curve.load,
                                       "tip_movement": self.tip_curve.movement}),
            "tz_curves": tz(self.tz_curves),
            "tz_listing": tz(self.tz_listing),
        }

    def plot_capacity(self, ax=None):
        """Ultimate capacity against penetration, one line per method."""
        from . import _plot
        return _plot.capacity(self, ax)

    def plot_settlement(self, ax=None):
        """The load-settlement curve: pile-head load against movement at head and tip."""
        from . import _plot
        return _plot.settlement(self, ax)

    def plot_load_distribution(self, ax=None):
        """Axial load along the pile, one line per tip movement."""
        from . import _plot
        return _plot.load_distribution(self, ax)

    def plot_tz(self, ax=None):
        """The t-z curves of the load-settlement analysis and the tip curve."""
        from . import _plot
        return _plot.tz(self, ax)
