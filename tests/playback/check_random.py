#!/usr/bin/env python3
"""The random scenes' check: xqft-record --scene random plays a program made from a seed straight on
Mesa; its trace must give every frame as the direct run drew it, whichever way the frame is reached:

  from-start  replay --frame N --from-start equals the direct run's image
  alone       replay --frame N (restored alone) equals it, and its restore warns of no GL error
  state       host-state --frame N equals the state the direct run probed at frame N's start
  sequence    analyse --frames over the frames in a random order with repeats and jumps gives each
              frame the direct run's image (a frame whose last draw is not what its surface shows
              at the swap, drawn into a framebuffer object or cleared after, is visited uncompared)
  modes       a frame analysed with an analysis mode (wireframe, overdraw, a highlighted draw range, a
              draw budget, a skipped call, a skipped function) after other frames in a random order
              equals the same frame with the same options analysed after every frame from the first
              in order, nothing kept (--option 102=0); the modes come in a random order; frame 1
              highlighted with its draws skipped (after other frames at times) equals it analysed
              with the same skips, without highlight
  exit        a command that should succeed failed, or printed an ERROR line or an EGL error the host
              answered with (a call the direct run made without one)
  scene       the direct run recorded a GL error (the generator made an invalid call)

usage: check_random.py BIN_DIR SOURCE_DIR [--seeds A-B,C,...] [--frames N] [--weights W] [--fast]
                       [--shrink [--class C] [--keep DIR]] [--cases DIR [--shard K/N]]
--fast runs a seed's commands in one xqft-dump process (xqft-dump batch) rather than one process each,
and writes its trace in this process: the same checks, judged the same way, in a fraction of the time.
What one process keeps from one command to the next (the host libraries, their initialised displays,
the playback windows) is the difference; the checks without --fast, one fresh process a command, are
the reference, and --shrink always uses them.
--cases DIR checks the kept cases in DIR (each a folder holding a recorder log, its frame images and
states) rather than seeds. A case whose fault is not mended yet holds a file "open": its first line
lists the classes it fails with (those failures are shown, not counted), the rest says why; such a
case that fails otherwise, or passes, counts as failing (a mended case loses its "open" file). A case
runs the modes check only when it was kept for it (a file "random.modes"). --shard K/N checks every
N-th case from the K-th (0-based) in name order: N runs side by side check them all.
--shrink makes a failing seed smaller (keeping a failure of its first class, or of class C) and
prints the smallest log found; --keep DIR copies it into DIR as a case, with the seed its analyse
orders were drawn from (random.order), so that the case visits the frames in the orders that failed.
A seed whose run died by a signal shrinks on that alone (without --class): each smaller scene runs
only the command that died, its frames numbered anew past the frames left out, and must die by the
same signal; the case keeps that command (random.command), which a case check runs besides its own.
The exit status is the number of failing seeds and cases (at most 100).
"""
import contextlib
import io
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_scenes import comparable, differing_lines, es1_comparable, log_frames, same_es1_state, same_file  # noqa: E402

SCENE = "random"
CLASSES = ("scene", "exit", "from-start", "alone", "state", "sequence", "modes")
GL_ERROR_WARNING = re.compile(r"^(?:WARNING|ERROR): (?:call \d+ )?Restore of frame \d+: GL error .*$", re.M)
ERROR_LINE = re.compile(r"^ERROR: .*$", re.M)
# What the player prints of an EGL error it read and went on past.
EGL_ERROR_LINE = re.compile(r"^EGL Error Code: 0x[0-9a-fA-F]+.*$", re.M)
ENV = dict(os.environ, XQFT_PLAYBACK_WINDOWS="headless", LIBGL_ALWAYS_SOFTWARE="1", GALLIUM_DRIVER="llvmpipe")


class Stopped(Exception):
    """The first failure of the kind looked for was found."""


