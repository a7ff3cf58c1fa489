#!/usr/bin/env python3
"""Times TesselRT's start-up probe against the bare JUCE window as whole
processes, in turn (probe, window, probe, window, ...), and prints the
medians of wall time, processor time (user + system, from the kernel's
account of the finished child) and peak resident memory, with the ratios
taken pair by pair. Each program is started by the build's
tessel_startup_launch, whose own pages are few: a child forked by this
interpreter would count the interpreter's 14 MB in its peak.

    compare_startup.py [build folder] [pairs] [build folder of a former revision]

Run it under a display (Xvfb) and pinned, e.g.
    DISPLAY=:46 taskset -c 6 bench/startup/compare_startup.py build 20
"""
import os
import statistics
import subprocess
import sys
import time


launcher = None


def run(path):
    if launcher:
        out = subprocess.run([launcher, path], stdout=subprocess.PIPE, check=True, text=True).stdout.split()
        wall, cpu, peak, status = int(out[0]), int(out[1]), int(out[2]), int(out[3])
        if status != 0:
            raise SystemExit(f"{path} ended with status {status}")
        return wall / 1000.0, cpu / 1000.0, peak / 1024.0
    start = time.monotonic()
    child = subprocess.Popen([path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        raise SystemExit(f"{path} ended with status {status}")
    return wall * 1000.0, (usage.ru_utime + usage.ru_stime) * 1000.0, usage.ru_maxrss / 1024.0


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    former = sys.argv[3] if len(sys.argv) > 3 else None
    probes = {"probe": os.path.join(build, "bench", "tessel_startup_probe")}
    if former:
        probes["former"] = os.path.join(former, "bench", "tessel_startup_probe")
    bare = os.path.join(build, "bench", "tessel_bare_window")
    global launcher
    launcher = os.path.join(build, "bench", "tessel_startup_launch")
    if not os.access(launcher, os.X_OK):
        launcher = None
        print("no tessel_startup_launch in the build: peaks include this interpreter's pages", file=sys.stderr)
    for path in list(probes.values()) + [bare]:
        run(path)  # warm-up: the files in the page cache
    rows = {name: [] for name in list(probes) + ["bare"]}
    for _ in range(pairs):
        for name, path in probes.items():
            rows[name].append(run(path))
            rows["bare"].append(run(bare))
    bares = {name: rows["bare"][k::len(probes)] for k, name in enumerate(probes)}
    names = ("wall ms", "cpu ms", "peak MiB")
    header = "".join(f" {n:>10} {'/bare':>6}" for n in probes)
    print(f"{'figure':10}{header} {'bare':>10}  ({pairs} rounds, medians; ratios pair by pair)")
    for i, name in enumerate(names):
        line = f"{name:10}"
        for probe in probes:
            p = statistics.median(r[i] for r in rows[probe])
            ratio = statistics.median(a[i] / c[i] for a, c in zip(rows[probe], bares[probe]))
            line += f" {p:10.1f} {ratio:6.2f}"
        line += f" {statistics.median(r[i] for r in rows['bare']):10.1f}"
        print(line)


if __name__ == "__main__":
    main()
