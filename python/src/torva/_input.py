"""The input of one analysis as an object, on the engine's own input model."""
import os

from . import _core

# Items of the input records that hold one number, by name (docs/input-format.md).
_INT_ITEMS = ("NUNIT", "NPRINT", "CLOSED_END", "PILE_TYPE", "LT_METHOD", "CPT_METHODS", "LRFD_SWITCH",
              "TZ_LISTING_FLAG", "LOAD_TYPE", "DRAINED", "PLUG_OPTION", "LONG_PILE", "AREA_MODE",
              "CRIT_DEPTH_OPTION")
_REAL_ITEMS = ("PERIMETER", "TIP_AREA", "OD", "ID", "EPILE", "TL", "PSL", "ENH_LEN", "ENH_ID", "BATTER", "ZFL",
               "DZ", "TAPER_ANGLE", "PROFILE_DEPTH", "CROSS_AREA", "TENSION_FACTOR", "CRIT_DEPTH")
_TEXT_ITEMS = ("TITLE", "DESIGNER", "JOB_NUMBER")
SOIL_COLUMNS = ["SOIL_Z", *_core.SOIL_COLUMN_NAMES]


class CheckResult:
    """What `Input.check()` found: `ok`, `summary`, `problems`, `warnings`."""

    def __init__(self, raw):
        self.ok = raw["ok"]
        self.summary = raw["summary"]
        self.problems = list(raw["problems"])
        self.warnings = list(raw["warnings"])

    def __repr__(self):
        return f"CheckResult(ok={self.ok}, problems={self.problems!r})"


