"""The design summary of a Result: per method the capacity at the tip and at
the printed penetrations asked for, the spread between the methods and, with a
design load and a safety or resistance factor, the allowable or design
resistance, its utilisation, pass or fail, the governing method and the
shallowest printed penetration from which every deeper printed row reaches the
required capacity. Where a method has a driven series, every capacity is that
of the pile driven to the penetration. The same rule and the same document as
the command's `torva run --summary` and the JSON "design_summary"."""
import math

# The report prints penetrations with two decimals: a penetration asked for
# names a printed row when it rounds to it.
PRINTED_HALF_STEP = 0.005


def _finite(v):
    return v is not None and math.isfinite(v)


def _none(v):
    return float(v) if _finite(v) else None


def _num(v, decimals):
    return f"{v:.{decimals}f}" if _finite(v) else "-"


def _printed_row(m, z):
    for i, p in enumerate(m.penetration):
        if abs(float(p) - z) <= PRINTED_HALF_STEP:
            return i
    return -1


def _has_driven(m, i):
    return i < len(m.driven_ultimate) and not math.isnan(m.driven_ultimate[i])


def _capacity(m, i):
    return float(m.driven_ultimate[i]) if _has_driven(m, i) else float(m.ultimate[i])


def _point(m, z):
    p = {"penetration": float(z), "inside": False, "driven": False, "skin_friction": None, "end_bearing": None,
         "ultimate": None, "end_bearing_unfactored": None, "ultimate_unfactored": None, "plug_state": "",
         "final_ultimate": None, "resistance": None, "utilisation": None, "verdict": ""}
    k = _printed_row(m, z)
    if k < 0:
        return p
    eb, eb_u, u_u = float(m.end_bearing[k]), float(m.end_bearing_unfactored[k]), float(m.ultimate_unfactored[k])
    p.update(penetration=float(m.penetration[k]), inside=True, final_ultimate=float(m.ultimate[k]))
    if not _has_driven(m, k):
        p.update(skin_friction=float(m.skin_friction[k]), end_bearing=eb, ultimate=float(m.ultimate[k]),
                 plug_state=str(m.plug_state[k]),
                 end_bearing_unfactored=_none(eb_u if m.factored else eb),
                 ultimate_unfactored=_none(u_u if m.factored else float(m.ultimate[k])))
        return p
    d_sf, d_eb, d_u = float(m.driven_skin_friction[k]), float(m.driven_end_bearing[k]), float(m.driven_ultimate[k])
    p.update(driven=True, skin_friction=d_sf, end_bearing=d_eb, ultimate=d_u, plug_state=str(m.driven_plug_state[k]))
    if not m.factored:
        p.update(end_bearing_unfactored=d_eb, ultimate_unfactored=d_u)
    elif eb_u > 0 and math.isfinite(eb_u):
        # The driven pile's tip sits in the same soil as the table row's.
        p["end_bearing_unfactored"] = d_eb * (eb_u / eb)
        if math.isfinite(u_u):
            p["ultimate_unfactored"] = d_sf + p["end_bearing_unfactored"]
    elif eb == 0 and math.isfinite(u_u):
        p.update(end_bearing_unfactored=d_eb, ultimate_unfactored=d_u)
    return p


