#!/usr/bin/env python3
"""Runs the random scenes' check (tests/playback/check_random.py) over a range of seeds on every core
and prints the seeds run, the frames checked, the failing seeds by class and the seeds per second.

usage: xqft-random-seeds.py BIN_DIR [--seeds A-B,C,...] [--frames N] [--weights W] [--jobs J] [--list]
                             [--reference] [--stop-after SECONDS]
--list prints each failing seed with its classes as it is found. A seed is checked the fast way
(check_random.py --fast: one xqft-dump process for its commands); --reference checks it the
reference way, one process a command. Shrink a failing seed with check_random.py --shrink.
--stop-after SECONDS stops taking seeds once that long has passed: the seeds checked by then are
reported.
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
    bin_dir, seed, frames, weights, fast = job
    notes = []
    with tempfile.TemporaryDirectory(prefix="xqft-seed-") as work:
        failures, _ = check_random.check_seed(bin_dir, SOURCE, work, seed, frames, weights, fast=fast, notes=notes)
    return seed, sorted({kind for kind, _ in failures}), failures[:3], notes


def main(argv):
    bin_dir = os.path.abspath(argv[1])

    def option(name, default=None):
        return argv[argv.index(name) + 1] if name in argv else default

    frames, weights = int(option("--frames", "8")), option("--weights")
    jobs = int(option("--jobs", str(os.cpu_count() or 1)))
    seeds = check_random.seed_list(option("--seeds", "1-100"))
    started = time.monotonic()
    stop_after = float(option("--stop-after", "inf"))
    classes, failing, by_class, checked = Counter(), [], {}, 0
    with multiprocessing.Pool(jobs) as pool:
        jobs_list = [(bin_dir, s, frames, weights, "--reference" not in argv) for s in seeds]
        for seed, kinds, sample, notes in pool.imap_unordered(one, jobs_list):
            checked += 1
            for note in notes:
                print("note seed %d: %s" % (seed, note), flush=True)
            for kind in kinds:
                classes[kind] += 1
                by_class.setdefault(kind, []).append(seed)
            if kinds:
                failing.append(seed)
                if "--list" in argv:
                    print("seed %d: %s: %s" % (seed, ",".join(kinds), sample[0][1]), flush=True)
            if time.monotonic() - started > stop_after:
                pool.terminate()  # the seeds under way are not counted
                break
    seconds = time.monotonic() - started
    print("seeds=%d frames=%d failing=%d seconds=%.0f seeds-per-second=%.2f" % (
        checked, checked * frames, len(failing), seconds, checked / seconds))
    for kind in check_random.CLASSES:
        print("class %s: %d seeds%s" % (kind, classes[kind],
                                        ": " + ",".join(map(str, sorted(by_class[kind]))) if kind in by_class else ""))
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
