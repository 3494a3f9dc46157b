"""The design summary of a Result: per method the capacity at the tip and at
the penetrations asked for, the spread between the methods and, with a design
load and a safety or resistance factor, the allowable or design resistance,
its utilisation and the shallowest penetration reaching the required
capacity. The same rule and the same document as the command's
`torva run --summary` and the JSON "design_summary"."""
import math

NAN = float("nan")


def _point(m, z):
    p = {"penetration": float(z), "inside": False, "skin_friction": None, "end_bearing": None,
         "ultimate": None, "plug_state": "", "resistance": None, "utilisation": None}
    zs = m.penetration
    if not len(zs) or z < zs[0] or z > zs[-1]:
        return p
    k = 0
    while k + 1 < len(zs) and zs[k + 1] < z:
        k += 1
    j = k + 1 if k + 1 < len(zs) else k
    span = float(zs[j]) - float(zs[k])
    t = (z - float(zs[k])) / span if span > 0 else 0.0

    def lerp(a):
        return float(a[k]) + (float(a[j]) - float(a[k])) * t
    p.update(inside=True, skin_friction=lerp(m.skin_friction), end_bearing=lerp(m.end_bearing),
             ultimate=lerp(m.ultimate), plug_state=str(m.plug_state[k] if t <= 0.5 else m.plug_state[j]))
    return p


def _reach(m, need):
    """Shallowest penetration where the pile driven to it reaches `need`; a row
    without a driven value takes the table's."""
    z = m.penetration
    u = [float(d) if not math.isnan(d) else float(t) for d, t in zip(m.driven_ultimate, m.ultimate)]
    u += [float(t) for t in m.ultimate[len(u):]]
    for i in range(len(u)):
        if u[i] < need:
            continue
        if i == 0:
            return float(z[0])
        return float(z[i - 1]) + (float(z[i]) - float(z[i - 1])) * (need - u[i - 1]) / (u[i] - u[i - 1])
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
    q = float(design_load or 0)
    f = float(safety_factor or 0)
    phi = float(resistance_factor or 0)
    basis, required = "", 0.0
    if q > 0 and phi > 0:
        basis, required = "design", q / phi
    elif q > 0:
        basis, required = "allowable", q * (f if f > 0 else 1.0)
    methods = []
    for m in result.methods.values():
        depths = ([float(m.penetration[-1])] if len(m.penetration) else []) + at
        points = []
        for z in depths:
            p = _point(m, z)
            if basis and p["inside"]:
                res = phi * p["ultimate"] if basis == "design" else p["ultimate"] / (f if f > 0 else 1.0)
                p["resistance"] = res
                p["utilisation"] = q / res if res > 0 else None
            points.append(p)
        methods.append({"key": m.key, "display_name": m.display_name or m.name, "factored": bool(m.factored),
                        "points": points, "required_penetration": _reach(m, required) if basis else None})
    spread = []
    for k in range(len(methods[0]["points"]) if methods else 0):
        vals = [(d["points"][k]["ultimate"], d["display_name"]) for d in methods
                if k < len(d["points"]) and d["points"][k]["inside"]]
        sp = {"penetration": methods[0]["points"][k]["penetration"], "count": len(vals), "min": None,
              "max": None, "mean": None, "min_method": "", "max_method": ""}
        if vals:
            lo = min(vals, key=lambda v: v[0])
            hi = max(vals, key=lambda v: v[0])
            total = 0.0
            for v, _ in vals:
                total += v
            sp.update(min=lo[0], min_method=lo[1], max=hi[0], max_method=hi[1], mean=total / len(vals))
        spread.append(sp)
    return {"options": {"at": at, "design_load": q, "safety_factor": f, "resistance_factor": phi},
            "basis": basis, "required": required, "methods": methods, "spread": spread}
