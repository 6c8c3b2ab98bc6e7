#!/usr/bin/env python3
"""Puts deliberate faults into the playback, one at a time, and says what catches each: the tests that
name the code it breaks, or else the random scenes' check.

usage: xqft-faults.py --worktree DIR [--baseline FILE] [--seeds A-B] [--jobs J] [--only N,...]
                      [--save-baseline FILE] [--build-jobs J] [--seeds-only]
Each fault is a patch in tools/faults (NN-name.patch) whose header, before the diff, holds:
  Fault:  what the patch breaks, in a line;
  Tests:  the gtest targets that name the code (built, then run through ctest);
  Checks: the scripts of tests/playback that do (run as SCRIPT BIN_DIR SOURCE_DIR), if any.
DIR is a scratch worktree of this checkout (made with `git worktree add --detach DIR` when missing,
and set to this checkout's HEAD), with its own build folder; no patch touches the tree it is run from.
For each patch the scratch tree is reset, the patch applied, only what it needs built (xqft-dump,
xqft-record and the Tests targets), the tests run; a fault no test catches goes to the seeds:
xqft-random-seeds.py --compare-to BASELINE --gained over --seeds (0-999 by default), which stops at
the first seed that fails in a way the unpatched build did not. The baseline is a run saved with
--save over the unpatched build (--save-baseline FILE makes one first, on the seeds given). Without
--baseline, a fault the tests miss is reported as such, the seeds left out. --seeds-only skips the
tests: whether the seeds alone catch a fault a test was written for.
It prints, per fault, what caught it (a test and its first failing case, a check and its first FAIL
line, a seed and its first new failure) or NOT CAUGHT, then the table. The exit status is the number
of faults not caught.
"""
import glob
import os
import re
import subprocess
import sys
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAULTS = os.path.join(SOURCE, "tools", "faults")


def git(*args, cwd=SOURCE, check=True):
    return subprocess.run(["git", *args], cwd=cwd, capture_output=True, text=True, check=check)


def header(path):
    fields = {"Fault": "", "Tests": "", "Checks": ""}
    with open(path) as f:
        for line in f:
            if line.startswith("diff --git"):
                break
            key, _, value = line.partition(":")
            if key in fields:
                fields[key] = value.strip()
    return fields


