#!/usr/bin/python3
"""Starts the demo's start-up harness and the bare-window floor in turn, each
several times, and prints their JSON lines. The launch time handed to each
process is read from CLOCK_MONOTONIC just before it is started, the clock the
process reads for its first frame, so the figures span the whole start-up:
loading the libraries, building the window and drawing the first frame.

usage: startup_runs.py <app harness> <floor program> <runs> <seconds open>
"""
import subprocess
import sys
import time


def run(program, hold):
    launched = time.monotonic_ns()
    p = subprocess.run([program, str(launched), str(hold)], capture_output=True, text=True, timeout=120)
    lines = [l for l in p.stdout.splitlines() if l.startswith("{")]
    if p.returncode != 0 or not lines:
        sys.stderr.write(f"{program} failed ({p.returncode}): {p.stderr[-2000:]}\n")
        return None
    return lines[-1]


def main():
    app, floor, runs, hold = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
    # One unmeasured start of each warms the file cache for both alike.
    run(app, 0.5)
    run(floor, 0.5)
    for i in range(runs):
        # Alternate the order so that a drift in the machine's load touches both.
        order = (app, floor) if i % 2 == 0 else (floor, app)
        for program in order:
            line = run(program, hold)
            if line:
                print(line, flush=True)


if __name__ == "__main__":
    main()
