"""A torva run stopped by a signal while its CSV files wait under temporary
names (the last of them is a named pipe nobody reads, so the run waits there):
the old files stay whole and no temporary is left. XFSZ: a file-size limit
the report does not fit in, which fails the write instead of ending the run.

    python3 stopped_run.py TORVA WORK TERM|HUP|INT|XFSZ
Exit 0 when all holds, else 1 with what did not."""
import os
import resource
import signal
import subprocess
import sys
import time

torva, work, name = sys.argv[1:4]
os.chdir(work)
csv = "stopped_csv"
os.makedirs(csv, exist_ok=True)
for f in os.listdir(csv):
    os.remove(os.path.join(csv, f))
for f in ("capacity", "driven_capacity", "load_settlement"):
    with open(os.path.join(csv, f + ".csv"), "w") as out:
        out.write("old\n")
with open("stopped.out", "w") as out:
    out.write("old\n")
problems = []


def temporaries():
    return [f for d in (".", csv) for f in os.listdir(d) if ".tmp-" in f]


if name == "XFSZ":
    limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
    done = subprocess.run([torva, "run", "job.in", "--report", "stopped.out", "--plot", "stopped.plt"],
                          preexec_fn=limit, capture_output=True, text=True, timeout=60)
    if done.returncode != 1 or "in full" not in done.stderr:
        problems.append(f"exit {done.returncode}, stderr: {done.stderr}")
    if open("stopped.out").read() != "old\n":
        problems.append("the old report was not kept whole")
else:
    os.mkfifo(os.path.join(csv, "tz_listing.csv"))
    run = subprocess.Popen([torva, "run", "job.in", "--report", "stopped.out", "--plot", "stopped.plt",
                            "--csv", csv], stderr=subprocess.PIPE, text=True)
    # A sanitizer build on a loaded machine takes a while to get there.
    deadline = time.time() + 240
    while not temporaries() and time.time() < deadline:
        time.sleep(0.02)
    if not temporaries():
        problems.append("the run never reached its CSV files")
    sig = getattr(signal, "SIG" + name)
    run.send_signal(sig)
    try:
        run.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        run.kill()
        run.communicate()
        problems.append(f"SIG{name} did not stop the run")
    if run.returncode != -sig:
        problems.append(f"ended with {run.returncode}, not by SIG{name}")
    for f in ("capacity", "driven_capacity", "load_settlement"):
        if open(os.path.join(csv, f + ".csv")).read() != "old\n":
            problems.append(f"{f}.csv was not kept whole")
    os.remove(os.path.join(csv, "tz_listing.csv"))
if temporaries():
    problems.append("temporaries left: " + " ".join(temporaries()))
if problems:
    print(f"SIG{name}: " + "; ".join(problems))
    sys.exit(1)
