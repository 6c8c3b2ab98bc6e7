#!/usr/bin/env python3
"""scripts/install-deps.sh while another package manager holds apt's lock: run with stand-ins for
dpkg (one package missing) and apt-get (refusing with apt's lock message twice, then done), the
script says it waits, retries, installs and exits 0; a failure of another kind ends it at once.

usage: check_install_deps_lock.py SOURCE_DIR"""
import os
import stat
import subprocess
import sys
import tempfile

FAKE_DPKG = """#!/bin/sh
# Every package is installed but cmake.
[ "$2" = cmake ] && exit 1
echo 'Status: install ok installed'
"""

FAKE_APT = """#!/bin/sh
echo "$@" >> "$FAKE_DIR/apt.log"
n=$(cat "$FAKE_DIR/count" 2>/dev/null || echo 0)
echo $((n + 1)) > "$FAKE_DIR/count"
if [ "$n" -lt "$LOCKED_RUNS" ]; then
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (unattended-upgr)" >&2
  exit 100
fi
[ -n "$OTHER_FAILURE" ] && { echo "E: Unable to locate package cmake" >&2; exit 100; }
exit 0
"""


def write(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def run(source, locked_runs, other_failure=""):
    with tempfile.TemporaryDirectory() as d:
        bin_dir = os.path.join(d, "bin")
        os.mkdir(bin_dir)
        write(os.path.join(bin_dir, "dpkg"), FAKE_DPKG)
        write(os.path.join(bin_dir, "apt-get"), FAKE_APT)
        write(os.path.join(bin_dir, "sudo"), '#!/bin/sh\nexec "$@"\n')
        env = dict(os.environ, PATH=bin_dir + ":" + os.environ["PATH"], FAKE_DIR=d,
                   LOCKED_RUNS=str(locked_runs), OTHER_FAILURE=other_failure, XQFT_APT_LOCK_SLEEP="0")
        p = subprocess.run(["bash", os.path.join(source, "scripts", "install-deps.sh")], env=env,
                           capture_output=True, text=True, timeout=60)
        with open(os.path.join(d, "apt.log")) as f:
            calls = f.read().splitlines()
        return p, calls


def main():
    source = sys.argv[1]
    failures = []

    p, calls = run(source, 2)
    if p.returncode != 0:
        failures.append("held lock: exit %d, stderr %s" % (p.returncode, p.stderr))
    if "waiting" not in p.stdout:
        failures.append("held lock: no word of the wait in %r" % p.stdout)
    if [c.split()[-1] for c in calls] != ["-qq", "-qq", "-qq", "cmake"]:
        failures.append("held lock: apt-get ran as %r" % calls)
    if not all("DPkg::Lock::Timeout=" in c for c in calls):
        failures.append("apt-get not told to wait for the dpkg lock: %r" % calls)

    p, calls = run(source, 0, other_failure="1")
    if p.returncode == 0 or len(calls) != 1 or "waiting" in p.stdout:
        failures.append("another failure: exit %d after %r, stdout %r" % (p.returncode, calls, p.stdout))

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