def scratch_tree(tree):
    """The scratch worktree at this checkout's HEAD, clean, with a configured build folder."""
    head = git("rev-parse", "HEAD").stdout.strip()
    if not os.path.isdir(os.path.join(tree, ".git")) and not os.path.isfile(os.path.join(tree, ".git")):
        git("worktree", "add", "--detach", tree, head)
    git("checkout", "--detach", head, cwd=tree)
    git("reset", "--hard", head, cwd=tree)
    build = os.path.join(tree, "build")
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        # Configured as `make build` does: other flags would miss the objects ccache holds.
        subprocess.run(["cmake", "-G", "Ninja", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DXQFT_WERROR=ON"],
                       env=build_env(tree), check=True, capture_output=True)
    return head, build


def build_env(tree):
    # ccache keys on paths relative to the checkout, so the scratch tree reuses the others' objects.
    return dict(os.environ, CCACHE_BASEDIR=tree, CCACHE_NOHASHDIR="1")


def build(tree, build_dir, targets, jobs):
    r = subprocess.run(["cmake", "--build", build_dir, "-j%d" % jobs, "--target", "xqft-dump", "xqft-record",
                        *targets], env=build_env(tree), capture_output=True, text=True)
    if r.returncode != 0:
        errors = [l for l in r.stdout.splitlines() if "error" in l]
        return "build failed: " + (errors[0] if errors else r.stdout[-300:])
    return None


def run_tests(build_dir, tests, jobs):
    """The first test that fails, with its first failing case, or None."""
    if not tests:
        return None
    r = subprocess.run(["ctest", "-R", "^(%s)$" % "|".join(tests), "-j%d" % jobs, "--output-on-failure"],
                       cwd=build_dir, capture_output=True, text=True)
    if r.returncode == 0:
        return None
    failed = re.findall(r"^\s*\d+ - (\S+) \(([^)]*)\)", r.stdout, re.M)
    cases = re.findall(r"^\[  FAILED  \] (\S+?)(?:,| \(|$)", r.stdout, re.M)
    cases = list(dict.fromkeys(c for c in cases if "." in c))
    name, status = failed[0] if failed else ("ctest", "?")
    # A test that died (a signal, an overflow the C library caught) names no case: its status says how.
    return "%s (%s)" % (name, ", ".join(cases[:4]) + (" ..." if len(cases) > 4 else "") if cases else status)


def run_checks(tree, bin_dir, checks):
    for script in checks:
        path = os.path.join(tree, "tests", "playback", script)
        r = subprocess.run(["python3", path, bin_dir, tree], capture_output=True, text=True,
                           env=dict(os.environ, XQFT_PLAYBACK_WINDOWS="headless", LIBGL_ALWAYS_SOFTWARE="1",
                                    GALLIUM_DRIVER="llvmpipe"))
        if r.returncode != 0:
            fails = [l[5:] for l in r.stdout.splitlines() if l.startswith("FAIL ")]
            return "%s: %s" % (script, (fails[0] if fails else "exit %d" % r.returncode)[:160])
    return None


def run_seeds(tree, bin_dir, baseline, seeds, jobs):
    tool = os.path.join(tree, "tools", "xqft-random-seeds.py")
    started = time.monotonic()
    r = subprocess.run(["python3", tool, bin_dir, "--seeds", seeds, "--jobs", str(jobs), "--compare-to", baseline,
                        "--gained"], capture_output=True, text=True)
    first = re.search(r"^first seed that differs: (\S+)", r.stdout, re.M)
    checked = re.search(r"^seeds=(\d+)", r.stdout, re.M)
    new = re.findall(r"^seed \d+ now: (.*)$", r.stdout, re.M)
    minutes = (time.monotonic() - started) / 60
    if first and first.group(1) != "none":
        return "seed %s (%s; %s seeds, %.0f min)" % (first.group(1), new[0][:140] if new else "?",
                                                     checked.group(1) if checked else "?", minutes), True
    return "NOT CAUGHT by %s seeds of %s (%.0f min)" % (checked.group(1) if checked else "?", seeds, minutes), False


def main(argv):
    def option(name, default=None):
        return argv[argv.index(name) + 1] if name in argv else default

    tree = option("--worktree")
    if not tree:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    tree = os.path.abspath(tree)
    seeds, jobs, build_jobs = option("--seeds", "0-999"), int(option("--jobs", "3")), int(option("--build-jobs", "2"))
    baseline = option("--baseline")
    only = option("--only")
    patches = sorted(glob.glob(os.path.join(FAULTS, "*.patch")))
    if only:
        wanted = only.split(",")
        patches = [p for p in patches if any(os.path.basename(p).startswith(w) for w in wanted)]
    head, build_dir = scratch_tree(tree)
    bin_dir = os.path.join(build_dir, "bin")
    print("faults on %s (%s)" % (head[:7], git("log", "-1", "--format=%s", head).stdout.strip()), flush=True)
    if "--save-baseline" in argv:
        baseline = option("--save-baseline")
        failed = build(tree, build_dir, [], build_jobs)
        if failed:
            print(failed)
            return 2
        subprocess.run(["python3", os.path.join(tree, "tools", "xqft-random-seeds.py"), bin_dir, "--seeds", seeds,
                        "--jobs", str(jobs), "--save", baseline])
    table = []
    for patch in patches:
        name = os.path.basename(patch)[:-len(".patch")]
        fields = header(patch)
        git("reset", "--hard", head, cwd=tree)
        applied = git("apply", patch, cwd=tree, check=False)
        if applied.returncode != 0:
            table.append((name, "patch does not apply: " + applied.stderr.strip()[:120], False))
            print("%s: %s" % table[-1][:2], flush=True)
            continue
        tests, checks = fields["Tests"].split(), fields["Checks"].split()
        if "--seeds-only" in argv:
            tests, checks = [], []
        caught, how = False, build(tree, build_dir, tests, build_jobs)
        if how is None:
            how = run_tests(build_dir, tests, build_jobs) or run_checks(tree, bin_dir, checks)
            caught = how is not None
            if caught:
                how = "test " + how
            elif baseline:
                how, caught = run_seeds(tree, bin_dir, baseline, seeds, jobs)
            else:
                how = "NOT CAUGHT by its tests (seeds not run: no --baseline)"
        table.append((name, how, caught))
        print("%s: %s" % (name, how), flush=True)
    git("reset", "--hard", head, cwd=tree)
    print("\n| fault | caught by |\n|---|---|")
    for name, how, _ in table:
        print("| %s | %s |" % (name, how))
    missed = sum(1 for _, _, caught in table if not caught)
    print("%d of %d faults caught" % (len(table) - missed, len(table)))
    return missed


if __name__ == "__main__":
    sys.exit(main(sys.argv))
