"""A bad input raises InputError with the engine's message; the interpreter lives on."""
import pytest

import torva
from conftest import ROOT

SI = (ROOT / "examples" / "concrete_square_si" / "job.in").read_text()
LINES = SI.splitlines()


def with_record(index, text):
    lines = list(LINES)
    lines[index] = text
    return "\n".join(lines) + "\n"


CASES = {
    "empty file": ("", ["record 1", "ends before"]),
    "binary bytes": (b"\x00\xff\xfe" * 50, ["input data file job.in, record"]),
    "cut in the soil data": ("\n".join(LINES[:10]), ["record 10b of soil point 1", "item SOIL(1, 6)"]),
    "too few soil points": (with_record(3, "2 4 1 1"), ["record 4", "item NSOIL"]),
    "zero increment": (with_record(6, "0.0 0.0 3 0.0 4 0 0"), ["record 7", "item DZ"]),
    "letters for a number": (with_record(4, "1800.0 0.2025 abc 0.0 32000000.0 20.0 0.5"), ["record 5"]),
    "profile too shallow": (with_record(8, "10.0 0.0"), ["record 9, item PROFILE_DEPTH"]),
}


@pytest.mark.parametrize("name", CASES)
def test_bad_input_raises_input_error(name):
    text, expected = CASES[name]
    with pytest.raises(torva.InputError) as e:
        torva.run_text(text, input_name="job.in")
    for part in expected:
        assert part in str(e.value), str(e.value)
    assert e.value.result.result_code == 1
    assert e.value.result.stop_message == e.value.message
    assert isinstance(e.value, ValueError)


# Where each stop is, as the error's fields: file, record, item.
PLACES = {
    "too few soil points": ("input data file job.in", "record 4", "NSOIL"),
    "zero increment": ("input data file job.in", "record 7", "DZ"),
    "cut in the soil data": ("input data file job.in", "record 10b of soil point 1", "SOIL(1, 6)"),
    "profile too shallow": ("input data file job.in", "record 9", "PROFILE_DEPTH"),
}


@pytest.mark.parametrize("name", PLACES)
def test_input_error_names_file_record_and_item(name):
    with pytest.raises(torva.InputError) as e:
        torva.run_text(CASES[name][0], input_name="job.in")
    assert (e.value.file, e.value.record, e.value.item) == PLACES[name]
    assert e.value.message.startswith(f"{e.value.file}, {e.value.record}, item {e.value.item}: ")


def test_missing_file_is_an_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        torva.run(tmp_path / "missing.in")
    (tmp_path / "job.in").write_text(SI)
    with pytest.raises(FileNotFoundError):
        torva.run(tmp_path / "job.in", tmp_path / "missing.cpt")


def test_an_empty_cpt_file_is_read_not_taken_for_none(tmp_path):
    (tmp_path / "job.in").write_text(SI)
    (tmp_path / "job.cpt").write_text("")
    with pytest.raises(torva.InputError) as e:
        torva.run(tmp_path / "job.in")
    assert "CPT data file" in e.value.message and "record 1" in e.value.message
    assert torva.run_text(SI, "").ok  # no CPT text: an empty table


def test_the_interpreter_runs_on_after_errors():
    for text, _ in CASES.values():
        with pytest.raises(torva.InputError):
            torva.run_text(text)
    assert torva.run_text(SI).ok


def test_a_file_that_never_ends_stops_with_the_engines_message():
    # Read through the engine's bounds: no endless read, no empty MemoryError.
    for args, where in ((("/dev/zero",), "input data file /dev/zero"),
                        ((ROOT / "examples" / "concrete_square_si" / "job.in", "/dev/zero"),
                         "CPT data file /dev/zero")):
        with pytest.raises(torva.InputError) as e:
            torva.run(*args)
        # Either bound of the engine's reader: the line length, or (for a CPT
        # file, read whole to tell its format) the file size.
        assert where in e.value.message and ("longer than 65536 characters" in e.value.message
                                             or "more than 64 MiB" in e.value.message)


def test_write_report_never_replaces_an_input_or_names_dat(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "job.in").write_text(SI)
    (tmp_path / "names.dat").write_text("control\n")
    r = torva.run(tmp_path / "job.in", "")
    for report, plot in ((tmp_path / "job.in", None), (tmp_path / "sub" / ".." / "job.in", None),
                         ("names.dat", None), ("same.txt", "same.txt")):
        with pytest.raises(ValueError):
            r.write_report(report, plot)
    assert (tmp_path / "job.in").read_text() == SI and (tmp_path / "names.dat").read_text() == "control\n"
    assert not (tmp_path / "same.txt").exists()
    r.write_report("job.out", "job.plt")
    assert (tmp_path / "job.out").read_text() == r.report and (tmp_path / "job.plt").read_text() == r.plot
    assert sorted(p.name for p in tmp_path.iterdir()) == ["job.in", "job.out", "job.plt", "names.dat"]
