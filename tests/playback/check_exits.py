#!/usr/bin/env python3
"""One rule for how xqft-dump ends, over every command and every way a run can fail: the exit status is
the README's, a run that exits other than 0 prints exactly one "ERROR: " line for its failure (a played
run one for each call that failed), one that exits 0 prints none, a line about a call names the call's
number (a restore's line the number of the frame's first call), and a frame replayed alone gives the
status it gives replayed from the trace's start.

The failures: what the load meets (a missing file, a rejected header, a record of another layout, a
record running past the end, a record framed wrongly, the file cut or zeroed while it is read, the
memory limit, zeros where records should be: a hole of a sparse file) under every command that loads a
trace; what playing meets (a call the host answers with a GL error, state restored that the host
refuses, ES 2.0 calls on a context made for ES 1.1, a trace without EGL set-up, a surface the trace
never made) under every command that plays. Then: an output path that names the trace (or a link to
it) under every command that writes, refused with the trace untouched, also through a link (symbolic
or hard) to the trace under the name of a file a command writes into its output folder; a FIFO with
no writer, a folder, an empty file and a missing file in the trace's place under every command, each
refused at once with its cause; a trace of a header alone, taken as `load` takes it; paths holding a
newline, named on one line; and the other tools (xqft-texcodec, xqf-glsl-check, prefs-tool) on inputs
that are no input.

usage: check_exits.py BIN_DIR SOURCE_DIR [--work DIR]
The exit status is the number of failures (at most 100).
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

USAGE, BAD_HEADER, TRUNCATED, MALFORMED, PASS_FAILED, MEMORY_LIMIT = 1, 2, 3, 4, 5, 6
SWAP = "1022:0000000001000000"
# An ERROR or WARNING line about a restore's step ("Restore of glTexImage2D", "Restore of frame 2"),
# and the call number it must start with.
RESTORE_LINE = re.compile(r"^(?:ERROR|WARNING): .*Restore of ", re.M)
NUMBERED_RESTORE = re.compile(r"^(?:ERROR|WARNING): call \d+ Restore of ")

# Traces the generator writes: name -> its arguments.
GENERATED = {
    "whole": "egl-frames --frames 3 --image 4x4",
    "bad header": "raw --magic NOTXQFT! --record " + SWAP,
    "record of another layout": "egl-frames --frames 3 --image 2x2 --oversize-block",
    "cut inside the last record": "egl-frames --frames 3 --cut 2",
    "a marker with payload": "raw --record %s --record %s --record 2:00 --record %s" % (SWAP, SWAP, SWAP),
    "long": "egl-frames --frames 60 --image 64x64",
}

# How a loaded trace fails: (trace, its last frame, environment, status); "missing" names no file. The
# commands look at the last frame or call: those that look at one load only up to it.
LOAD_FAILURES = {
    "missing file": ("missing", 3, {}, USAGE),
    "rejected header": ("bad header", 1, {}, BAD_HEADER),
    "record of another layout": ("record of another layout", 3, {}, BAD_HEADER),
    "record past the end": ("cut inside the last record", 3, {}, TRUNCATED),
    "record framed wrongly": ("a marker with payload", 3, {}, MALFORMED),
    "file cut while read": ("long", 60, {"XQFT_DUMP_CUT_DURING_LOAD": "300000"}, MALFORMED),
    "file zeroed while read": ("long", 60, {"XQFT_DUMP_ZERO_DURING_LOAD": "1"}, MALFORMED),
    "memory limit": ("long", 60, {"XQFT_DUMP_MEMORY_LIMIT_KIB": "1"}, MEMORY_LIMIT),
    "zeros where records should be": ("holed", 3, {}, MALFORMED),
}
# What the one ERROR line of a load failure names, where the row asks: the zeros at the offset of the
# record they took the place of (a hole of HOLE_BYTES in a sparse file, walked before as millions of
# empty records).
LOAD_CAUSES = {"zeros where records should be": "zero bytes at offset 265"}
HOLE_BYTES = 256 << 20

# Every command that loads a trace, as run on a loaded-trace failure (OUT: a file or folder to write).
TRACE_COMMANDS = [
    "header FILE", "records FILE", "records --consumed FILE", "load FILE", "calls FILE --frame N",
    "calls FILE --all", "state FILE --call N", "es1-state FILE --call N", "state-page FILE --call N",
    "egl-state FILE --frame N", "frame-image FILE --frame N OUT", "export-text FILE OUT",
    "export-csv FILE OUT.f OUT.c", "export-shaders FILE OUT.d", "textures FILE OUT.t", "summary FILE --frame N",
    "search FILE eglSwapBuffers", "egl-host FILE --frame N", "host-state FILE --frame N",
    "replay FILE --frame N OUT", "replay FILE --frame N --from-start OUT", "analyse FILE --frame N OUT",
    "analyse FILE --frames N OUT.d",
]
# The commands that walk the records without the loader: they frame records, reading no payload, and
# meet no change the loader's progress makes (the cut, the zeros, the memory guard).
RECORD_WALKS = {"header FILE", "records FILE", "records --consumed FILE", "calls FILE --all"}
WALKS_MEET = {"missing file", "rejected header", "record past the end", "record framed wrongly",
              "zeros where records should be"}

# The commands that read no trace, each with an argument that fails it: (command, status).
OTHER_FAILURES = [
    ("enum NOT-A-NUMBER", USAGE), ("egl NOT-A-NUMBER", USAGE), ("vtl MISSING", USAGE),
    ("doctype MISSING", USAGE), ("capture 127.0.0.1 1 OUT", BAD_HEADER), ("no-such-command", USAGE),
    ("replay", USAGE), ("analyse FILE --frame 1 OUT --option 9999=1", USAGE), ("batch MISSING", USAGE),
]

# Outputs that name the trace itself: SELF its own path, LINK a symbolic link to it. Each is refused
# before anything is written (exit 1), the trace left as it was.
OVER_INPUT = [
    "analyse FILE --frame 3 SELF", "analyse FILE --frames 3 SELF", "export-text FILE SELF",
    "export-csv FILE OUT.f SELF", "export-csv FILE SELF OUT.c", "replay FILE --frame 3 SELF",
    "replay FILE --frame 3 --from-start LINK", "frame-image FILE --frame 3 SELF", "export-shaders FILE SELF",
    "textures FILE SELF", "analyse FILE --frame 3 LINK", "export-text FILE LINK", "frame-image FILE --frame 3 LINK",
]
OVER_INPUT_LINE = "is the trace being read"
# A link to the trace (symbolic or hard) under the name of a file a command writes into its output
# folder, which only the file opened shows: (command, the trace it runs on, link kind). Refused with
# the trace untouched (exit 1).
LINKED_OUTPUTS = [
    ("analyse FILE --frames 1 DIR", "clean", "symbolic"), ("analyse FILE --frames 1 DIR", "clean", "hard"),
    ("textures FILE DIR", "shaders", "symbolic"), ("textures FILE DIR", "shaders", "hard"),
    ("export-shaders FILE DIR", "shaders", "symbolic"), ("export-shaders FILE DIR", "shaders", "hard"),
]
LINKED_OUTPUT_LINE = "the trace being read"
# Paths holding a newline: the one ERROR line naming them stays one line, the newline written \n.
# NL_OUT is an output in a folder that is not there, NL_FILE a trace that is not there, NL_UNDER_FILE
# a folder to be made under a file.
NEWLINE_PATHS = [("export-text FILE NL_OUT", "missing\\nfolder/out"), ("load NL_FILE", "missing\\ntrace"),
                 ("textures FILE NL_UNDER_FILE", "plain\\nfile/sub")]
NEWLINE_WORDS = {"NL_OUT": "missing\nfolder/out", "NL_FILE": "missing\ntrace.xqft", "NL_UNDER_FILE": "plain\nfile/sub"}
# Files in the trace's place that are no trace: (name, status, the cause the one ERROR line gives). A
# FIFO with no writer would hold the open for ever.
NOT_TRACES = {
    "fifo": (USAGE, "not a regular file"), "folder": (USAGE, "not a regular file"),
    "empty": (USAGE, "empty file"), "missing": (USAGE, "cannot open"),
}
# A trace of a header and no records: a command over the whole trace exits as `load` does (0: the
# trace is empty), one asking for a frame or call that is not there exits 1.
EMPTY_TRACES = {"header only": "raw"}
EMPTY_RUNS = [
    ("load FILE", 0), ("export-text FILE OUT", 0), ("export-csv FILE OUT.f OUT.c", 0),
    ("export-shaders FILE OUT.d", 0), ("textures FILE OUT.t", 0), ("summary FILE --frame 1", USAGE),
    ("calls FILE --frame 1", USAGE), ("egl-state FILE --frame 1", USAGE), ("egl-host FILE --frame 1", USAGE),
    ("frame-image FILE --frame 1 OUT", USAGE), ("state FILE --call 1", USAGE),
]
# The other tools on what is no input for them: (arguments, status, a part of what they say). FIFO
# is a FIFO with no writer (xqft-texcodec reads pipes, which end at once without one), BLOCKS 4 KiB of
# zeros, PREFS a preference store.
OTHER_TOOLS = [
    (["xqft-texcodec", "decode", "--format", "7", "--size", "64x64", "FIFO", "OUT.ppm"], 1, "nothing came"),
    (["xqft-texcodec", "decode", "--format", "7", "--size", "64x64", "/dev/zero", "OUT.ppm"], 1,
     "not a regular file"),
    (["xqft-texcodec", "encode", "--format", "7", "--quality", "1", "/dev/zero", "OUT"], 1, "not a regular file"),
    (["xqft-texcodec", "encode", "--format", "7", "--quality", "1", "FIFO", "OUT"], 1, "nothing came"),
    (["xqft-texcodec", "decode", "--format", "7", "--size", "100000x100000", "BLOCKS", "OUT.ppm"], 1,
     "too large to decode"),
    (["xqft-texcodec", "decode", "--format", "7", "--size", "65536x65536", "BLOCKS", "OUT.ppm"], 1,
     "too large to decode"),
    (["xqf-glsl-check", "FIFO", "OUT", "-f"], 1, "not a regular file"),
    (["xqf-glsl-check", "/dev/zero", "OUT", "-f"], 1, "not a regular file"),
    (["prefs-tool", "set", "PREFS", "K", "data", "!!!notbase64"], 64, "not base64"),
    (["prefs-tool", "set", "PREFS", "K", "data", "bm90YmFzZTY0"], 0, ""),
]

# Played failures, from xqft-record scenes with the call log changed: name -> (scene, change of the
# log's calls). Frame 1 of the clear scene sets the viewport and the context; every frame after it
# starts with what frame 1 set.
CLIENT_VERSION, EGL_NONE = 0x3098, 0x3038
UNPACK_ALIGNMENT = 0x0CF5


def first(calls, function):
    return next(c for c in calls if c["f"] == function)


def negative_viewport(calls):
    first(calls, "glViewport")["v"][2] = -64
    return calls


def unpack_alignment_3(calls):
    at = calls.index(first(calls, "glViewport")) + 1
    return calls[:at] + [{"id": 2091, "f": "glPixelStorei", "err": 0, "v": [UNPACK_ALIGNMENT, 3]}] + calls[at:]


def client_version_1(calls):
    first(calls, "eglCreateContext")["v"]["attrib_list"] = [CLIENT_VERSION, 1, EGL_NONE]
    return calls


def unknown_draw_surface(calls):
    first(calls, "eglMakeCurrent")["v"]["draw"]["v"] = 0x3039
    return calls


def without_egl_set_up(calls):
    return [c for c in calls if not c["f"].startswith("egl") or c["f"] == "eglSwapBuffers"]


def fragment_shader_not_compiling(calls):
    """The textured scene's fragment shader (its second source) made one the host cannot compile: its
    program does not link, and each use of it after would fail for that same reason."""
    source = [c for c in calls if c["f"] == "glShaderSource"][1]
    text = "precision mediump float;\nvoid main() { gl_FragColor = undeclared; }\n"
    source["v"][2]["a"] = [{"p": source["v"][2]["a"][0]["p"], "s": text}]
    source["v"][3]["a"] = [len(text)]
    return calls


PLAYED = {
    "viewport of negative width": ("clear", negative_viewport),
    "unpack alignment 3": ("clear", unpack_alignment_3),
    "ES 2.0 calls on a client-version-1 context": ("textured", client_version_1),
    "surface the trace never made": ("clear", unknown_draw_surface),
    "no EGL set-up": ("clear", without_egl_set_up),
    "a program that does not link": ("textured", fragment_shader_not_compiling),
    "clean": ("clear", lambda calls: calls),
}


def failure_of(line):
    """What an ERROR line is about: the call and function it names ("call 7 eglMakeCurrent"), or the
    whole line where it names none."""
    named = re.match(r"ERROR: (call \d+ (?:Restore of )?\S+)", line)
    return named.group(1) if named else line


class Runner:
    def __init__(self, bin_dir, source_dir, work):
        self.bin, self.source, self.work = bin_dir, source_dir, work
        self.failures = []

    def fail(self, text):
        self.failures.append(text)
        print("FAIL " + text, flush=True)

    def path(self, name):
        return os.path.join(self.work, name.replace(" ", "-"))

    def dump(self, command, trace, env=None, timeout=600):
        """Runs `xqft-dump command` (FILE and OUT filled in; SELF the trace, LINK a link to it):
        (status, stdout, stderr); status None when the run did not end within `timeout` seconds."""
        words = []
        if env and trace and os.path.exists(trace):  # the run cuts or zeroes its own copy
            copy = self.path("copy-" + str(abs(hash((command, trace, str(env))))))
            shutil.copyfile(trace, copy)
            trace = copy
        for w in command.split():
            if w in ("FILE", "SELF"):
                w = trace
            elif w == "LINK":
                w = trace + ".link"
                if not os.path.lexists(w):
                    os.symlink(trace, w)
            elif w in NEWLINE_WORDS:
                w = os.path.join(self.work, NEWLINE_WORDS[w])
                if w.endswith("/sub"):  # a file where the folder is to be made
                    open(w[:-4], "w").close()
            elif w.startswith("OUT") or w == "MISSING":
                w = self.path("out-" + w.lower() + "-" + str(abs(hash((command, trace)))))
            words.append(w)
        try:
            run = subprocess.run([os.path.join(self.bin, "xqft-dump")] + words, capture_output=True, text=True,
                                 errors="replace", env=dict(os.environ, **(env or {})), timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, "", "(still running after %d s)" % timeout
        return run.returncode, run.stdout, run.stderr

    def expect(self, what, status, run, cause=None, played=False):
        """Checks a run's status and its ERROR lines: exactly one for a failure (naming `cause` where
        given), none for a success. A played run may fail at several calls: one line for each, told
        apart by the call and function they name."""
        got, out, err = run
        errors = [line for line in err.splitlines() if line.startswith("ERROR: ")]
        if got is None:
            self.fail("%s: the run did not end: %s" % (what, err))
        elif got != status:
            self.fail("%s: exit %d, expected %d\n%s" % (what, got, status, err[-1500:]))
        elif status != 0 and not errors:
            self.fail("%s: exit %d without an ERROR line\n%s" % (what, got, err[-1500:]))
        elif status == 0 and errors:
            self.fail("%s: exit 0 with ERROR lines: %s" % (what, errors))
        elif status != 0 and not played and len(errors) != 1:
            self.fail("%s: %d ERROR lines for one failure: %s" % (what, len(errors), errors))
        elif played and len(set(map(failure_of, errors))) != len(errors):
            self.fail("%s: one failure said on several ERROR lines: %s" % (what, errors))
        elif cause and cause not in errors[0]:
            self.fail("%s: the ERROR line does not say '%s': %s" % (what, cause, errors[0]))
        for line in err.splitlines():
            if RESTORE_LINE.match(line) and not NUMBERED_RESTORE.match(line):
                self.fail("%s: a restore's line names no call number: %s" % (what, line))
        return errors

    def generate(self, name, args):
        path = self.path(name) + ".xqft"
        run = subprocess.run([sys.executable, os.path.join(self.source, "tools", "xqftgen.py")] + args.split() +
                             [path], capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError("xqftgen.py %s: exit %d\n%s" % (args, run.returncode, run.stderr))
        return path

    def scene_trace(self, name, scene, change):
        log = os.path.join(self.work, scene + ".log")
        if not os.path.exists(log):
            run = subprocess.run([os.path.join(self.bin, "xqft-record"), "--scene", scene, "--out", self.work],
                                 capture_output=True, text=True, timeout=600)
            if run.returncode != 0:
                raise RuntimeError("xqft-record --scene %s: exit %d\n%s" % (scene, run.returncode, run.stderr))
        with open(log) as f:
            calls = change([json.loads(line) for line in f])
        edited = self.path(name) + ".log"
        with open(edited, "w") as f:
            f.writelines(json.dumps(c) + "\n" for c in calls)
        trace = self.path(name) + ".xqft"
        run = subprocess.run([sys.executable, os.path.join(self.source, "tools", "xqftgen.py"), "from-log", edited,
                              trace], capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError("from-log %s: exit %d\n%s" % (edited, run.returncode, run.stderr))
        return trace, sum(c["f"] == "eglSwapBuffers" for c in calls)


def load_rows(runner, traces):
    rows = []
    for failure, (trace, last, env, status) in LOAD_FAILURES.items():
        path = traces.get(trace, runner.path("absent.xqft"))
        for command in TRACE_COMMANDS:
            command = command.replace(" N", " %d" % last)
            expected = status
            if command in RECORD_WALKS and failure not in WALKS_MEET:
                continue
            if command == "header FILE" and failure not in ("missing file", "rejected header"):
                expected = 0  # the header alone is read
            rows.append(("%s: %s" % (failure, command), command, path, env, expected))
    for command, status in OTHER_FAILURES:
        rows.append((command, command, traces["whole"], {}, status))
    return rows


def played_rows(runner, scenes):
    """Each played trace under every command that plays, frame by frame: the status it should give,
    where the row fixes it (None: only the agreement of alone and from the start is checked)."""
    rows = []
    for name, (trace, frames) in scenes.items():
        for frame in range(1, frames + 1):
            for command in ["replay FILE --frame %d OUT" % frame, "replay FILE --frame %d --from-start OUT" % frame,
                            "analyse FILE --frame %d OUT" % frame, "host-state FILE --frame %d" % frame,
                            "egl-host FILE --frame %d --play" % frame]:
                rows.append(("%s: %s" % (name, command), command, trace, {}, None))
    return rows


def not_trace_paths(runner):
    """The files of NOT_TRACES, made in the work folder."""
    paths = {name: runner.path("not-a-trace-" + name) for name in NOT_TRACES}
    if not os.path.exists(paths["fifo"]):
        os.mkfifo(paths["fifo"])
    os.makedirs(paths["folder"], exist_ok=True)
    open(paths["empty"], "wb").close()
    return paths


def special_rows(runner, traces, shader_trace):
    """The runs on outputs over the trace, on files that are no trace and on empty traces: (what,
    command, trace, status, cause); the output runs each get a copy of the trace of their own."""
    rows = []
    for command in OVER_INPUT:
        copy = runner.path("over-input-%d.xqft" % len(rows))
        shutil.copyfile(traces["whole"], copy)
        rows.append(("output over the trace: " + command, command, copy, USAGE, OVER_INPUT_LINE))
    paths = not_trace_paths(runner)
    for name, (status, cause) in NOT_TRACES.items():
        # The commands that read a file of their own (an effect, a list of commands) as well; an empty
        # such file is an empty list or document.
        for command in TRACE_COMMANDS + ["vtl FILE"] + ([] if name == "empty" else ["doctype FILE", "batch FILE"]):
            command = command.replace(" N", " 1")
            rows.append(("%s as the trace: %s" % (name, command), command, paths[name], status, cause))
    for name in EMPTY_TRACES:
        for command, status in EMPTY_RUNS:
            rows.append(("%s: %s" % (name, command), command, traces[name], status, None))
    # textures makes its folder as analyse does; export-shaders writes into one that is there.
    for command, status in (("export-shaders FILE OUT.none/sub", USAGE), ("textures FILE OUT.none/sub", 0)):
        rows.append((command.split()[0] + " into a folder that does not exist", command, shader_trace, status, None))
    for command, cause in NEWLINE_PATHS:
        rows.append(("a newline in a path: " + command, command, traces["whole"], USAGE, cause))
    return rows


def linked_output_rows(runner, traces):
    """The runs of LINKED_OUTPUTS: each on a copy of its trace, with a link to the copy in a folder of its
    own under the name of the first file the command writes there (learnt from a run into an empty
    folder)."""
    rows = []
    for n, (command, trace, kind) in enumerate(LINKED_OUTPUTS):
        learnt = runner.path("linked-learn-%d" % n)
        os.makedirs(learnt, exist_ok=True)
        runner.dump(command.replace("DIR", learnt), traces[trace])
        written = sorted(os.listdir(learnt))
        if not written:
            runner.fail("%s: writes no file into its folder" % command)
            continue
        copy = runner.path("linked-%d.xqft" % n)
        shutil.copyfile(traces[trace], copy)
        folder = runner.path("linked-out-%d" % n)
        os.makedirs(folder, exist_ok=True)
        (os.symlink if kind == "symbolic" else os.link)(copy, os.path.join(folder, written[0]))
        rows.append(("output over the trace through a %s link in its folder: %s" % (kind, command),
                     command.replace("DIR", folder), copy, USAGE, LINKED_OUTPUT_LINE))
    return rows


def holed_trace(runner, whole):
    """The trace `whole` with its last record (at offset 265) and what follows replaced by a hole of
    HOLE_BYTES: a sparse file that reads as zeros."""
    path = runner.path("holed.xqft")
    with open(whole, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[:265])
        f.truncate(265 + HOLE_BYTES)
    return path


def check_other_tools(runner):
    """OTHER_TOOLS, each within 20 s: its status and a line that says why."""
    fifo = not_trace_paths(runner)["fifo"]
    blocks = runner.path("blocks.bin")
    with open(blocks, "wb") as f:
        f.write(b"\0" * 4096)
    env = dict(os.environ, XDG_CONFIG_HOME=runner.path("config"))
    for args, status, says in OTHER_TOOLS:
        words = [{"FIFO": fifo, "BLOCKS": blocks, "PREFS": "hostile-prefs"}.get(w, w) for w in args]
        words = [runner.path("tool-" + w) if w.startswith("OUT") else w for w in words]
        what = " ".join(args)
        try:
            run = subprocess.run([os.path.join(runner.bin, words[0])] + words[1:], capture_output=True, text=True,
                                 errors="replace", env=env, timeout=20)
        except subprocess.TimeoutExpired:
            runner.fail("%s: still running after 20 s" % what)
            continue
        text = run.stdout + run.stderr
        if run.returncode != status:
            runner.fail("%s: exit %d, expected %d\n%s" % (what, run.returncode, status, text[-800:]))
        elif says and says not in text:
            runner.fail("%s: does not say '%s'\n%s" % (what, says, text[-800:]))
    stored = subprocess.run([os.path.join(runner.bin, "prefs-tool"), "get", "hostile-prefs", "K"],
                            capture_output=True, text=True, env=env)
    if stored.stdout.strip() != "bm90YmFzZTY0":
        runner.fail("prefs-tool: the data value kept is %r, not the one given last" % stored.stdout)


def expected_played(name, command, frame_status):
    """The status the README gives a played row."""
    if name == "clean":
        # A frame whose start holds no context has no state to probe.
        return PASS_FAILED if command.startswith("host-state FILE --frame 1") else 0
    if name == "no EGL set-up" and not command.startswith("egl-host"):
        return PASS_FAILED
    return frame_status


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main(argv):
    bin_dir, source_dir = argv[1], argv[2]
    with tempfile.TemporaryDirectory(prefix="xqft-exits-") as work:
        if "--work" in argv:
            work = argv[argv.index("--work") + 1]
            os.makedirs(work, exist_ok=True)
        runner = Runner(bin_dir, source_dir, work)
        traces = {name: runner.generate(name, args) for name, args in dict(GENERATED, **EMPTY_TRACES).items()}
        traces["holed"] = holed_trace(runner, traces["whole"])
        scenes = {name: runner.scene_trace(name, scene, change) for name, (scene, change) in PLAYED.items()}
        os.environ.setdefault("XQFT_PLAYBACK_WINDOWS", "headless")
        rows = load_rows(runner, traces) + played_rows(runner, scenes)
        special = special_rows(runner, traces, scenes["ES 2.0 calls on a client-version-1 context"][0])
        special += linked_output_rows(runner, dict(traces, clean=scenes["clean"][0],
                                                   shaders=scenes["ES 2.0 calls on a client-version-1 context"][0]))
        sums = {r[2]: digest(r[2]) for r in special if r[0].startswith("output over")}
        with ThreadPoolExecutor(max_workers=3) as pool:
            results = list(pool.map(lambda r: runner.dump(r[1], r[2], r[3]), rows))
            special_results = list(pool.map(lambda r: runner.dump(r[1], r[2], timeout=60), special))
        for (what, command, trace, status, cause), run in zip(special, special_results):
            runner.expect(what, status, run, cause)
            if trace in sums and digest(trace) != sums[trace]:
                runner.fail("%s: the trace was written over" % what)
        check_other_tools(runner)
        by_row = {}
        for (what, command, trace, env, status), run in zip(rows, results):
            by_row[what] = run
            if status is not None:
                runner.expect(what, status, run, LOAD_CAUSES.get(what.split(":")[0]) if status else None)
        # Played rows: a frame alone and from the start agree, each with the line its status asks for.
        for name, (trace, frames) in scenes.items():
            for frame in range(1, frames + 1):
                alone = by_row["%s: replay FILE --frame %d OUT" % (name, frame)]
                start = by_row["%s: replay FILE --frame %d --from-start OUT" % (name, frame)]
                if alone[0] != start[0]:
                    runner.fail("%s: frame %d exits %d alone and %d from the start\n%s\n%s" % (
                        name, frame, alone[0], start[0], alone[2][-800:], start[2][-800:]))
                for command in ["replay FILE --frame %d OUT", "replay FILE --frame %d --from-start OUT",
                                "analyse FILE --frame %d OUT", "host-state FILE --frame %d"]:
                    command %= frame
                    what = "%s: %s" % (name, command)
                    runner.expect(what, expected_played(name, command, start[0]), by_row[what], played=True)
            if name not in ("clean", "no EGL set-up"):
                last = by_row["%s: replay FILE --frame %d --from-start OUT" % (name, frames)]
                if last[0] != PASS_FAILED:
                    runner.fail("%s: the trace replays clean from the start (exit %d)" % (name, last[0]))
            for frame in range(1, frames + 1):
                what = "%s: egl-host FILE --frame %d --play" % (name, frame)
                run = by_row[what]
                runner.expect(what, PASS_FAILED if "ERROR: " in run[2] or run[0] else 0, run, played=True)
        # One failure, one ERROR line: the link's, not again for each use of the program.
        for command in ("replay FILE --frame %d OUT", "replay FILE --frame %d --from-start OUT",
                        "analyse FILE --frame %d OUT"):
            for frame in range(1, scenes["a program that does not link"][1] + 1):
                what = "a program that does not link: " + command % frame
                errors = [line for line in by_row[what][2].splitlines() if line.startswith("ERROR: ")]
                if len(errors) > 1:
                    runner.fail("%s: %d ERROR lines for one failure: %s" % (what, len(errors), errors))
        no_egl = [by_row["no EGL set-up: %s" % c % 2] for c in
                  ("replay FILE --frame %d OUT", "analyse FILE --frame %d OUT", "host-state FILE --frame %d")]
        for run in no_egl:
            if "no context is current" not in run[2]:
                runner.fail("no EGL set-up: the failure does not say that no context is current\n" + run[2][-800:])
        surface = by_row["surface the trace never made: egl-host FILE --frame 2 --play"]
        if surface[0] != PASS_FAILED:
            runner.fail("surface the trace never made: egl-host of frame 2 exits %d" % surface[0])
        clear = by_row["clean: analyse FILE --frame 1 OUT"][1]
        if "width=64\nheight=48" not in clear:
            runner.fail("clean: the analysis of a frame of clears only is not its 64 x 48 image:\n" + clear)
        print("%d rows, %d failures" % (len(rows) + len(special) + len(OTHER_TOOLS), len(runner.failures)))
        return min(len(runner.failures), 100)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
