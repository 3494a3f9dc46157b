"""The results as an Excel workbook through openpyxl: the sheets of
`torva run --xlsx`, units in the header rows, numbers as numbers."""
import math


def _with(name, unit):
    return f"{name} [{unit}]" if unit else name


def _num(v):
    """A number for a cell; NaN and None leave it empty."""
    if v is None:
        return None
    v = float(v)
    return None if math.isnan(v) else v


def workbook_bytes(result, design):
    try:
        from openpyxl import Workbook
        from openpyxl.styles import Font
    except ImportError as e:  # pragma: no cover - depends on the machine
        raise ImportError("Result.to_excel needs openpyxl (Debian: python3-openpyxl)") from e
    u = result.units
    factored = any(m.factored for m in result.methods.values())
    cap = "factored resistance" if factored else "ultimate capacity"
    bold = Font(bold=True)
    wb = Workbook()

    def header(ws, cells):
        ws.append(cells)
        for c in ws[ws.max_row]:
            c.font = bold

    ws = wb.active
    ws.title = "Summary"
    for k, v in (("title", result.title), ("designer", result.designer), ("job number", result.job_number),
                 ("unit system", result.unit_system), ("load type", "tension" if result.tension else "compression"),
                 ("capacities", "factored resistances (LRFD factors applied)" if factored else "ultimate capacities")):
        ws.append([k, v])
    for n in result.notes:
        ws.append(["note", n])
    # The design inputs beside the check they decide.
    if design["basis"]:
        o = design["options"]
        ws.append([_with("design load", u["force"]), _num(o["design_load"])])
        if design["basis"] == "design":
            ws.append(["resistance factor", _num(o["resistance_factor"])])
        elif design["basis"] == "allowable":
            ws.append(["safety factor", _num(o["safety_factor"] or 1.0)])
        ws.append(["resistance", {"design": "design: resistance factor x capacity",
                                  "factored": "the factored resistance (LRFD factors applied)"}.get(
                                      design["basis"], "allowable: capacity / safety factor")])
        ws.append([_with(f"required {cap}", u["force"]), _num(design["required"])])
    if design["load_transfer_method"]:
        ws.append(["load-settlement analysis by", design["load_transfer_method"]])
    for m in design["methods"]:
        if m["warning"]:
            ws.append(["warning", m["warning"]])
    ws.append([])
    end = "self weight" if result.tension else "end bearing"
    header(ws, ["method", "basis", _with("penetration", u["length"]), _with("skin friction", u["force"]),
                _with(end, u["force"]), _with(cap, u["force"]), _with("unfactored capacity", u["force"]),
                "plug state", _with("final pile's distribution", u["force"]), _with("resistance", u["force"]),
                "utilisation", "verdict",
                _with("penetration from which every deeper row reaches the required capacity", u["length"]),
                _with("largest capacity", u["force"]), _with("largest capacity at", u["length"])])
    for m in design["methods"]:
        for p in m["points"]:
            ws.append([m["display_name"], "driven pile" if p["driven"] else "final pile's distribution",
                       _num(p["penetration"]), _num(p["skin_friction"]), _num(p["end_bearing"]),
                       _num(p["ultimate"]), _num(p["ultimate_unfactored"]), p["plug_state"] or None,
                       _num(p["final_ultimate"]), _num(p["resistance"]), _num(p["utilisation"]),
                       p["verdict"] or None, _num(m["required_penetration"]), _num(m["largest"]),
                       _num(m["largest_at"])])
    ws.append([])
    header(ws, [_with("penetration", u["length"]), "governing (lowest) method", _with(cap, u["force"]), "verdict"])
    for sp in design["spread"]:
        ws.append([_num(sp["penetration"]), sp["governing"] or None, _num(sp["min"]), sp["verdict"] or None])

    ws = wb.create_sheet("Input")
    header(ws, ["item", "value", "unit"])
    ws.append(["unit system", result.unit_system])
    ws.append([])
    for m in result.methods.values():
        ws_m = wb.create_sheet((m.display_name or m.key)[:31])
        header(ws_m, [_with("penetration", u["length"]), _with("depth", u["length"]),
                      _with("skin friction", u["force"]),
                      _with("self weight" if m.tension else "end bearing", u["force"]), _with(cap, u["force"]),
                      _with("unit side friction", u["side_friction"]), "plug state",
                      _with("plug length", u["length"]), _with("driven ultimate", u["force"])])
        for i in range(len(m.penetration)):
            ws_m.append([_num(m.penetration[i]), _num(m.depth[i]), _num(m.skin_friction[i]), _num(m.end_bearing[i]),
                         _num(m.ultimate[i]), _num(m.unit_side_friction[i]), str(m.plug_state[i]),
                         _num(m.plug_length[i]), _num(m.driven_ultimate[i]) if i < len(m.driven_ultimate) else None])
    ls = result.load_settlement
    ws = wb.create_sheet("Load-settlement")
    header(ws, [_with("top load", u["force"]), _with("top movement", u["movement"]), _with("tip load", u["force"]),
                _with("tip movement", u["movement"])])
    for row in zip(ls.top_load, ls.top_movement, ls.tip_load, ls.tip_movement):
        ws.append([_num(v) for v in row])
    ws = wb.create_sheet("Load distribution")
    header(ws, [_with("tip movement", u["movement"]), "segment", _with("distance from head", u["length"]),
                _with("axial load", u["force"]), _with("movement", u["movement"])])
    for d in result.load_distribution:
        for k, row in enumerate(zip(d.distance, d.load, d.movement), start=1):
            ws.append([_num(d.tip_movement), k] + [_num(v) for v in row])
    ws = wb.create_sheet("t-z curves")
    header(ws, ["curve", _with("depth", u["length"]), "point", _with("load transfer", u["load_transfer"]),
                _with("movement", u["movement"])])
    for c in result.tz_curves:
        for k, row in enumerate(zip(c.load, c.movement), start=1):
            ws.append([c.number, _num(c.depth), k] + [_num(v) for v in row])
    ws.append([])
    header(ws, ["tip curve point", _with("tip load", u["force"]), _with("tip movement", u["movement"])])
    for k, row in enumerate(zip(result.tip_curve.load, result.tip_curve.movement), start=1):
        ws.append([k] + [_num(v) for v in row])

    import io
    out = io.BytesIO()
    wb.save(out)
    return out.getvalue()