class Case:
    """A recorded random scene in a folder: its log, images and states."""

    def __init__(self, bin_dir, source_dir, folder):
        self.bin, self.source, self.folder = bin_dir, source_dir, folder
        self.failures = []  # (class, text)
        self.mode_ok = self.first_ok = True
        self.crashes = []  # (arguments, signal) of the commands that died by a signal
        self.kinds, self.stop_on = CLASSES, None
        self.times = Counter()  # seconds spent, by part of the check (PARTS)

    def run(self, *args):
        try:
            return subprocess.run(list(args), capture_output=True, text=True, timeout=600, env=ENV)
        except subprocess.TimeoutExpired:
            # A command that hangs fails as one that exits badly, and the seeds after it still run.
            return Result(124, "", "timed out after 600 s\n")

    def dump(self, *args):
        return self.run(os.path.join(self.bin, "xqft-dump"), *args)

    def path(self, frame, ext):
        return os.path.join(self.folder, "%s.f%d.%s" % (SCENE, frame, ext))

    def frames(self):
        return len([f for f in os.listdir(self.folder) if re.fullmatch(r"%s\.f\d+\.ppm" % SCENE, f)])

    def expect_ok(self, r, what):
        errors = ERROR_LINE.findall(r.stderr) + EGL_ERROR_LINE.findall(r.stdout + r.stderr)
        if r.returncode != 0 or errors:
            # Without an ERROR line, the last line the command printed says what went wrong.
            last = [line for line in r.stderr.splitlines() if line.strip()][-1:] if r.returncode != 0 else []
            self.fail("exit", "%s: exit %d %s" % (what, r.returncode, "; ".join(errors[:2] or last)))
            return False
        return True

    def check(self, order_seed=0, kinds=CLASSES, stop_on=None):
        """The failures of the checks of `kinds`; with stop_on, up to the first of that class."""
        self.kinds, self.stop_on = kinds, stop_on
        try:
            self.run_checks(order_seed)
        except Stopped:
            pass
        return self.failures

    def fail(self, kind, text):
        self.failures.append((kind, text))
        if kind == self.stop_on:
            raise Stopped()

    def run_checks(self, order_seed):
        log = os.path.join(self.folder, SCENE + ".log")
        trace = os.path.join(self.folder, SCENE + ".xqft")
        with open(log) as f:
            for number, line in enumerate(f, 1):
                call = json.loads(line)
                if call["id"] >= 2000 and call["err"] != 0:
                    self.fail("scene", "call %d %s recorded with error 0x%x" % (number, call["f"], call["err"]))
        started = time.monotonic()
        made = self.from_log(log, trace)
        self.times["from-log"] += time.monotonic() - started
        if not self.expect_ok(made, "from-log"):
            return
        # The commands first, each with what judges its result; they are judged in this order.
        checks = []
        for frame in range(1, self.frames() + 1):
            for kind, how in (("from-start", ["--from-start"]), ("alone", [])):
                if kind in self.kinds:
                    out = os.path.join(self.folder, "out-%d-%s.ppm" % (frame, kind))
                    checks.append((["replay", trace, "--frame", str(frame), *how, out],
                                   lambda r, frame=frame, kind=kind, how=how, out=out:
                                   self.judge_replay(r, frame, kind, how, out)))
            if frame >= 2 and "state" in self.kinds:
                checks.append((["host-state", trace, "--frame", str(frame)],
                               lambda r, frame=frame: self.judge_state(r, frame)))
        if "sequence" in self.kinds:
            # The analysis shows what a frame's draws drew: a frame without one is left out. The
            # frames visited are all those drawn; the images compared, those the analysis shows.
            drawn = [f for f, calls in enumerate(log_frames(log), 1) if any(n.startswith("glDraw") for _, n in calls)]
            shown = surface_frames(log)
            for k, order in enumerate(orders(drawn, order_seed)):
                out = os.path.join(self.folder, "sequence-%d" % k)
                listed = ",".join(map(str, order))
                checks.append((["analyse", trace, "--frames", listed, out],
                               lambda r, order=order, out=out, listed=listed:
                               self.judge_sequence(r, [f for f in order if f in shown], out, listed)))
        if "modes" in self.kinds:
            for k, (name, options, frame, order) in enumerate(mode_runs(log, order_seed)):
                outs = [os.path.join(self.folder, "mode-%d-%s" % (k, side)) for side in ("order", "first")]
                listed = [",".join(map(str, order)), ",".join(map(str, range(1, frame + 1)))]
                extra = [[], ["--option", "102=0"]]
                for side in (0, 1):
                    checks.append((["analyse", trace, "--frames", listed[side], outs[side], *options, *extra[side]],
                                   lambda r, side=side, name=name, options=options, frame=frame, outs=outs,
                                   listed=listed: self.judge_mode(r, side, name, options, frame, outs, listed)))
            first = first_frame_highlight(log, order_seed)
            if first:
                skips, order = first
                outs = [os.path.join(self.folder, "mode-frame1-" + side) for side in ("highlight", "plain")]
                listed = ",".join(map(str, order))
                checks.append((["analyse", trace, "--frames", listed, outs[0], "--option", "32=1", "--range", "1", "1",
                                *skips], lambda r: self.judge_first_highlight(r, 0, outs, listed)))
                checks.append((["analyse", trace, "--frames", "1", outs[1], *skips],
                               lambda r: self.judge_first_highlight(r, 1, outs, listed)))
        kept = os.path.join(self.folder, SCENE + ".command")
        if os.path.exists(kept):
            with open(kept) as f:
                # Its outputs go beside the checks' own: a batch runs every command before judging
                # any, and the kept command may name a file a check reads (out-2-from-start.ppm).
                words = [w.replace("{folder}/", "{folder}/kept-command-") for w in f.read().split("\t")]
                args = fill_command(words, trace, self.folder)
            checks.append((args, lambda r, args=args: self.expect_ok(r, " ".join(args))))
        for (args, judge), result in zip(checks, self.dump_all([args for args, _ in checks])):
            if isinstance(result.returncode, int) and result.returncode < 0:
                self.crashes.append((args, -result.returncode))
            judge(result)

    def from_log(self, log, trace):
        return self.run(sys.executable, os.path.join(self.source, "tools", "xqftgen.py"), "from-log", log, trace)

    def dump_all(self, commands):
        """The results of the commands, each as it is run: one process each."""
        for args in commands:
            started = time.monotonic()
            result = self.dump(*args)
            self.times[part_of(args)] += time.monotonic() - started
            yield result

    def judge_replay(self, r, frame, kind, how, out):
        if self.expect_ok(r, "replay --frame %d %s" % (frame, " ".join(how))) and not same_file(out, self.path(frame, "ppm")):
            self.fail(kind, "frame %d differs from the direct run" % frame)
        for line in GL_ERROR_WARNING.findall(r.stderr):
            self.fail(kind, "frame %d: %s" % (frame, line))

    def judge_state(self, r, frame):
        if self.expect_ok(r, "host-state --frame %d" % frame):
            with open(self.path(frame, "state")) as f:
                direct_state = f.read()
            if "state client_active_texture" in direct_state:  # the frame starts on the ES 1.1 context
                host, want = es1_comparable(r.stdout, SCENE), es1_comparable(direct_state, SCENE)
                same = same_es1_state(host, want)
            else:
                host, want = comparable(r.stdout), comparable(direct_state)
                same = host == want
            if not same:
                self.fail("state", "frame %d: %s" % (frame, state_difference(host, want)))

    def judge_sequence(self, r, order, out, listed):
        self.expect_ok(r, "analyse --frames %s" % listed)
        for frame in sorted(set(order)):
            image = os.path.join(out, "frame-%d.ppm" % frame)
            if not same_file(image, self.path(frame, "ppm")):
                self.fail("sequence", "analyse --frames %s: frame %d differs from the direct run" % (listed, frame))


    def judge_mode(self, r, side, name, options, frame, outs, listed):
        what = "analyse --frames %s %s%s" % (listed[side], " ".join(options), " --option 102=0" if side else "")
        self.mode_ok = self.expect_ok(r, what) and (side == 0 or self.mode_ok)
        if side == 1 and self.mode_ok:
            images = [os.path.join(out, "frame-%d.ppm" % frame) for out in outs]
            if not os.path.exists(images[0]) or not same_file(images[0], images[1]):
                self.fail("modes", "%s (%s): frame %d after --frames %s differs from it after --frames %s" % (
                    name, " ".join(options), frame, listed[0], listed[1]))

    def judge_first_highlight(self, r, side, outs, listed):
        ok = self.expect_ok(r, "analyse --frames %s" % (listed + " --option 32=1" if side == 0 else "1"))
        self.first_ok = ok and (side == 0 or self.first_ok)
        images = [os.path.join(out, "frame-1.ppm") for out in outs]
        if side == 1 and self.first_ok and not same_file(images[0], images[1]):
            self.fail("modes", "analyse --frames %s --option 32=1, its draws skipped: frame 1 differs from it "
                      "analysed without highlight" % listed)