def _reach(m, need, name, length, force):
    """Conservatively: the shallowest printed row from which every deeper
    printed row holds `need` (penetration 0 never counts), where it is first
    held, the rows falling short after that, and the largest capacity."""
    d = {"required_penetration": None, "first_reached": None, "short_from": None, "short_to": None,
         "short_least": None, "short_least_at": None, "largest": None, "largest_at": None, "warning": ""}
    z = [float(v) for v in m.penetration]
    n = len(z)
    start = n
    while start > 0 and z[start - 1] > 0 and _capacity(m, start - 1) >= need:
        start -= 1
    if start < n:
        d["required_penetration"] = z[start]
    first = n
    for i in range(n):
        if z[i] <= 0:
            continue
        c = _capacity(m, i)
        if d["largest"] is None or not c <= d["largest"]:
            d["largest"], d["largest_at"] = c, z[i]
        if first == n and c >= need:
            first = i
    if first == n:
        return d
    d["first_reached"] = z[first]
    for i in range(first, start):
        c = _capacity(m, i)
        if c >= need:
            continue
        if d["short_from"] is None:
            d["short_from"] = z[i]
        d["short_to"] = z[i]
        if d["short_least"] is None or not c >= d["short_least"]:
            d["short_least"], d["short_least_at"] = c, z[i]
    if d["short_from"] is not None:
        where = (f"at {_num(d['short_from'], 2)}" if d["short_from"] == d["short_to"]
                 else f"from {_num(d['short_from'], 2)} to {_num(d['short_to'], 2)}")
        d["warning"] = (f"{name} first reaches the required {_num(need, 1)} {force} at penetration "
                        f"{_num(d['first_reached'], 2)} {length}, then falls below it {where} {length} (least "
                        f"{_num(d['short_least'], 1)} {force} at {_num(d['short_least_at'], 2)} {length})")
    return d


def refusal(result, at=(), safety_factor=None, resistance_factor=None):
    """Why the options cannot be summarised (the command's refusal); None when they can."""
    length = result.units["length"]
    factored = any(m.factored for m in result.methods.values())
    if factored and (safety_factor or resistance_factor):
        return ("the capacities are factored resistances (the soil profile's LRFD factors are applied): "
                f"{'safety_factor' if safety_factor else 'resistance_factor'} would factor them twice; give the "
                "factored design_load alone, or set the LRFD factors to 1 in the input to check ultimate capacities")
    for z in at:
        for m in result.methods.values():
            zs = [float(v) for v in m.penetration]
            if not zs or _printed_row(m, z) >= 0 or z < zs[0] or z > zs[-1]:
                continue
            k = 0
            while k + 1 < len(zs) and zs[k + 1] < z:
                k += 1
            return (f"at {_num(z, 2)} {length}: no printed penetration there ({m.display_name or m.name}'s table); "
                    "the capacity of the driven pile is known at printed penetrations only, the nearest are "
                    f"{_num(zs[k], 2)} and {_num(zs[k + 1], 2)} {length}")
    return None


def _readable(v):
    return f"{float(v):.6g}"


def check(result, at=(), design_load=None, safety_factor=None, resistance_factor=None):
    """Refuses options the summary cannot use, naming the argument, by the
    rules the command applies to --design-load, --safety-factor,
    --resistance-factor and --at (ValueError)."""
    for name, v in (("design_load", design_load), ("safety_factor", safety_factor),
                    ("resistance_factor", resistance_factor)):
        if v is None:
            continue
        if not math.isfinite(float(v)):
            raise ValueError(f"{name} {_readable(v)}: give a finite number")
        if not float(v) > 0:
            raise ValueError(f"{name} {_readable(v)}: give a value greater than 0")
    if safety_factor is not None and float(safety_factor) < 1:
        raise ValueError(f"safety_factor {_readable(safety_factor)}: a safety factor is 1 or more "
                         "(allowable resistance = capacity / F)")
    if resistance_factor is not None and float(resistance_factor) > 1:
        raise ValueError(f"resistance_factor {_readable(resistance_factor)}: a resistance factor lies in (0, 1] "
                         "(design resistance = phi x capacity)")
    if safety_factor is not None and resistance_factor is not None:
        raise ValueError("give safety_factor or resistance_factor, not both")
    if (safety_factor is not None or resistance_factor is not None) and design_load is None:
        name = "safety_factor" if safety_factor is not None else "resistance_factor"
        raise ValueError(f"{name} needs design_load: the factor is applied to a design load")
    # Factored resistances already hold the resistance factors; ultimate
    # capacities need one, or the check would silently take a factor of 1.
    if design_load is not None and safety_factor is None and resistance_factor is None and not result.factored:
        raise ValueError(f"design_load {_readable(design_load)} needs safety_factor or resistance_factor: "
                         "the capacities are ultimate, not factored")
    # The tables reach the tip: their deepest penetration is the embedded length.
    tips = [float(m.penetration[-1]) for m in result.methods.values() if len(m.penetration)]
    embedded = max(tips) if tips else None
    for z in at:
        if not math.isfinite(float(z)):
            raise ValueError(f"at {_readable(z)}: give a finite penetration")
        if float(z) < 0 or (embedded is not None and float(z) > embedded):
            raise ValueError(f"at {_readable(z)}: outside the embedded pile (penetrations 0 to "
                             f"{_readable(embedded if embedded is not None else 0)} {result.units.get('length', '')})")


