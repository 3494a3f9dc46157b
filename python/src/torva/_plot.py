"""Plots of a Result with matplotlib. Penetration and depth go down the
vertical axis; each function returns the figure."""
import os
import sys
import textwrap

import matplotlib

if (not os.environ.get("MPLBACKEND") and sys.platform.startswith("linux")
        and not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))
        and "matplotlib.pyplot" not in sys.modules):
    matplotlib.use("Agg")  # no display: draw into files only

import matplotlib.pyplot as plt  # noqa: E402


def _axes(ax, title):
    if ax is None:
        fig, ax = plt.subplots(figsize=(6.4, 6.8), layout="constrained")
    else:
        fig = ax.figure
    ax.set_title(title, fontsize="medium")
    ax.grid(True, alpha=0.3)
    return fig, ax


def _depth_down(ax):
    """Depth grows down the vertical axis; the quantity reads along the top."""
    ax.invert_yaxis()
    ax.xaxis.set_label_position("top")
    ax.xaxis.tick_top()


def _movement(result):
    """(factor, unit) of movements as people read them: mm where the results hold m."""
    u = result.units["movement"]
    return (1000.0, "mm") if u == "m" else (1.0, u)


def _depth_text(v):
    """A t-z depth as the report prints it: four significant digits."""
    return f"{float(f'{v:.4g}'):g}"


def _title(result, what):
    name = textwrap.fill(" ".join(result.title.split()), 60)
    return f"{what}\n{name}" if name else what


def capacity(result, ax=None):
    u = result.units
    kind = "Factored resistance" if result.factored else "Ultimate capacity"
    what = f"{kind} in tension" if result.tension else kind
    fig, ax = _axes(ax, _title(result, what))
    # The pile driven to each depth is the main curve; the table's rows (the
    # final pile's distribution) follow thin and dashed where they differ.
    for m in result.methods.values():
        line, = ax.plot(m.driven_ultimate, m.penetration, marker=".", label=f"{m.display_name}, driven to each depth")
        if m.driven_reason:
            ax.plot(m.ultimate, m.penetration, linestyle="--", linewidth=0.8, color=line.get_color(),
                    label=f"{m.display_name}, final pile's distribution")
    ax.set_xlabel(f"{kind} ({u['force']})")
    ax.set_ylabel(f"Penetration ({u['length']})")
    _depth_down(ax)
    if result.methods:
        ax.legend(loc="lower left", fontsize="small")
    return fig


def settlement(result, ax=None):
    u = result.units
    ls = result.load_settlement
    f, mu = _movement(result)
    fig, ax = _axes(ax, _title(result, "Load-settlement curve"))
    ax.plot(ls.top_load, ls.top_movement * f, marker="o", label="pile head")
    ax.plot(ls.top_load, ls.tip_movement * f, marker="s", label="pile tip")
    ax.set_xlabel(f"Load at the pile head ({u['force']})")
    ax.set_ylabel(f"Movement ({mu})")
    ax.invert_yaxis()
    ax.legend(loc="lower left", fontsize="small")
    return fig


def load_distribution(result, ax=None):
    u = result.units
    fig, ax = _axes(ax, _title(result, "Load distribution along the pile"))
    n = max(len(result.load_distribution) - 1, 1)
    f, mu = _movement(result)
    for i, d in enumerate(result.load_distribution):
        ax.plot(d.load, d.distance, color=plt.cm.viridis(i / n),
                label=f"tip movement {d.tip_movement * f:.4g} {mu}")
    ax.set_xlabel(f"Axial load ({u['force']})")
    ax.set_ylabel(f"Distance from the pile head ({u['length']})")
    _depth_down(ax)
    if result.load_distribution:
        ax.legend(loc="lower right", fontsize="x-small", ncol=2)
    return fig


def tz(result, ax=None):
    u = result.units
    if ax is None:
        fig, (ax_tz, ax_tip) = plt.subplots(1, 2, figsize=(11, 5.5), layout="constrained")
    else:
        fig, ax_tz, ax_tip = ax.figure, ax, None
    f, mu = _movement(result)
    ax_tz.set_title(_title(result, "t-z curves"), fontsize="medium")
    ax_tz.grid(True, alpha=0.3)
    for c in result.tz_curves:
        if c.listed and len(c.load):
            ax_tz.plot(c.movement * f, c.load, marker=".", label=f"depth {_depth_text(c.depth)} {u['length']}")
    ax_tz.set_xlabel(f"Pile movement ({mu})")
    ax_tz.set_ylabel(f"Load transfer ({u['load_transfer']})")
    if ax_tz.lines:
        ax_tz.legend(fontsize="x-small", ncol=2)
    if ax_tip is not None:
        ax_tip.set_title("Tip (q-w) curve", fontsize="medium")
        ax_tip.grid(True, alpha=0.3)
        ax_tip.plot(result.tip_curve.movement * f, result.tip_curve.load, marker="o", color="C3")
        ax_tip.set_xlabel(f"Tip movement ({mu})")
        ax_tip.set_ylabel(f"Tip load ({u['force']})")
    return fig
