#!/usr/bin/env python3
"""The program's first scan against a peer: a plain Python 3 reader of the same records
(bench/peer_reader.py, standard library only) that runs the library's own SQL texts. The peer is
neither a floor nor the code under test: it shows what an ordinary script takes for the same
work.

First the peer is checked equal to `ibdump`'s output, field by field and in key order, on the
generator's default sample, its iOS 5 sample and the ten-times backup. Then the program's first
scan (domain_scan_bench's fresh process: the backups listed, then DomainIB::ScanTask timed into
records) and the peer (its listing left out the same way) run in turns, each a fresh process, at
ten and at fifty times a heavy phone, after 10 s idle and right after 2 GB touched and freed.

Target: the program's first scan after 10 s idle at most 0.6 times the peer's time, at ten and
at fifty times (medians).

Usage: peer_bench.py [--build DIR] [--runs N] [--busy N] [APPDATA10 [APPDATA50]]
       (folders holding "Apple Computer/MobileSync/Backup/<id>"; missing ones are written to a
       temporary folder with mkbackup)
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import alternate  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PEER = os.path.join(HERE, "peer_reader.py")
BACKUP = "Apple Computer/MobileSync/Backup/"
LARGE = ("--filler 200000 --calls 20000 --contacts 5000 --chats 1000 --messages 100000 "
         "--attachments 1000 --notes 1000 --history 10000 --bookmarks 1000 --calendar 5000 "
         "--photos 10000 --memos 500 --small-media 1").split()
TARGET = 0.6


def write(bin_dir, app_data, args):
    subprocess.run([os.path.join(bin_dir, "mkbackup"), "--out",
                    app_data + "/" + BACKUP + "0123456789abcdef0123456789abcdef01234567"] + args,
                   check=True, stdout=subprocess.DEVNULL)


def queries(bin_dir, app_data, out):
    with open(out, "w") as f:
        subprocess.run([os.path.join(bin_dir, "ibdump"), "--root", app_data + "/" + BACKUP,
                        "queries", "0"], check=True, stdout=f)


def check(bin_dir, app_data, query_file, dump_file):
    """The peer against ibdump's output in two time zones; False on any difference."""
    for zone in ("UTC", "America/New_York"):
        env = dict(os.environ, TZ=zone)
        with open(dump_file, "w") as f:
            subprocess.run([os.path.join(bin_dir, "ibdump"), "--root", app_data + "/" + BACKUP,
                            "kind", "0", "all"], check=True, stdout=f, env=env)
        r = subprocess.run([sys.executable, PEER, "--queries", query_file, "--root",
                            app_data + "/" + BACKUP, "--check", dump_file], env=env,
                           stdout=subprocess.PIPE, text=True)
        print(f"  {os.path.basename(app_data)} in {zone}: {r.stdout.strip()}", flush=True)
        if r.returncode != 0:
            return False
    return True


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build"))
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--busy", type=int, default=0)
    p.add_argument("folders", nargs="*")
    a = p.parse_args()
    bin_dir = os.path.join(a.build, "root", "bin")
    scan = os.path.join(a.build, "bench", "domain_scan_bench")
    temp = tempfile.mkdtemp(prefix="peer-bench-")
    try:
        folders = {}
        for name, args in (("default", []), ("ios5", ["--ios5-messages", "1"])):
            folders[name] = os.path.join(temp, name)
            write(bin_dir, folders[name], args)
        for i, (name, scale) in enumerate((("10x", "1"), ("50x", "5"))):
            if i < len(a.folders):
                folders[name] = a.folders[i]
            else:
                folders[name] = os.path.join(temp, name)
                print(f"writing the backup at {name} a heavy phone...", flush=True)
                write(bin_dir, folders[name], LARGE + ["--scale", scale])
        print("the peer against ibdump's output:", flush=True)
        ok = True
        for name in ("default", "ios5", "10x"):
            q = os.path.join(temp, name + ".json")
            queries(bin_dir, folders[name], q)
            ok = check(bin_dir, folders[name], q, os.path.join(temp, "dump.txt")) and ok
        if not ok:
            print("the peer differs from ibdump: nothing timed")
            return 1
        busy = alternate.start_busy(a.busy)
        met = True
        try:
            print(f"load at the start: {alternate.load()}; {a.busy} busy loops beside")
            for name in ("10x", "50x"):
                q = os.path.join(temp, name + ".json")
                queries(bin_dir, folders[name], q)
                candidates = [
                    ("program's first scan", f"{scan} --child scan '{folders[name]}'"),
                    ("peer script", f"{sys.executable} {PEER} --queries {q} --root "
                                    f"'{folders[name]}/{BACKUP}' --time")]
                print(f"\n{name} a heavy phone, {a.runs} runs each in turns:", flush=True)
                results, loads = alternate.measure(candidates, ["idle", "touched"], a.runs)
                alternate.report(candidates, results, loads)
                for state in ("idle", "touched"):
                    program = statistics.median(results[state][candidates[0][0]])
                    peer = statistics.median(results[state][candidates[1][0]])
                    ratio = program / peer
                    line = f"  {state}: the scan takes {ratio:.2f}x the peer's time (medians)"
                    if state == "idle":
                        hit = ratio <= TARGET
                        met = met and hit
                        line += (f", target at most {TARGET}: " +
                                 ("met" if hit else f"MISSED by {ratio / TARGET - 1:.0%}"))
                    print(line, flush=True)
        finally:
            for b in busy:
                b.kill()
                b.wait()
        print(f"load at the end: {alternate.load()}")
        return 0 if met else 1
    finally:
        shutil.rmtree(temp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
