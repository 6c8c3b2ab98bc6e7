#!/usr/bin/env python3
"""Runs the random scenes' check (tests/playback/check_random.py) over a range of seeds on every core
and prints the seeds run, the frames checked, the failing seeds by class and the seeds per second.

usage: xqft-random-seeds.py BIN_DIR [--seeds A-B,C,...] [--frames N] [--weights W] [--jobs J] [--list]
--list prints each failing seed with its classes as it is found.
"""
import multiprocessing
import os
import sys
import tempfile
import time
from collections import Counter

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests", "playback"))
import check_random  # noqa: E402


def one(job):
    bin_dir, seed, frames, weights = job
    with tempfile.TemporaryDirectory(prefix="xqft-seed-") as work:
        failures, _ = check_random.check_seed(bin_dir, SOURCE, work, seed, frames, weights)
    return seed, sorted({kind for kind, _ in failures}), failures[:3]


def main(argv):
    bin_dir = os.path.abspath(argv[1])

    def option(name, default=None):
        return argv[argv.index(name) + 1] if name in argv else default

    frames, weights = int(option("--frames", "8")), option("--weights")
    jobs = int(option("--jobs", str(os.cpu_count() or 1)))
    seeds = check_random.seed_list(option("--seeds", "1-100"))
    started = time.monotonic()
    classes, failing, firsts = Counter(), [], {}
    with multiprocessing.Pool(jobs) as pool:
        for seed, kinds, sample in pool.imap_unordered(one, [(bin_dir, s, frames, weights) for s in seeds]):
            for kind in kinds:
                classes[kind] += 1
                firsts[kind] = min(firsts.get(kind, seed), seed)
            if kinds:
                failing.append(seed)
                if "--list" in argv:
                    print("seed %d: %s: %s" % (seed, ",".join(kinds), sample[0][1]), flush=True)
    seconds = time.monotonic() - started
    print("seeds=%d frames=%d failing=%d seconds=%.0f seeds-per-second=%.2f" % (
        len(seeds), len(seeds) * frames, len(failing), seconds, len(seeds) / seconds))
    for kind in check_random.CLASSES:
        print("class %s: %d seeds%s" % (kind, classes[kind], " (first %d)" % firsts[kind] if kind in firsts else ""))
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
