"""Resistance factors over many static load tests, as `torva calibrate` computes them."""
import math
import struct
from concurrent.futures import ThreadPoolExecutor

from . import _core


def _single(x):
    """The nearest single-precision value, widened: the engine's literals."""
    return struct.unpack("f", struct.pack("f", x))[0]


_KN_PER_KIP = _single(4.448222)  # the calibration's loads are in kN whatever each analysis' units
_LOADS = {k: _single(v) for k, v in {"gamma_dead": 1.25, "gamma_live": 1.75, "lambda_dead": 1.05,
                                     "lambda_live": 1.15, "cov_dead": 0.1, "cov_live": 0.2,
                                     "dead_to_live": 2.0}.items()}


def resistance_factor(lambda_r, cov_r, beta, **loads):
    """phi by the first-order second-moment formula (docs/load-tests.md); the
    load statistics default to gamma_dead 1.25, gamma_live 1.75, lambda_dead
    1.05, lambda_live 1.15, cov_dead 0.1, cov_live 0.2, dead_to_live 2.0."""
    o = dict(_LOADS, **loads)
    return _core.resistance_factor(lambda_r, cov_r, beta, o["gamma_dead"], o["gamma_live"], o["lambda_dead"],
                                   o["lambda_live"], o["cov_dead"], o["cov_live"], o["dead_to_live"])


def _one(case, interpretation):
    from . import InputError, run
    kwargs = {k: case[k] for k in ("cpt", "davisson_offset", "pile_width") if k in case}
    for name in ("fit", "decourt", "hansen"):
        if name + "_first" in case or name + "_last" in case:
            kwargs[name + "_points"] = (case.get(name + "_first", 0), case.get(name + "_last", 0))
    try:
        r = run(case["input"], load_test=case["load_test"], **kwargs)
    except (InputError, ValueError, OSError) as e:
        return {"name": case.get("name", case["load_test"]), "ok": False, "message": str(e)}
    lt = r.load_test
    it = next(i for i in lt["interpretations"] if i["key"] == interpretation)
    row = {"name": case.get("name", case["load_test"]), "ok": it["reached"], "message": "" if it["reached"] else it["note"]}
    to_kn = _KN_PER_KIP if r.unit_system == "English" else 1.0
    row["measured"] = it["failure_load"] * to_kn if it["reached"] else math.nan
    row["methods"] = {p["key"]: (p["predicted_capacity"] * to_kn if p["predicted_capacity"] is not None else math.nan,
                                 p["ratio"][interpretation] if p["ratio"][interpretation] is not None else math.nan)
                      for p in lt["predictions"]} if it["reached"] else {}
    return row


def calibrate(cases, interpretation="davisson", beta=(_single(2.33), _single(3.0)), executor=None, **loads):
    """Per method the statistics of measured / predicted over `cases` (dicts
    with input, load_test and optionally cpt, davisson_offset, fit_first,
    fit_last, pile_width, name) and phi for each target reliability index.

    Returns (rows, summary): one row per case (a case without a value has
    ok False and its message), and per method key a dict of n, mean, sd, cov
    and phi (one per beta). The analyses run on a thread pool (or `executor`).
    """
    cases = list(cases)
    if executor is None:
        with ThreadPoolExecutor() as pool:
            rows = list(pool.map(lambda c: _one(c, interpretation), cases))
    else:
        rows = list(executor.map(lambda c: _one(c, interpretation), cases))
    keys = []
    for r in rows:
        for k in r.get("methods", {}):
            if k not in keys:
                keys.append(k)
    summary = {}
    for k in keys:
        ratios = [r["methods"][k][1] for r in rows if k in r.get("methods", {})]
        ratios = [x for x in ratios if math.isfinite(x)]
        n = len(ratios)
        mean = sum(ratios) / n if n else math.nan
        sd = math.sqrt(sum((x - mean) ** 2 for x in ratios) / (n - 1)) if n > 1 else math.nan
        cov = sd / mean if n > 1 else math.nan
        phi = [resistance_factor(mean, cov, b, **loads) if n > 1 else math.nan for b in beta]
        summary[k] = {"n": n, "mean": mean, "sd": sd, "cov": cov, "phi": phi}
    return rows, summary
