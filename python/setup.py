# Builds the torva Python package with setuptools and pybind11 as Debian
# ships them: the extension compiles the engine's sources itself, so no other
# build step comes first. Build jobs: TORVA_BUILD_JOBS (default: every core).
import os
import re
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
if not (ROOT / "src" / "engine").is_dir():
    raise SystemExit("torva: build the package from a clone of the repository (pip install ./python)")


def engine_version():
    m = re.search(r"project\(torva VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    return m.group(1) if m else "0"


VERSION = engine_version()
# The HTML page writer needs the scripts the CMake build embeds; the package
# writes no pages, so it leaves that file out.
ENGINE_SOURCES = sorted(str(p) for p in (ROOT / "src").rglob("*.cpp") if p.name != "html.cpp")

ParallelCompile("TORVA_BUILD_JOBS", default=0).install()

ext = Pybind11Extension(
    "torva._core",
    ["src/core.cpp", "src/input_bindings.cpp", *ENGINE_SOURCES],
    include_dirs=[str(ROOT / "src"), str(ROOT / "include")],
    define_macros=[("TORVA_VERSION", f'"{VERSION}"'), ("TORVA_BUILDING_ENGINE", None)],
    # The same floating-point rules as the CMake build: results must not
    # depend on contraction of multiply-add pairs. Warnings stop the build
    # only when asked for (TORVA_WERROR=1, as the CI does).
    extra_compile_args=["-Wall", "-Wextra", "-ffp-contract=off"]
    + (["-Werror"] if os.environ.get("TORVA_WERROR", "0") not in ("", "0") else []),
    cxx_std=20,
)

setup(
    name="torva",
    version=VERSION,
    description="Axial capacity and settlement of driven piles: results as arrays",
    packages=["torva"],
    package_dir={"": "src"},
    ext_modules=[ext],
    cmdclass={"build_ext": build_ext},
    python_requires=">=3.9",
    install_requires=["numpy"],
    extras_require={"frames": ["pandas"], "plots": ["matplotlib"]},
    zip_safe=False,
)