SKIPPABLE = ("glDraw", "glClear", "glUniform", "glBlend", "glColorMask", "glDepth", "glStencil", "glScissor",
             "glViewport", "glPolygonOffset", "glLineWidth", "glCullFace", "glFrontFace", "glColor4", "glTexEnv",
             "glMatrixMode", "glLoadIdentity", "glRotate", "glTranslate", "glScale")
SKIPPABLE_NAMES = ("glEnable", "glDisable")  # not the client-state and attribute-array ones


def mode_runs(log, seed):
    """The analysis modes, each on a frame with draws (ES 2.0 draws for wireframe's peers overdraw
    and highlight, which ES 1.1 frames do not run), in a random order: (name, options, frame, the
    frames visited, the frame last)."""
    rng = random.Random(seed * 7919 + 1)
    frames = log_frames(log)
    draws = {f: [n for n, name in calls if name.startswith("glDraw")] for f, calls in enumerate(frames, 1)}
    es1 = set()
    with open(log) as f:
        ids = [json.loads(line)["id"] for line in f]
    for f, calls in enumerate(frames, 1):
        if any(3000 <= ids[n - 1] < 4000 for n, _ in calls):
            es1.add(f)
    drawn = [f for f in draws if draws[f]]
    if not drawn:
        return []
    runs = []
    for name in ("wireframe", "overdraw", "highlight", "budget", "skip-call", "skip-id"):
        pool = [f for f in drawn if f not in es1] if name in ("overdraw", "highlight") else drawn
        if not pool:
            continue
        frame = rng.choice(pool)
        count = len(draws[frame])
        # Calls whose absence leaves every later call valid: draws, clears and the state they read.
        calls = [(n, fn) for n, fn in frames[frame - 1] if fn.startswith(SKIPPABLE) or fn in SKIPPABLE_NAMES]
        if name == "wireframe":
            options = ["--option", "2=1"]
        elif name == "overdraw":
            options = ["--option", "4=1", "--increment", str(rng.choice((16, 64, 128)))]
        elif name == "highlight":
            low = rng.randint(1, count)
            options = ["--option", "32=1", "--range", str(low), str(rng.randint(low, count))]
        elif name == "budget":
            options = ["--budget", str(rng.randint(1, count))]
        elif name == "skip-call":
            options = ["--skip-call", str(rng.choice(calls)[0])]
        else:
            options = ["--skip-id", rng.choice(sorted({fn for _, fn in calls}))]
        others = [f for f in drawn if f != frame]
        order = rng.sample(others, min(len(others), rng.randint(0, 3))) + [frame]
        runs.append((name, options, frame, order))
    rng.shuffle(runs)
    return runs


