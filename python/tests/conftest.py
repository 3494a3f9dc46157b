import os
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
CASES = sorted([*(ROOT / "examples").glob("*/job.in"), *(ROOT / "tests" / "golden").glob("*/job.in")])
# Cases of the outputs' own tests (warnings, LRFD factors) besides the examples and references.
OUTPUT_CASES = CASES + sorted((ROOT / "tests" / "report" / "cases").glob("*/job.in"))
OUTPUT_CASE_IDS = [f"{p.parent.parent.name}/{p.parent.name}" for p in OUTPUT_CASES]
CASE_IDS = [f"{p.parent.parent.name}/{p.parent.name}" for p in CASES]


@pytest.fixture(scope="session")
def command():
    """The torva command of a CMake build: TORVA_COMMAND, else build/torva."""
    given = os.environ.get("TORVA_COMMAND")
    path = Path(given) if given else ROOT / "build" / "torva"
    if not path.is_file():
        if given:
            pytest.fail(f"TORVA_COMMAND={given} does not exist")
        pytest.skip("no torva command: build it with CMake (build/torva) or set TORVA_COMMAND")
    return path.resolve()
