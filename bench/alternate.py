#!/usr/bin/env python3
"""Times candidates against each other in fresh processes, in turns: one run of each candidate,
then the next round, so that a change of the machine's load meets every candidate alike. Each run
is preceded by the memory state it is measured in (bench_util.h names them): "idle", 10 s in
which nothing runs, or "touched", right after another process touched 2 GB and freed them by
ending. With --busy N, N busy loops run beside the candidates for the whole measurement (a loaded
machine).

A candidate is NAME=COMMAND; its command prints the seconds it measured as the first number of
its last line (domain_scan_bench --child scan APPDATA does). Environment assignments may lead
the command (MIMALLOC_LARGE_OS_PAGES=1 ...).

Usage: alternate.py [--runs N] [--states idle,touched] [--busy N] NAME=COMMAND...
Prints, per state and candidate, the median and the best with every run, the ratio of each
candidate's median to the first one's, and the load at the start and the end.
"""
import argparse
import mmap
import os
import shlex
import statistics
import subprocess
import sys
import time


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def touch_and_free(gigabytes=2):
    """Another process touches the memory page by page and ends, freeing it."""
    pid = os.fork()
    if pid == 0:
        size = gigabytes << 30
        m = mmap.mmap(-1, size)
        for at in range(0, size, 4096):
            m[at] = 1
        os._exit(0)
    os.waitpid(pid, 0)


def enter(state):
    if state == "idle":
        time.sleep(10)
    else:
        touch_and_free()


def run_once(command):
    """Runs one candidate in a fresh process; returns its seconds."""
    words = shlex.split(command)
    env = dict(os.environ)
    while words and "=" in words[0] and not words[0].startswith("/"):
        key, value = words.pop(0).split("=", 1)
        env[key] = value
    out = subprocess.run(words, env=env, stdout=subprocess.PIPE, check=True, text=True).stdout
    return float(out.strip().splitlines()[-1].split()[0])


def measure(candidates, states, runs, log=sys.stdout):
    """{state: {name: [seconds...]}}, candidates in turns within each round."""
    results = {s: {name: [] for name, _ in candidates} for s in states}
    loads = {s: [] for s in states}
    for state in states:
        for r in range(runs):
            # The order turns too, so that no candidate always runs first after the state.
            order = candidates[r % len(candidates):] + candidates[:r % len(candidates)]
            for name, command in order:
                enter(state)
                results[state][name].append(run_once(command))
            loads[state].append(load().split()[0])
            print(f"  {state} round {r + 1}: " + ", ".join(
                f"{n} {results[state][n][-1]:.3f} s" for n, _ in candidates) +
                f" (load {loads[state][-1]})", file=log, flush=True)
    return results, loads


def report(candidates, results, loads, target=None):
    for state, by_name in results.items():
        print(f"{'after 10 s idle' if state == 'idle' else 'right after 2 GB touched and freed'}"
              f" (loads {min(loads[state], key=float)} to {max(loads[state], key=float)}):")
        first = statistics.median(by_name[candidates[0][0]])
        for name, _ in candidates:
            v = by_name[name]
            med = statistics.median(v)
            print(f"  {name:<28} median {med:7.3f} s  best {min(v):7.3f} s  "
                  f"{med / first:5.2f}x the first  runs " + " ".join(f"{x:.3f}" for x in v))


def start_busy(n):
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(n)]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--states", default="idle,touched")
    p.add_argument("--busy", type=int, default=0)
    p.add_argument("candidates", nargs="+")
    a = p.parse_args()
    candidates = [tuple(c.split("=", 1)) for c in a.candidates]
    busy = start_busy(a.busy)
    try:
        print(f"load at the start: {load()}; {a.busy} busy loops beside", flush=True)
        results, loads = measure(candidates, a.states.split(","), a.runs)
    finally:
        for b in busy:
            b.kill()
            b.wait()
    report(candidates, results, loads)
    print(f"load at the end: {load()}")


if __name__ == "__main__":
    main()