def first_frame_highlight(log, seed):
    """Frame 1 highlighted with its draws skipped, after other frames at times: (the skips, the
    frames visited), or None. Frame 1 makes its surface and context as it plays. The highlight pass
    leaves out the frame's clears and draws over the image of its first pass; with every draw
    skipped it draws nothing, so its image is the first pass's, which is the frame analysed with the
    same skips and no highlight (its clears). An ES 2.0 frame with a draw, made current once (the
    first pass's image goes on the surface the frame makes current)."""
    frames = log_frames(log)
    if not frames:
        return None
    calls = []
    with open(log) as f:
        for line, _ in zip(f, frames[0]):
            calls.append(json.loads(line))
    names = [call["f"] for call in calls]
    draws = sorted({name for name in names if name.startswith(("glDraw", "glMultiDraw"))})
    if any(3000 <= call["id"] < 4000 for call in calls) or not draws or names.count("eglMakeCurrent") != 1:
        return None
    rng = random.Random(seed * 7919 + 2)
    others = [f for f, calls in enumerate(frames, 1) if f > 1 and any(name.startswith("glDraw") for _, name in calls)]
    order = rng.sample(others, min(len(others), rng.randint(0, 2))) + [1]
    return [word for name in draws for word in ("--skip-id", name)], order


def state_difference(host, want):
    """What tells two probed states apart, a few lines of either side."""
    extra, missing = differing_lines(host, want)

    def shown(lines):
        return lines[:3] + (["... %d more" % (len(lines) - 3)] if len(lines) > 3 else [])
    return "host has %s; direct has %s" % (shown(extra), shown(missing))


class Result:
    """What a command gave: its exit status and its output."""

    def __init__(self, returncode, stdout, stderr):
        self.returncode, self.stdout, self.stderr = returncode, stdout, stderr


