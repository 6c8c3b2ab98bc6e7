#!/usr/bin/env python3
"""Stepping back through every cut of a real application in ../shared/traces beside the source (or in
XQFT_SHARED_TRACES; skipped with a note when absent), as the image-analysis dock steps back: `analyse
--frames N,N-1,...,1` on one analysis. The first frame may be rebuilt from frame 1; no later step may
be ("rebuilt by replaying from frame 1": a kept frame, a near start or a host check serves), and the
frames' images must equal `replay --frame K --from-start` (every fifth frame from the last, and the
first three; every frame with --all).

usage: check_cut_steps.py BIN_DIR SOURCE_DIR [--list] [--all]
--list prints, for each cut, the steps rebuilt from frame 1 and the frames that differ, and fails
nothing. The exit status is the number of failures (at most 100).
"""
import glob
import os
import re
import sys
import tarfile
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_scenes import Runner, same_file  # noqa: E402

# Steps known to rebuild from frame 1, by cut: the mixer's steps from frame 30 down each replay from a
# near start that keeps nothing, and frame 7 has none (the frames before it read what frames 1 and 2
# drew), so the step to it is the first replay that passes frames 1 to 6; the steps below it start
# from what that replay kept. The GL area's frame 1 makes its three contexts and draws the framebuffer
# texture that a second context of the group then draws: the walk of a frame that starts with no
# context current takes what the second context sees as the frame's start, so frame 1 is "rebuilt by
# replaying from frame 1", a restore on new contexts that replays nothing. A change either way shows.
KNOWN = {"gst-mixer-30.xqft": [7], "gtk-gl-area-30.xqft": [1]}
FROM_FIRST = re.compile(r"^Frame (\d+) rebuilt by replaying from frame 1$", re.M)
FRAMES = re.compile(r"\bframes=(\d+)")


def traces(runner):
    folder = os.environ.get("XQFT_SHARED_TRACES") or os.path.join(
        os.path.dirname(os.path.abspath(runner.source)), "shared", "traces")
    tarballs = sorted(glob.glob(os.path.join(folder, "real-app-cuts*.tar.xz")))
    if not tarballs:
        print("NOTE no real-application cuts in %s: nothing checked" % folder, flush=True)
    found = []
    for tarball in tarballs:
        out = os.path.join(runner.work, "cuts", os.path.basename(tarball))
        with tarfile.open(tarball) as archive:
            archive.extractall(out, filter="data")
        found += sorted(glob.glob(os.path.join(out, "*.xqft")))
    return found


def frame_count(runner, trace):
    m = FRAMES.search(runner.dump("load", trace).stdout)
    return int(m.group(1)) if m else 0


def main(argv):
    listing = "--list" in argv
    every = "--all" in argv
    with tempfile.TemporaryDirectory(prefix="xqft-cut-steps-") as work:
        runner = Runner(argv[1], argv[2], "headless", work)
        for trace in traces(runner):
            name = os.path.basename(trace)
            count = frame_count(runner, trace)
            if count == 0:
                runner.fail("%s: no frames" % name)
                continue
            order = list(range(count, 0, -1))
            out = os.path.join(work, name + ".steps")
            r = runner.dump("analyse", trace, "--frames", ",".join(map(str, order)), out, check=False)
            rebuilt = [int(f) for f in FROM_FIRST.findall(r.stdout + r.stderr) if int(f) != count]
            differ = []
            for f in order:
                if not every and (count - f) % 5 != 0 and f > 3:
                    continue
                truth = os.path.join(work, "truth.ppm")
                runner.dump("replay", trace, "--frame", str(f), "--from-start", truth)
                if not same_file(os.path.join(out, "frame-%d.ppm" % f), truth):
                    differ.append(f)
            kept = re.search(r"kept-frames=(\d+)", r.stdout)
            print("%s: %d frames, exit %d, %s kept; steps rebuilt from frame 1: %s; differing: %s" % (
                name, count, r.returncode, kept.group(1) if kept else "?", rebuilt or "none", differ or "none"),
                flush=True)
            if listing:
                continue
            if r.returncode != 0:
                runner.fail("%s: analyse exited with %d" % (name, r.returncode))
            if rebuilt != KNOWN.get(name, []):
                runner.fail("%s: steps back rebuilt from frame 1: %s, expected %s" % (
                    name, rebuilt or "none", KNOWN.get(name) or "none"))
            if differ:
                runner.fail("%s: frames differing from the replay from the start: %s" % (name, differ))
        print("%d failures" % len(runner.failures))
        return min(len(runner.failures), 100)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
