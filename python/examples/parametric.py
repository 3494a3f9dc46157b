"""Parametric study: ultimate capacity of one pile against its length.

The square precast pile of examples/concrete_square_si is analysed for total
lengths from 20 to 40 m in 1 m steps, every length on its own thread: the
engine runs without the interpreter lock, so the analyses use every core.
The capacity at the tip of each method is plotted against the pile length.
The input is edited as an object (torva.Input); `torva study` and
torva.study() run such studies from a study file (docs/studies.md).

    /usr/bin/python3 python/examples/parametric.py [--output FIGURE.png]
"""
import argparse
import os
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import torva  # noqa: E402

HERE = Path(__file__).resolve().parent
BASE = HERE.parent.parent / "examples" / "concrete_square_si" / "job.in"
LENGTHS = [float(x) for x in range(20, 41)]



def deeper_profile(inp, depth):
    """The input with its soil profile extended down to `depth`: the last soil
    data point is repeated there, so the longest pile still has two diameters
    of soil below its tip."""
    import pandas as pd
    soil = inp.soil_points
    deepest = soil.iloc[[-1]].copy()
    deepest["SOIL_Z"] = depth
    inp.soil_points = pd.concat([soil, deepest], ignore_index=True)
    inp.PROFILE_DEPTH = depth
    return inp


def capacity_at_tip(base, length):
    inp = base.copy()
    inp.TL = length  # total length including the stickup, m
    r = inp.run()
    return {m.display_name: (m.penetration[-1], m.ultimate[-1]) for m in r.methods.values()}, r.units


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", type=Path, default=HERE / "parametric.png", help="figure file")
    args = parser.parse_args()

    profile = deeper_profile(torva.Input(BASE), 45.0)
    start = time.perf_counter()
    with ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        runs = list(pool.map(lambda length: capacity_at_tip(profile, length), LENGTHS))
    took = time.perf_counter() - start
    units = runs[0][1]

    methods = list(runs[0][0])
    print(f"{len(LENGTHS)} analyses on {os.cpu_count()} threads in {took:.2f} s")
    print("length  " + "".join(f"{m[:18]:>20s}" for m in methods) + f"   ({units['length']}, {units['force']})")
    for length, (caps, _) in zip(LENGTHS, runs):
        print(f"{length:6.1f}  " + "".join(f"{caps[m][1]:20.1f}" for m in methods))

    fig, ax = plt.subplots(figsize=(7, 5))
    for m in methods:
        ax.plot(LENGTHS, [caps[m][1] for caps, _ in runs], marker="o", label=m)
    ax.set_xlabel(f"Total pile length ({units['length']})")
    ax.set_ylabel(f"Ultimate capacity at the tip ({units['force']})")
    ax.set_title("450 mm square precast pile: capacity against length")
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize="small")
    fig.tight_layout()
    args.output.parent.mkdir(parents=True, exist_ok=True)
    fig.savefig(args.output, dpi=110)
    print(f"figure: {args.output}")


if __name__ == "__main__":
    main()