class FastCase(Case):
    """The same checks, run faster: the trace is written in this process and the xqft-dump commands
    run in one process (xqft-dump batch), which takes the playback apart between them. A batch that
    stops short (a crash) leaves its remaining commands to a process each, and says so in `notes`."""

    def __init__(self, bin_dir, source_dir, folder):
        super().__init__(bin_dir, source_dir, folder)
        self.notes = []

    def from_log(self, log, trace):
        out, err = io.StringIO(), io.StringIO()
        try:
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
                code = xqftgen(self.source).main(["from-log", log, trace]) or 0
        except SystemExit as e:
            code = e.code if isinstance(e.code, int) else 1
        except Exception as e:  # what an uncaught exception would have ended the process with
            code = 1
            err.write("%s: %s\n" % (type(e).__name__, e))
        return Result(code, out.getvalue(), err.getvalue())

    def dump_all(self, commands):
        if not commands:
            return []
        listing = os.path.join(self.folder, "batch.list")
        with open(listing, "w") as f:
            for args in commands:
                f.write("\t".join(args) + "\n")
        output, status = self.timed_batch(listing, commands)
        results = batch_results(output)
        if len(results) < len(commands):
            self.notes.append("xqft-dump batch stopped (%s) after %d of %d commands; the rest ran one process each"
                              % (status, len(results), len(commands)))
            results += [self.dump(*args) for args in commands[len(results):]]
        return results

    def timed_batch(self, listing, commands):
        """The batch's output and exit status (or "timeout"), each command's time added to its part
        as its result comes (the process's start to the first one)."""
        process = subprocess.Popen([os.path.join(self.bin, "xqft-dump"), "batch", listing], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, env=ENV)
        timer = threading.Timer(600 + 60 * len(commands), process.kill)
        timer.start()
        chunks, last, first = [], time.monotonic(), True
        try:
            while True:
                line = process.stdout.readline()
                if not line:
                    break
                chunks.append(line)
                fields = dict(w.split(b"=", 1) for w in line.split() if b"=" in w)
                if b"batch-command" not in fields:
                    continue
                now = time.monotonic()
                k = int(fields[b"batch-command"]) - 1
                if 0 <= k < len(commands):
                    self.times["start-up" if first else part_of(commands[k])] += now - last
                    first = False
                last = now
                sizes = int(fields.get(b"stdout", 0)) + int(fields.get(b"stderr", 0))
                chunks.append(process.stdout.read(sizes))
            status = process.wait()
        finally:
            timed_out = not timer.is_alive()
            timer.cancel()
            process.stdout.close()
        return b"".join(chunks), "timeout" if timed_out and status != 0 else status


# The parts of a seed's check whose time is told apart, in the order printed.
PARTS = ("record", "from-log", "start-up", "from-start", "alone", "state", "sequence", "modes-order", "modes-first",
         "command")


def part_of(args):
    """The part of the check a command belongs to, from its words."""
    if args[0] == "replay":
        return "from-start" if "--from-start" in args else "alone"
    if args[0] == "host-state":
        return "state"
    if args[0] == "analyse" and len(args) > 4:
        name = os.path.basename(args[4])
        if name.startswith("sequence-"):
            return "sequence"
        if name.startswith("mode-"):
            return "modes-" + name.rsplit("-", 1)[1]
    return "command"


def batch_results(output):
    """The results xqft-dump batch printed, up to the last it printed whole."""
    results, at = [], 0
    while at < len(output):
        end = output.find(b"\n", at)
        if end < 0:
            break
        fields = dict(w.split(b"=", 1) for w in output[at:end].split() if b"=" in w)
        sizes = int(fields.get(b"stdout", -1)), int(fields.get(b"stderr", -1))
        if b"batch-command" not in fields or min(sizes) < 0 or end + 1 + sum(sizes) > len(output):
            break
        at = end + 1
        out, err = output[at:at + sizes[0]], output[at + sizes[0]:at + sum(sizes)]
        at += sum(sizes)
        results.append(Result(int(fields[b"status"]), out.decode(errors="replace"), err.decode(errors="replace")))
    return results


GL_FRAMEBUFFER = 0x8D40


