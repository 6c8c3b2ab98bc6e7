#!/usr/bin/env python3
"""Frames whose start holds images besides texture colours, analysed alone and after other frames:
each frame's image must equal `replay --frame N --from-start`, in every order below, and `replay
--frame N` of each must too.

  - window-kept: the window drawn over without a clear from frame to frame (each frame shows what
    the frames before it left);
  - renderbuffer-copied: a colour renderbuffer cleared in frame 1, copied from in frames 2 and 3;
  - es1-later-attachment: ES 1.1, a depth renderbuffer attached in frame 3 to the framebuffer frame 2
    draws into with the depth test on;
  - random seed 60008 of 30 frames: three contexts, a texture name deleted in one and made a cube map
    in another; frames 8, 15, 16 in a row once crashed the host library (with --valgrind, that run
    is checked under valgrind too).

usage: check_start_images.py BIN_DIR SOURCE_DIR [--valgrind]
The exit status is the number of failures (at most 100).
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_scenes import Runner, same_file  # noqa: E402

ORDERS = {
    "window-kept": ("2", "3", "3,2", "2,3,1,2", "1,3,2,3"),
    "renderbuffer-copied": ("2", "3", "3,2", "1,3,2", "2,1,3"),
    "es1-later-attachment": ("2", "3,2", "3,1,2"),
}
RANDOM = (60008, 30, ("8,15,16", "16", "15,16"))


def check_orders(runner, name, trace, orders, truth):
    for order in orders:
        frames = [int(f) for f in order.split(",")]
        out = os.path.join(runner.work, "%s-%s" % (name, order.replace(",", "-")))
        os.makedirs(out, exist_ok=True)
        r = runner.dump("analyse", trace, "--frames", order, out, check=False)
        if r.returncode != 0:
            runner.fail("%s: analyse --frames %s exited with %d: %s" % (name, order, r.returncode,
                                                                      r.stderr.strip()[-300:]))
            continue
        for frame in sorted(set(frames)):  # each frame's last pass
            if not same_file(os.path.join(out, "frame-%d.ppm" % frame), truth(frame)):
                runner.fail("%s: frame %d of analyse --frames %s differs from the replay from the start"
                            % (name, frame, order))


def from_start(runner, trace, name):
    cache = {}

    def truth(frame):
        if frame not in cache:
            path = os.path.join(runner.work, "%s.start.%d.ppm" % (name, frame))
            runner.dump("replay", trace, "--frame", str(frame), "--from-start", path)
            cache[frame] = path
        return cache[frame]
    return truth


def main(argv):
    valgrind = "--valgrind" in argv
    with tempfile.TemporaryDirectory(prefix="xqft-start-") as work:
        runner = Runner(argv[1], argv[2], "headless", work)
        for scene, orders in ORDERS.items():
            trace, frames, result = runner.record(scene)
            if result != 0 or frames != 3:
                runner.fail("%s: load result %d, %d frames" % (scene, result, frames))
                continue
            truth = from_start(runner, trace, scene)
            for frame in range(1, frames + 1):
                alone = os.path.join(work, "%s.alone.%d.ppm" % (scene, frame))
                runner.dump("replay", trace, "--frame", str(frame), alone)
                if not same_file(alone, truth(frame)):
                    runner.fail("%s: replay --frame %d differs from the replay from the start" % (scene, frame))
            check_orders(runner, scene, trace, orders, truth)
        seed, count, orders = RANDOM
        # The seed's scene as the generator made it then (logs/random-seed-60008): the scenes a
        # seed makes change as actions are added.
        trace = os.path.join(work, "seed.xqft")
        log = os.path.join(os.path.dirname(os.path.abspath(__file__)), "logs", "random-seed-%d" % seed, "random.log")
        runner.run(sys.executable, os.path.join(runner.source, "tools", "xqftgen.py"), "from-log", log, trace)
        check_orders(runner, "seed %d" % seed, trace, orders, from_start(runner, trace, "seed"))
        if valgrind:
            out = os.path.join(work, "valgrind")
            os.makedirs(out, exist_ok=True)
            supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "valgrind.supp")
            r = subprocess.run(["valgrind", "--error-exitcode=99", "--quiet", "--suppressions=" + supp,
                                os.path.join(runner.bin, "xqft-dump"), "analyse", trace, "--frames", orders[0], out],
                               capture_output=True, text=True, timeout=3000)
            if r.returncode != 0:
                errors = [line for line in r.stderr.splitlines() if line.startswith("==")]
                runner.fail("seed %d under valgrind: exit %d:\n%s" % (seed, r.returncode, "\n".join(errors[:60])))
        print("%d failures" % len(runner.failures))
        return min(len(runner.failures), 100)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
