"""Analyses on eight threads give the same results as one after another."""
import re
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import torva
from conftest import CASES

DATE_LINE = re.compile(r"^\s*Date:.*$", re.M)


def snapshot(path):
    """Every number and text of one run, as plain values."""
    try:
        r = torva.run(path)
    except torva.InputError as e:
        return ("stopped", e.message, DATE_LINE.sub("", e.result.report))

    def plain(v):
        if isinstance(v, np.ndarray):
            return (str(v.dtype), v.tobytes())
        if isinstance(v, (list, tuple)):
            return [plain(x) for x in v]
        if isinstance(v, dict):
            return {k: plain(x) for k, x in v.items()}
        if hasattr(v, "__dataclass_fields__"):
            return {k: plain(getattr(v, k)) for k in v.__dataclass_fields__}
        return v

    values = {k: plain(v) for k, v in vars(r).items() if not k.startswith("_")}
    values["report"] = DATE_LINE.sub("", r.report)
    values["plot"] = r.plot
    return values


def test_eight_threads_give_the_same_results_as_one():
    jobs = CASES * 4
    one = [snapshot(p) for p in jobs]
    with ThreadPoolExecutor(max_workers=8) as pool:
        eight = list(pool.map(snapshot, jobs))
    assert len(one) == len(eight) == 4 * len(CASES)
    for p, a, b in zip(jobs, one, eight):
        assert a == b, p
    # The runs did differ from each other: the comparison has teeth.
    assert len({repr(s) for s in one}) == len(CASES)
