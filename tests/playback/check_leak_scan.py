#!/usr/bin/env python3
"""The sanitizer tree's leak scan at exit holds whatever the memory layout: the recorder, which
leaves Mesa's threads and thread-local data behind at exit, records a scene and exits 0 on every
subset of the cores this process may run on (Mesa makes a thread a core) and under output folders of
several name lengths (a name short enough to live inside its string moves the heap's layout). The
scan once faulted on a bogus thread-local block ("LeakSanitizer has encountered a fatal error", exit
1) with two or four cores and a name of 4-15 characters, and so failed a test only on some machines.

usage: check_leak_scan.py BIN_DIR
"""
import os
import subprocess
import sys
import tempfile

NAME_LENGTHS = (1, 4, 8, 12, 15, 16, 24)


def main(argv):
    recorder = os.path.join(os.path.abspath(argv[1]), "xqft-record")
    cores = sorted(os.sched_getaffinity(0))
    # One core, two, about half and all: distinct thread counts in Mesa's rasteriser.
    subsets = sorted({tuple(cores[:n]) for n in (1, 2, max(1, len(cores) // 2), len(cores))})
    failures = []
    with tempfile.TemporaryDirectory(prefix="xqft-leak-scan-") as work:
        for subset in subsets:
            for name in ("x" * n for n in NAME_LENGTHS):
                os.makedirs(os.path.join(work, name), exist_ok=True)
                r = subprocess.run([recorder, "--scene", "indexed", "--out", name], cwd=work, capture_output=True,
                                   text=True, timeout=600, preexec_fn=lambda s=subset: os.sched_setaffinity(0, s))
                if r.returncode != 0:
                    failures.append("cores %s, folder %s: exit %d\n%s" % (list(subset), name, r.returncode,
                                                                          r.stderr[-2000:]))
    for failure in failures:
        print("FAIL", failure)
    print("layouts=%d failed=%d" % (len(subsets) * len(NAME_LENGTHS), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