def summary(result, at=(), design_load=None, safety_factor=None, resistance_factor=None):
    check(result, at, design_load, safety_factor, resistance_factor)
    at = [float(z) for z in at]
    why = refusal(result, at, safety_factor, resistance_factor)
    if why:
        raise ValueError(why)
    q = float(design_load or 0)
    f = float(safety_factor or 0)
    phi = float(resistance_factor or 0)
    factored = any(m.factored for m in result.methods.values())
    basis, required = "", 0.0
    if q > 0 and phi > 0:
        basis, required = "design", q / phi
    elif q > 0 and factored and not f > 0:
        basis, required = "factored", q
    elif q > 0:
        basis, required = "allowable", q * (f if f > 0 else 1.0)
    length, force = result.units["length"], result.units["force"]
    load_transfer = ""
    for m in result.methods.values():
        if m.slot == result.load_transfer_method:
            load_transfer = m.display_name or m.name
    methods = []
    for m in result.methods.values():
        name = m.display_name or m.name
        depths = ([float(m.penetration[-1])] if len(m.penetration) else []) + at
        points = []
        for z in depths:
            p = _point(m, z)
            if basis and p["inside"]:
                u = p["ultimate"]
                res = phi * u if basis == "design" else u if basis == "factored" else u / (f if f > 0 else 1.0)
                p["resistance"] = res
                p["utilisation"] = q / res if res > 0 else None
                p["verdict"] = "pass" if p["utilisation"] is not None and p["utilisation"] <= 1.0 else "fail"
            points.append(p)
        driven = any(not math.isnan(v) for v in m.driven_ultimate)
        d = {"key": m.key, "display_name": name, "factored": bool(m.factored), "tension": bool(m.tension),
             "end_bearing_label": "self weight" if m.tension else "end bearing",
             "basis": "driven pile" if driven else "final pile's distribution", "points": points}
        reach = _reach(m, required, name, length, force) if basis else {
            k: None for k in ("required_penetration", "first_reached", "short_from", "short_to", "short_least",
                              "short_least_at", "largest", "largest_at")} | {"warning": ""}
        d.update(reach)
        methods.append(d)
    spread = []
    for k in range(len(methods[0]["points"]) if methods else 0):
        vals = [(d["points"][k]["ultimate"], d["display_name"], d["points"][k]["verdict"]) for d in methods
                if k < len(d["points"]) and d["points"][k]["inside"]]
        sp = {"penetration": methods[0]["points"][k]["penetration"], "count": len(vals), "min": None,
              "max": None, "mean": None, "min_method": "", "max_method": "", "governing": "", "verdict": ""}
        if vals:
            lo = min(vals, key=lambda v: v[0])
            hi = max(vals, key=lambda v: v[0])
            total = 0.0
            for v, _, _ in vals:
                total += v
            sp.update(min=lo[0], min_method=lo[1], max=hi[0], max_method=hi[1], mean=total / len(vals),
                      governing=lo[1], verdict=lo[2])
        spread.append(sp)
    return {"options": {"at": at, "design_load": q, "safety_factor": f, "resistance_factor": phi},
            "basis": basis, "required": required, "load_transfer_method": load_transfer, "methods": methods,
            "spread": spread, "refusal": ""}