class Input:
    """The records of an input data file and its CPT table.

    `Input(path)` reads an input data file (with JOB.cpt beside it when
    present, or `cpt`) or a JSON input. Items are attributes under their
    names in the input format (`TL`, `OD`, `NUNIT`, `METHOD_ON`, ...); the soil
    data points are `soil_points`, a pandas frame with the depth `SOIL_Z` and
    the 19 columns by name. `write()` gives back the file byte for byte where
    nothing was changed. `run()` analyses it, `check()` validates it.
    """

    __slots__ = ("_c", "name", "cpt_name", "_read_from")

    def __init__(self, path=None, cpt=None):
        object.__setattr__(self, "_c", _core.Input())
        object.__setattr__(self, "name", "input.in")
        object.__setattr__(self, "cpt_name", "input.cpt")
        object.__setattr__(self, "_read_from", ())  # the files read, which write() never replaces
        if path is None:
            return
        path = os.fspath(path)
        if path.lower().endswith(".json"):
            c = _core.Input.from_json(_read(path).decode("utf-8"))
            if cpt is not None:
                other = Input.from_text(c.texts()[0], _read(os.fspath(cpt)), cpt_name=os.fspath(cpt))
                c.cpt_table = other._c.cpt_table
        else:
            if cpt is None:
                beside = os.path.splitext(path)[0] + ".cpt"
                cpt = beside if os.path.isfile(beside) else None
            c = _core.Input.read(_read(path), None if cpt is None else _read(os.fspath(cpt)), path,
                                 "" if cpt is None else os.fspath(cpt))
        object.__setattr__(self, "_c", c)
        object.__setattr__(self, "name", path)
        read_from = (("the input data file" if not path.lower().endswith(".json") else "the JSON input", path),)
        if cpt is not None:
            object.__setattr__(self, "cpt_name", os.fspath(cpt))
            read_from += (("the CPT data file", os.fspath(cpt)),)
        object.__setattr__(self, "_read_from", read_from)

    @classmethod
    def from_text(cls, input_text, cpt_text=None, *, input_name="input.in", cpt_name="input.cpt"):
        """Reads the texts of an input data file and a CPT data file (None: none)."""
        self = cls()
        object.__setattr__(self, "_c", _core.Input.read(_text(input_text), None if cpt_text is None
                                                          else _text(cpt_text), input_name, cpt_name))
        return self

    @classmethod
    def from_json(cls, text):
        self = cls()
        object.__setattr__(self, "_c", _core.Input.from_json(_text(text)))
        return self

    @classmethod
    def _wrap(cls, core_input):
        self = cls()
        object.__setattr__(self, "_c", core_input)
        return self

    def to_json(self):
        return self._c.to_json()

    def text(self):
        """The text of the input data file."""
        return self._c.texts()[0].decode("utf-8", "surrogateescape")

    def cpt_text(self):
        """The text of the CPT data file, or None without a CPT table."""
        c = self._c.texts()[1]
        return None if c is None else c.decode("utf-8", "surrogateescape")

    def write(self, path, cpt_path=None):
        """Writes the input data file (and the CPT data file when given)
        through the engine's output guard: a path that names a file this
        input was read from, names.dat or the other output raises ValueError
        and nothing is written; each file is written whole under a temporary
        name and put in place; OSError when it cannot be written."""
        text, cpt = self._c.texts()
        outputs = [("input data file", os.fspath(path), text)]
        if cpt_path is not None and cpt is not None:
            outputs.append(("CPT data file", os.fspath(cpt_path), cpt))
        inputs = [part for what_path in self._read_from for part in what_path]
        outcome, message = _core.write_outputs(inputs, outputs)
        if outcome == "refused":
            raise ValueError(message)
        if outcome:
            raise OSError(message)

    def get(self, item):
        """One item by name, also inside the lists: `METHOD_ON(4)`, `SOIL(3, 8)`, `TZ_DEPTH(2)`."""
        value = self._c.get(item)
        return int(value) if item in _INT_ITEMS or item.startswith(("METHOD_ON(", "NCPT")) else value

    def set(self, item, value):
        self._c.set(item, value)

    def __getattr__(self, name):
        if name in _INT_ITEMS:
            return int(self._c.get(name))
        if name in _REAL_ITEMS:
            return self._c.get(name)
        if name in _TEXT_ITEMS:
            return getattr(self._c, name)
        if name == "METHOD_ON":
            return [int(self._c.get(f"METHOD_ON({k})")) for k in range(1, 10)]
        if name in ("TZ_DEPTH",):
            return list(self._c.TZ_DEPTH)
        raise AttributeError(name)

    def __setattr__(self, name, value):
        if name in _INT_ITEMS or name in _REAL_ITEMS:
            self._c.set(name, value)
        elif name in _TEXT_ITEMS:
            setattr(self._c, name, value)
        elif name == "METHOD_ON":
            if len(value) != 9:
                raise ValueError("METHOD_ON holds 9 switches")
            for k, v in enumerate(value, 1):
                self._c.set(f"METHOD_ON({k})", v)
        elif name == "TZ_DEPTH":
            self._c.TZ_DEPTH = [float(v) for v in value]
        elif name == "soil_points":
            self._c.soil_table = [[float(x) for x in row] for row in value[SOIL_COLUMNS].itertuples(index=False)]
        elif name in ("area_rows", "cpt_rows"):
            table = None if value is None else [(float(a), float(b)) for a, b in value]
            setattr(self._c, "area_table" if name == "area_rows" else "cpt_table", table)
        else:
            raise AttributeError(f"no input item named {name!r}")

    @property
    def soil_points(self):
        """The soil data points as a pandas frame: SOIL_Z and the 19 columns by name
        (a copy: assign a changed frame back to `soil_points`)."""
        import pandas as pd
        return pd.DataFrame(self._c.soil_table, columns=SOIL_COLUMNS)

    @property
    def area_rows(self):
        return list(self._c.area_table)

    @property
    def cpt_rows(self):
        """The CPT table as (CPT_Z, CPT_QC) pairs, or None without one."""
        t = self._c.cpt_table
        return None if t is None else list(t)

    def run(self, *, threads=0):
        """Analyses this input; returns a Result, raises InputError when it cannot be analysed.
        `threads`: the most threads the analysis may start besides the calling one (0: none)."""
        from . import run_text
        text, cpt = self._c.texts()
        result = run_text(text, b"" if cpt is None else cpt, input_name=self.name,
                          cpt_name=self.cpt_name if cpt is not None else "", threads=threads)
        # A table converted from a sounding draws the sounding, as a run of the file does.
        sounding = self._c.sounding()
        if sounding is not None:
            result.cpt.update(sounding)
        return result

    def check(self):
        """Validates this input without analysing it."""
        return CheckResult(self._c.check(self.name, self.cpt_name))

    def copy(self):
        """An independent copy that keeps the text as read."""
        return self.__copy__()

    def __copy__(self):
        new = Input()
        object.__setattr__(new, "_c", self._c.clone())
        object.__setattr__(new, "name", self.name)
        object.__setattr__(new, "cpt_name", self.cpt_name)
        object.__setattr__(new, "_read_from", self._read_from)
        return new

    def __getstate__(self):
        return {"core": self._c, "name": self.name, "cpt_name": self.cpt_name, "read_from": self._read_from}

    def __setstate__(self, state):
        object.__setattr__(self, "_c", state["core"])
        object.__setattr__(self, "name", state["name"])
        object.__setattr__(self, "cpt_name", state["cpt_name"])
        object.__setattr__(self, "_read_from", tuple(state.get("read_from", ())))

    def __repr__(self):
        return f"Input({self.name!r}: TL={self.TL}, NSOIL={len(self._c.soil_table)})"


def _read(path):
    with open(path, "rb") as f:
        # No more than the engine reads of a file: one that never ends
        # (/dev/zero) is refused with the engine's message on its bounds.
        return f.read(_core.input_read_limit())


def _text(value):
    """Bytes for the engine: files are read as the bytes they hold."""
    return value if isinstance(value, bytes) else str(value).encode("utf-8", "surrogateescape")