def surface_frames(log):
    """The frames whose analysed image can be the direct run's. An analysis pass ends at the frame's
    last draw and reads back the framebuffer bound then; the direct image is the surface at the swap.
    They agree when the last draw went into the surface (the default framebuffer) and neither a clear
    of it nor a change of surface came after; the scene's one context holds the binding throughout."""
    shown, bound, shows, frame = set(), 0, False, 1
    with open(log) as f:
        for line in f:
            call = json.loads(line)
            name, args = call["f"], call.get("v")
            if name.startswith("glBindFramebuffer") and args[0] == GL_FRAMEBUFFER:
                bound = args[1]["v"]
            elif name.startswith("glDeleteFramebuffers") and bound in args[1].get("a", []):
                bound = 0  # GL binds the default one
            elif name.startswith("glDraw"):
                shows = bound == 0
            elif (name == "glClear" and bound == 0) or name == "eglMakeCurrent":
                shows = False
            elif name == "eglSwapBuffers":
                if shows:
                    shown.add(frame)
                shows, frame = False, frame + 1
    return shown


def xqftgen(source):
    """tools/xqftgen.py, imported."""
    if os.path.join(source, "tools") not in sys.path:
        sys.path.insert(0, os.path.join(source, "tools"))
    import xqftgen as module
    return module


def orders(frames, seed):
    """Two orders of the frames listed: forward with a repeat, and shuffled with jumps back, repeats
    and a step on to the next listed frame now and then; each frame's image is of its last visit."""
    if not frames:
        return []
    rng = random.Random(seed)
    shuffled = frames[:]
    rng.shuffle(shuffled)
    mixed = []
    for f in shuffled:
        mixed.append(f)
        if rng.random() < 0.3:
            mixed.append(f)  # again
        later = [g for g in frames if g > f]
        if rng.random() < 0.3 and later:
            mixed.append(later[0])  # on to the next
    return [frames[:1] + frames, mixed]


def seed_list(text):
    """The seeds of "A-B,C,...": ranges and single seeds."""
    seeds = []
    for item in text.split(","):
        first, _, last = item.partition("-")
        seeds += range(int(first), int(last or first) + 1)
    return seeds


def record(bin_dir, folder, seed, frames, weights=None, drop=None):
    os.makedirs(folder, exist_ok=True)
    args = [os.path.join(bin_dir, "xqft-record"), "--scene", SCENE, "--out", folder, "--seed", str(seed),
            "--frames", str(frames)]
    if weights:
        args += ["--weights", weights]
    if drop:
        args += ["--drop", drop]
    r = subprocess.run(args, capture_output=True, text=True, timeout=300, env=ENV)
    return r.returncode == 0


def check_seed(bin_dir, source_dir, work, seed, frames, weights=None, drop=None, kinds=CLASSES, stop_on=None,
               fast=False, notes=None, crashes=None, times=None):
    """The failures (class, text) of one seed, recorded into a folder of its own under work. fast:
    through FastCase, whose notes (if any) are added to the list `notes`; the commands that died by a
    signal go to `crashes` (their words as command_template gives them, the signal); the seconds spent
    on each part of the check (PARTS) are added to the Counter `times`."""
    folder = os.path.join(work, "seed-%d" % seed)
    shutil.rmtree(folder, ignore_errors=True)
    started = time.monotonic()
    recorded = record(bin_dir, folder, seed, frames, weights, drop)
    if times is not None:
        times["record"] += time.monotonic() - started
    if not recorded:
        return [("scene", "xqft-record failed")], folder
    case = (FastCase if fast else Case)(bin_dir, source_dir, folder)
    failures = case.check(seed, kinds, stop_on)
    if times is not None:
        times.update(case.times)
    if notes is not None:
        notes += getattr(case, "notes", [])
    if crashes is not None:
        trace = os.path.join(folder, SCENE + ".xqft")
        crashes += [(command_template(args, trace, folder), signal) for args, signal in case.crashes]
    return failures, folder


def ranges(slots):
    """'a-b,c' of sorted slot numbers."""
    out, slots = [], sorted(slots)
    i = 0
    while i < len(slots):
        j = i
        while j + 1 < len(slots) and slots[j + 1] == slots[j] + 1:
            j += 1
        out.append(str(slots[i]) if i == j else "%d-%d" % (slots[i], slots[j]))
        i = j + 1
    return ",".join(out)


