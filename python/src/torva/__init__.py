"""Axial capacity and settlement of one driven pile, with results as arrays.

    import torva
    r = torva.run("examples/steel_pipe_english/job.in")
    for m in r.methods.values():
        print(m.display_name, m.ultimate[-1], r.units["force"])

Every analysis owns its state and runs without the interpreter lock, so a
thread pool runs many analyses at once on every core. An analysis computes
its results only; the report text and the driven series are made the first
time one of them is read (see `Result`).
"""
import os

from . import _core, cpt
from ._input import CheckResult, Input
from .cpt import frame_to_csv_text as _frame_to_csv_text
from ._result import (CapacityTable, Curve, InputError, LoadDistribution, LoadSettlement, Result,
                      TzCurve)
from .study import study
from ._calibrate import calibrate, resistance_factor

__all__ = ["run", "run_text", "cpt", "Result", "InputError", "CapacityTable", "LoadSettlement",
           "LoadDistribution", "Curve", "TzCurve", "Input", "CheckResult", "study", "calibrate", "resistance_factor", "version", "__version__"]


def version():
    """The engine's version text."""
    return _core.version()


__version__ = version()


def _text_of(value):
    return value if isinstance(value, (bytes, str)) else str(value)


def run_text(input_text, cpt_text="", *, input_name="input.in", cpt_name="input.cpt", cpt_format=None,
             cpt_test=None, threads=0):
    """Runs one analysis of the text of an input data file and of a CPT data
    file (empty: no CPT rows). Nothing is read or written on disk. The CPT text
    may be the engine's table or a GEF, AGS4 or CSV sounding (recognised from
    its content unless `cpt_format` names one); `cpt_test` picks one test of an
    AGS4 file holding several.

    `input_name` and `cpt_name` are the names shown in the report and in
    messages. `threads` is the most threads the analysis may start besides
    the calling one (0: none); see `Result` for when it uses them. Returns a
    Result; raises InputError when the input cannot be analysed (the error's
    `result` holds the report up to the stop).
    """
    return _analyse(_Request(_text_of(input_text), _text_of(cpt_text), str(input_name), str(cpt_name),
                             cpt_format or "", cpt_test or "", False, int(threads)))


class _Request:
    """One analysis as asked for, kept by its Result to make what the first
    run left out (the report text and the driven series) when first read."""
    __slots__ = ("input_text", "cpt_text", "input_name", "cpt_name", "cpt_format", "cpt_test", "cpt_is_a_file",
                 "threads")

    def __init__(self, input_text, cpt_text, input_name, cpt_name, cpt_format, cpt_test, cpt_is_a_file, threads):
        if threads < 0:
            raise ValueError("threads must be 0 or more")
        self.input_text, self.cpt_text = input_text, cpt_text
        self.input_name, self.cpt_name = input_name, cpt_name
        self.cpt_format, self.cpt_test, self.cpt_is_a_file = cpt_format, cpt_test, cpt_is_a_file
        self.threads = threads

    def __getstate__(self):
        return {k: getattr(self, k) for k in self.__slots__}

    def __setstate__(self, state):
        for k, v in state.items():
            setattr(self, k, v)

    def run(self, whole):
        """The raw results: for the results only, or `whole` with the report
        text and the driven series."""
        return _core.run_text(self.input_text, self.cpt_text, self.input_name, self.cpt_name, self.cpt_format,
                              self.cpt_test, self.cpt_is_a_file, whole, whole, self.threads if whole else 0)


def _analyse(request, input_path="", cpt_path=""):
    result = Result(request.run(False), input_path, cpt_path, request)
    if result.result_code != 0:
        raise InputError(result)
    return result


def run(input_path, cpt_path=None, *, cpt=None, cpt_format=None, cpt_test=None, threads=0, load_test=None,
        davisson_offset=None, fit_points=None, pile_width=None, decourt_points=None, hansen_points=None):
    """Runs one analysis of an input data file.

    The CPT data is `cpt` (a path, or a data frame as `torva.cpt.read` gives
    it, with its units in `frame.attrs["units"]`), else `cpt_path`, else JOB.cpt
    beside the input when there is one, else none (an empty CPT table). A CPT
    file may be the engine's table or a GEF, AGS4 or CSV sounding; a sounding
    is converted to the CPT table and `Result.notes` says how. The files are
    only read, once: the report and plot data are in the Result (`report`,
    `plot`, `write_report()`), and the working directory is left alone.
    `threads` is the most threads the analysis may start besides the calling
    one (0: none). Returns a Result; raises InputError when the input cannot
    be analysed, OSError when a file cannot be read.

    `load_test` names a static load test (CSV, see docs/load-tests.md): the
    Result's `load_test` then holds its readings, its five interpretations and
    per method measured / predicted on the unfactored capacity of the pile as
    tested. `davisson_offset` and `pile_width` are in the test's movement unit,
    `fit_points` is (first, last) of the envelope of first loading for the
    hyperbolic fits; `decourt_points` and `hansen_points` give Decourt's and
    Brinch Hansen's own (default: the same as Chin's). A test that
    cannot be read or interpreted raises ValueError naming file, line and column.
    """
    input_path = os.fspath(input_path)
    if cpt is not None and hasattr(cpt, "columns"):
        return _analyse(_Request(_read_bounded(input_path), _frame_to_csv_text(cpt), input_path, "CPT frame",
                                 "csv", cpt_test or "", False, int(threads)))
    if cpt is not None:
        cpt_path = cpt
    if cpt_path is None:
        beside = os.path.splitext(input_path)[0] + ".cpt"
        cpt_path = beside if os.path.isfile(beside) else ""
    cpt_path = os.fspath(cpt_path)
    # A file that cannot be opened is an OSError. No more than the engine
    # reads of a file is read, so that a file that never ends (/dev/zero)
    # stops with the engine's message.
    input_text = _read_bounded(input_path)
    cpt_text = _read_bounded(cpt_path) if cpt_path else b""
    result = _analyse(_Request(input_text, cpt_text, input_path, cpt_path, cpt_format or "", cpt_test or "",
                               bool(cpt_path), int(threads)), input_path, cpt_path)
    if load_test is not None:
        # The load test beside the same files: read (a bad file is refused
        # naming file, line and column) and set beside each method.
        first, last = fit_points if fit_points is not None else (0, 0)
        d_first, d_last = decourt_points if decourt_points is not None else (0, 0)
        h_first, h_last = hansen_points if hansen_points is not None else (0, 0)
        raw = _core.run_files(input_path, cpt_path, cpt_format or "", cpt_test or "", os.fspath(load_test),
                              float(davisson_offset or 0), int(first), int(last), float(pile_width or 0),
                              int(d_first), int(d_last), int(h_first), int(h_last))
        if "result_code" not in raw or raw.get("load_test_error"):
            raise ValueError(raw["load_test_error"])
        result.load_test = raw.get("load_test")
    return result


def _read_bounded(path):
    """The file's bytes, no more than the engine reads of it."""
    limit = _core.input_read_limit()
    with open(path, "rb") as f:
        # A file of known size is read at its size: reading the limit would
        # take a buffer of the limit first. A device or pipe (size 0) is read
        # up to the limit.
        size = os.fstat(f.fileno()).st_size
        return f.read(size + 1 if 0 < size < limit else limit)
