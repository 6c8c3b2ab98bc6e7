#!/usr/bin/env python3
"""Runs the random scenes' check (tests/playback/check_random.py) over a range of seeds on every core
and prints the seeds run, the frames checked, the failing seeds by class and the seeds per second.

usage: xqft-random-seeds.py BIN_DIR [--seeds A-B,C,...] [--frames N] [--weights W] [--jobs J] [--list]
                             [--reference] [--stop-after SECONDS] [--save FILE]
                             [--compare-to FILE [--gained]] [--coverage [--no-check]] [--times]
--list prints each failing seed with its classes as it is found. A seed is checked the fast way
(check_random.py --fast: one xqft-dump process for its commands); --reference checks it the
reference way, one process a command. Shrink a failing seed with check_random.py --shrink.
--stop-after SECONDS stops taking seeds once that long has passed: the seeds checked by then are
reported.
--save FILE writes each seed's failures (class, text) to FILE as JSON. --compare-to FILE, of a run
saved so, checks the seeds in order and stops at the first whose failures differ from the saved ones
(another class, text or frame): it tells whether a change to the playback code (a fault made on
purpose, say) is caught, and by which seed, while other faults still fail some seeds. With --gained
only a seed that fails in a way the saved run did not counts (a change that takes a failure away,
by sending a frame another way past an open fault, is passed over).
--coverage prints, after the seeds, what they reached (random_coverage.py): every call row the
players play, every line the state probe reads, and every action of the scene, each with the number
of seeds that made it (a probed line: changed it from a fresh context's value), and for one not
reached the reason the host gives, where it gives one. --no-check records the seeds without checking
them (coverage alone, much faster).
--times prints where the seeds' time went: the seconds of each part of the check (the direct run
recorded, the trace written, the player's start, the commands of each check), summed over the jobs.
"""
import json
import multiprocessing
import os
import re
import sys
import tempfile
import time
from collections import Counter

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests", "playback"))
import check_random  # noqa: E402
import random_coverage  # noqa: E402


def one(job):
    bin_dir, seed, frames, weights, fast, baseline, check = job
    notes, reached, times = [], None, Counter()
    with tempfile.TemporaryDirectory(prefix="xqft-seed-") as work:
        if check:
            failures, folder = check_random.check_seed(bin_dir, SOURCE, work, seed, frames, weights, fast=fast,
                                                       notes=notes, times=times)
        else:
            folder = os.path.join(work, "seed-%d" % seed)
            recorded = check_random.record(bin_dir, folder, seed, frames, weights)
            failures = [] if recorded else [("scene", "xqft-record failed")]
        if baseline is not None and os.path.isdir(folder):
            reached = random_coverage.reached(folder, baseline)
    # The seed's folder is a temporary one: its path is no part of what failed.
    failures = [(kind, text.replace(work, "WORK")) for kind, text in failures]
    return seed, sorted({kind for kind, _ in failures}), failures, notes, reached, times


def differ(saved, failures):
    """What a seed's failures have that the saved ones lack, or the other way round. Numbers of seven
    digits or more are addresses of the recording process (a client array read as a buffer offset),
    which differ from run to run: they are no part of the comparison."""
    def plain(items):
        return {(kind, re.sub(r"\d{7,}", "N", text)) for kind, text in items}
    old, new = plain(saved), plain(failures)
    return sorted(new - old), sorted(old - new)


def main(argv):
    usage = __doc__.split("\n\n")[1].split("\n--list")[0]
    if len(argv) < 2 or argv[1].startswith("-") or not os.path.isfile(os.path.join(argv[1], "xqft-record")):
        print(usage if len(argv) < 2 or argv[1].startswith("-") else
              "%s holds no xqft-record: give the build's bin folder first" % argv[1], file=sys.stderr)
        return 2
    bin_dir = os.path.abspath(argv[1])

    def option(name, default=None):
        return argv[argv.index(name) + 1] if name in argv else default

    frames, weights = int(option("--frames", "8")), option("--weights")
    jobs = int(option("--jobs", str(os.cpu_count() or 1)))
    try:
        seeds = check_random.seed_list(option("--seeds", "1-100"))
    except ValueError:
        print("--seeds takes A-B,C,...: %s" % option("--seeds"), file=sys.stderr)
        return 2
    started = time.monotonic()
    stop_after = float(option("--stop-after", "inf"))
    classes, failing, by_class, checked = Counter(), [], {}, 0
    saved, caught, times = {}, None, Counter()
    if "--compare-to" in argv:
        with open(option("--compare-to")) as f:
            base = {int(k): v for k, v in json.load(f).items()}
        seeds = [s for s in seeds if s in base]
    baseline, tally = None, None
    if "--coverage" in argv:
        baseline = random_coverage.baseline(bin_dir)
        tally = random_coverage.Tally()
    with multiprocessing.Pool(jobs) as pool:
        jobs_list = [(bin_dir, s, frames, weights, "--reference" not in argv, baseline, "--no-check" not in argv)
                     for s in seeds]
        # In seed order when comparing, so that the first seed that differs is the first found.
        run = pool.imap if "--compare-to" in argv else pool.imap_unordered
        for seed, kinds, sample, notes, reached, spent in run(one, jobs_list):
            checked += 1
            times.update(spent)
            if tally is not None and reached is not None:
                tally.add(reached)
            saved[seed] = sample
            if "--compare-to" in argv:
                gained, lost = differ(base[seed], sample)
                if gained or (lost and "--gained" not in argv):
                    caught = seed
                    for kind, text in gained:
                        print("seed %d now: %s: %s" % (seed, kind, text), flush=True)
                    for kind, text in lost:
                        print("seed %d no longer: %s: %s" % (seed, kind, text), flush=True)
                    pool.terminate()
                    break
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
    if "--save" in argv:
        with open(option("--save"), "w") as f:
            json.dump({str(k): v for k, v in sorted(saved.items())}, f, indent=0)
    if "--compare-to" in argv:
        print("first seed that differs: %s" % (caught if caught is not None else "none"))
    print("seeds=%d frames=%d failing=%d seconds=%.0f seeds-per-second=%.2f" % (
        checked, checked * frames, len(failing), seconds, checked / seconds))
    for kind in check_random.CLASSES:
        print("class %s: %d seeds%s" % (kind, classes[kind],
                                        ": " + ",".join(map(str, sorted(by_class[kind]))) if kind in by_class else ""))
    if "--times" in argv:
        total = sum(times.values())
        print("seconds by part (over the jobs; %.1f a seed): %s" % (
            total / max(checked, 1), " ".join("%s=%.0f" % (part, times[part]) for part in check_random.PARTS
                                              if part in times)))
    if tally is not None:
        random_coverage.report(tally, SOURCE, bin_dir, sys.stdout, baseline)
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