def shrink(bin_dir, source_dir, work, seed, frames, weights, kind):
    """Leaves out frames, then action slots (halves of what is left first, then smaller pieces),
    while the seed still fails with `kind` (checking that kind alone, up to its first failure);
    returns the drop list and the folder of the smallest failing recording."""
    # A command that fails may be any of them; the other classes are checked alone.
    kinds = CLASSES if kind == "exit" else (kind,)

    def fails(dropped):
        failures, folder = check_seed(bin_dir, source_dir, work, seed, frames, weights, ranges(dropped),
                                      kinds=kinds, stop_on=kind)
        return any(k == kind for k, _ in failures)

    dropped = shrink_slots(fails, frames, keep_closing=kind == "sequence")
    check_seed(bin_dir, source_dir, work, seed, frames, weights, ranges(dropped), kinds=kinds, stop_on=kind)
    return ranges(dropped), os.path.join(work, "seed-%d" % seed)


def shrink_slots(fails, frames, keep_closing=False):
    """The slots (frame * 100 + slot) left out while `fails` holds: whole frames, later first, then
    halves of the slots left, then smaller pieces."""
    dropped = set()
    for frame in range(frames, 0, -1):  # later frames first: they hold nothing earlier ones need
        trial = dropped | {frame * 100 + s for s in range(100)}
        if fails(trial):
            dropped = trial
    # The analysis shows a frame up to its last draw: a frame of the sequence check keeps its closing
    # draw into the surface, or a clear or a framebuffer object drawn after would leave it uncompared.
    closing = [] if keep_closing else [99]
    slots = [f * 100 + s for f in range(1, frames + 1) if f * 100 not in dropped for s in list(range(10)) + closing]
    size = max(1, len(slots) // 2)
    while slots:
        removed = False
        for i in range(0, len(slots), size):
            piece = set(slots[i:i + size])
            if fails(dropped | piece):
                dropped |= piece
                removed = True
        slots = [s for s in slots if s not in dropped]
        if size == 1 and not removed:
            break
        size = max(1, size // 2) if not removed or size > 1 else 1
    return dropped


def command_template(args, trace, folder):
    """A command's words with the trace and the seed folder named by place holders."""
    return [w.replace(trace, "{trace}").replace(folder, "{folder}") for w in args]


def fill_command(words, trace, folder):
    return [w.strip().replace("{trace}", trace).replace("{folder}", folder) for w in words]


def renumber(words, dropped_frames):
    """The command's frame numbers in a scene without the frames dropped (None when its own frame
    is one of them)."""
    def new(frame):
        return None if frame in dropped_frames else frame - len([d for d in dropped_frames if d < frame])
    out = list(words)
    for i, w in enumerate(words[:-1]):
        if w == "--frame":
            frame = new(int(words[i + 1]))
            if frame is None:
                return None
            out[i + 1] = str(frame)
        elif w == "--frames":
            listed = [new(int(f)) for f in words[i + 1].split(",")]
            listed = [f for f in listed if f is not None]
            if not listed:
                return None
            out[i + 1] = ",".join(map(str, listed))
    return out


def dropped_frames(dropped):
    return {s // 100 for s in dropped if all(s // 100 * 100 + k in dropped for k in range(100))}


def shrink_crash(bin_dir, source_dir, work, seed, frames, weights, template, signal):
    """Leaves out frames, then action slots, while the one command that died still dies by the same
    signal (only it runs); returns the drop list, the folder of the smallest scene and its command."""
    folder = os.path.join(work, "seed-%d" % seed)
    trace = os.path.join(folder, SCENE + ".xqft")

    def attempt(dropped):
        shutil.rmtree(folder, ignore_errors=True)
        words = renumber(template, dropped_frames(dropped))
        if words is None or not record(bin_dir, folder, seed, frames, weights, ranges(dropped)):
            return None
        case = Case(bin_dir, source_dir, folder)
        if case.from_log(os.path.join(folder, SCENE + ".log"), trace).returncode != 0:
            return None
        args = fill_command(words, trace, folder)
        return words if case.dump(*args).returncode == -signal else None

    def fails(dropped):
        return attempt(dropped) is not None

    dropped = shrink_slots(fails, frames)
    return ranges(dropped), folder, attempt(dropped)


def keep(folder, case, order_seed, command=None, kind=None):
    """The recording a case needs: its log, frame images and states, and the seed of its analyse
    orders (a case kept before goes)."""
    shutil.rmtree(case, ignore_errors=True)
    os.makedirs(case)
    for name in os.listdir(folder):
        if re.fullmatch(r"%s\.(log|f\d+\.(ppm|state))" % SCENE, name):
            shutil.copy(os.path.join(folder, name), case)
    with open(os.path.join(case, SCENE + ".order"), "w") as f:
        f.write("%d\n" % order_seed)
    if command:
        with open(os.path.join(case, SCENE + ".command"), "w") as f:
            f.write("\t".join(command) + "\n")
    if kind == "modes":
        open(os.path.join(case, SCENE + ".modes"), "w").close()


def case_order_seed(folder):
    """The seed a kept case's analyse orders are drawn from: the one it was kept with, else 0."""
    path = os.path.join(folder, SCENE + ".order")
    if not os.path.exists(path):
        return 0
    with open(path) as f:
        return int(f.read())


def open_classes(case):
    """The failure classes a case not mended yet is known to fail with (none for a mended one)."""
    path = os.path.join(case, "open")
    if not os.path.exists(path):
        return ()
    with open(path) as f:
        return tuple(f.readline().split())


def main(argv):
    if len(argv) < 3 or argv[1].startswith("-") or argv[2].startswith("-"):
        print(__doc__[__doc__.index("usage:"):__doc__.index("--fast runs")], file=sys.stderr, end="")
        return 2
    bin_dir, source_dir = argv[1], argv[2]

    def option(name, default=None):
        return argv[argv.index(name) + 1] if name in argv else default

    failing = 0
    with tempfile.TemporaryDirectory(prefix="xqft-random-") as work:
        if "--cases" in argv:
            cases = option("--cases")
            shard, shards = (int(n) for n in option("--shard", "0/1").split("/"))
            for name in sorted(os.listdir(cases))[shard::shards]:
                folder = os.path.join(work, name)
                shutil.copytree(os.path.join(cases, name), folder)
                case = (FastCase if "--fast" in argv else Case)(bin_dir, source_dir, folder)
                modes = os.path.exists(os.path.join(folder, SCENE + ".modes"))
                failures = case.check(case_order_seed(folder), CLASSES if modes else CLASSES[:-1])
                expected = open_classes(os.path.join(cases, name))
                for kind, text in failures:
                    print("%s case %s: %s: %s" % ("OPEN" if kind in expected else "FAIL", name, kind, text), flush=True)
                if expected and not failures:
                    print("FAIL case %s: passes now: its \"open\" file goes" % name, flush=True)
                failing += any(kind not in expected for kind, _ in failures) or bool(expected and not failures)
        else:
            frames, weights = int(option("--frames", "8")), option("--weights")
            for seed in seed_list(option("--seeds", "1-20")):
                notes, crashes = [], []
                failures, folder = check_seed(bin_dir, source_dir, work, seed, frames, weights,
                                              fast="--fast" in argv, notes=notes, crashes=crashes)
                for note in notes:
                    print("note seed %d: %s" % (seed, note), flush=True)
                for kind, text in failures:
                    print("FAIL seed %d: %s: %s" % (seed, kind, text), flush=True)
                if crashes and "--shrink" in argv and "--class" not in argv:
                    template, signal = crashes[0]
                    drop, folder, command = shrink_crash(bin_dir, source_dir, work, seed, frames, weights, template,
                                                         signal)
                    print("shrunk seed %d (dies by signal %d in %s): --drop %s" % (
                        seed, signal, " ".join(command or template), drop))
                    with open(os.path.join(folder, SCENE + ".log")) as f:
                        sys.stdout.write(f.read())
                    if "--keep" in argv:
                        keep(folder, os.path.join(option("--keep"), "seed-%d-signal-%d" % (seed, signal)), seed,
                             command or template)
                elif failures and "--shrink" in argv:
                    kind = option("--class", failures[0][0])
                    drop, folder = shrink(bin_dir, source_dir, work, seed, frames, weights, kind)
                    print("shrunk seed %d (%s): --drop %s" % (seed, kind, drop))
                    with open(os.path.join(folder, SCENE + ".log")) as f:
                        sys.stdout.write(f.read())
                    if "--keep" in argv:
                        keep(folder, os.path.join(option("--keep"), "seed-%d-%s" % (seed, kind)), seed, kind=kind)
                failing += bool(failures)
                shutil.rmtree(folder, ignore_errors=True)
        print("%d failing" % failing)
        return min(failing, 100)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
