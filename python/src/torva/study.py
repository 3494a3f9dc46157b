"""Studies on any executor: a grid or Monte Carlo study file, its cases shipped
as input objects to a `concurrent.futures` executor or a `dask.distributed`
client, and the rows that come back, equal to those of `torva study`.

    import torva
    from concurrent.futures import ProcessPoolExecutor
    rows = torva.study("examples/concrete_square_si/monte_carlo.json", ProcessPoolExecutor())

    from dask.distributed import Client
    rows = torva.study("grid.json", Client("scheduler:8786"))
"""
import os
import sys

from . import _core
from ._input import Input


def _run_cases(cases, driven=False, srd=False):
    """Runs a batch of cases where it lands; returns their rows as plain values."""
    out = []
    for index, values, inp, error, names in cases:
        out.append(_core.run_study_case(inp._c, index, values, error, driven, names, srd))
    return out


def _is_dask_client(executor):
    return type(executor).__module__.startswith("distributed") and hasattr(executor, "gather")


def study(study_file, executor=None, *, batch=16, progress=None):
    """Runs every case of a study file and returns the rows as a pandas frame,
    one row per case in case order, with the columns of `torva study`'s CSV.

    `executor`: None runs the cases on every core of this process (threads;
    the engine releases the interpreter lock); any `concurrent.futures`
    executor (threads or processes) or a `dask.distributed.Client` runs them
    there: cases travel as input objects, in batches of `batch`, and come back
    as rows. Each case is made here from the study's seed and its index, so
    the rows do not depend on where or in which order the cases ran.
    `progress`: a tqdm bar (default: when standard error is a terminal).
    """
    import pandas as pd

    path = os.fspath(study_file)
    s = _core.Study.read_file(path)
    n = s.case_count()

    def batches():
        for start in range(0, n, batch):
            items = []
            for i in range(start, min(n, start + batch)):
                values, inp, error, names = s.case(i)
                wrapped = Input._wrap(inp)
                object.__setattr__(wrapped, "name", f"case{i}.in")
                object.__setattr__(wrapped, "cpt_name", f"case{i}.cpt")
                items.append((i, values, wrapped, error, names))
            yield items

    if progress is None:
        progress = sys.stderr.isatty()
    from tqdm import tqdm
    bar = tqdm(total=n, unit="case", disable=not progress)
    rows = [None] * n
    own = None
    try:
        if executor is None:
            from concurrent.futures import ThreadPoolExecutor
            own = executor = ThreadPoolExecutor(os.cpu_count() or 1)
        if _is_dask_client(executor):
            from distributed import as_completed
            futures = as_completed(executor.submit(_run_cases, b, s.driven, s.srd, pure=False) for b in batches())
        else:
            from concurrent.futures import as_completed
            futures = as_completed([executor.submit(_run_cases, b, s.driven, s.srd) for b in batches()])
        for f in futures:
            for row in f.result():
                rows[row["index"]] = s.cells(row)
                bar.update(1)
    finally:
        bar.close()
        if own is not None:
            own.shutdown(wait=True, cancel_futures=True)
    return pd.DataFrame(rows, columns=s.columns())
