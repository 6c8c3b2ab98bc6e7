#!/usr/bin/env python3
"""xqft-dump batch runs its commands as each would run alone: for a recorded scene, every command of a
list (replays alone and from the start, a host state, an analysis sequence, a frame the trace lacks,
and the first replay once more) gives in the batch the exit status, standard output, standard error
and image it gives in a process of its own. Lines that name what the process did once (the host
libraries loaded) or a pointer's value are left out of the comparison. A list naming an unknown
command runs nothing.

usage: check_batch.py BIN_DIR SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_random import ENV, batch_results  # noqa: E402

# Printed by a process once, or a host pointer: not the command's to repeat.
PER_PROCESS = re.compile(r"^(?:Host Library Loaded: .*| Final Config: -?\d+)\n", re.M)


def main(argv):
    bin_dir, source_dir = argv[1], argv[2]
    dump = os.path.join(bin_dir, "xqft-dump")
    problems = []
    with tempfile.TemporaryDirectory(prefix="xqft-batch-") as work:
        case = os.path.join(source_dir, "tests", "playback", "random-cases", "blend-equation")
        trace = os.path.join(work, "scene.xqft")
        subprocess.run([sys.executable, os.path.join(source_dir, "tools", "xqftgen.py"), "from-log",
                        os.path.join(case, "random.log"), trace], check=True, capture_output=True)

        def commands(tag):
            out = lambda name: os.path.join(work, "%s-%s" % (tag, name))  # noqa: E731
            return [["replay", trace, "--frame", "2", out("alone.ppm")],
                    ["replay", trace, "--frame", "2", "--from-start", out("start.ppm")],
                    ["host-state", trace, "--frame", "2"],
                    ["replay", trace, "--frame", "99", out("none.ppm")],
                    ["analyse", trace, "--frames", "2,1,2", out("sequence")],
                    ["replay", trace, "--frame", "2", out("again.ppm")]]

        alone = [subprocess.run([dump, *args], capture_output=True, env=ENV) for args in commands("alone")]
        listing = os.path.join(work, "list")
        with open(listing, "w") as f:
            f.write("".join("\t".join(args) + "\n" for args in commands("batch")))
        r = subprocess.run([dump, "batch", listing], capture_output=True, env=ENV)
        if r.returncode != 0:
            problems.append("batch: exit %d: %s" % (r.returncode, r.stderr.decode()[-300:]))
        batched = batch_results(r.stdout)
        if len(batched) != len(alone):
            problems.append("batch: %d results for %d commands" % (len(batched), len(alone)))
        for args, lone, inside in zip(commands("batch"), alone, batched):
            what = " ".join(a for a in args if not a.startswith(work))
            lone_err, inside_err = (PER_PROCESS.sub("", text) for text in (lone.stderr.decode(), inside.stderr))
            for name, a, b in (("status", lone.returncode, inside.returncode), ("stdout", lone.stdout.decode(),
                               inside.stdout), ("stderr", lone_err, inside_err)):
                if a != b:
                    problems.append("%s: %s alone %r, in the batch %r" % (what, name, a if name == "status" else a[-200:],
                                                                            b if name == "status" else b[-200:]))
        for name in ("alone.ppm", "start.ppm", "again.ppm", "sequence/frame-1.ppm", "sequence/frame-2.ppm"):
            paths = [os.path.join(work, "%s-%s" % (tag, name)) for tag in ("alone", "batch")]
            contents = [open(p, "rb").read() if os.path.exists(p) else None for p in paths]
            if contents[0] is None or contents[0] != contents[1]:
                problems.append("%s: the batch's image is not the lone command's" % name)
        if alone[3].returncode == 0:
            problems.append("replay of a frame the trace lacks succeeded")

        # An unknown command: nothing of the list is run.
        shutil.rmtree(os.path.join(work, "batch-sequence"), ignore_errors=True)
        with open(listing, "w") as f:
            f.write("analyse\t%s\t--frames\t1\t%s\nno-such-command\n" % (trace, os.path.join(work, "batch-sequence")))
        r = subprocess.run([dump, "batch", listing], capture_output=True, env=ENV)
        if r.returncode != 1 or r.stdout or os.path.exists(os.path.join(work, "batch-sequence")):
            problems.append("a list with an unknown command: exit %d, %d bytes out" % (r.returncode, len(r.stdout)))
    for p in problems:
        print("FAIL %s" % p)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
