#!/usr/bin/env python3
"""A replay must not depend on what earlier runs left in the host library's shader cache, which
playback leaves on: with the cache filled, Mesa's glLinkProgram once crashed now and then when a
restore linked programs whose shaders the trace had given new sources (frame 7 of
shader-cache/random.log, random seed 56: about one run in eight to two). Replays the frame several
times over one cache folder; every run must succeed and give the direct run's image.

usage: check_shader_cache.py BIN_DIR SOURCE_DIR [RUNS]
"""
import os
import subprocess
import sys
import tempfile

bin_dir, source_dir = sys.argv[1], sys.argv[2]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 6
log = os.path.join(source_dir, "tests", "playback", "shader-cache", "random.log")
with tempfile.TemporaryDirectory() as tmp:
    env = dict(os.environ, XQFT_PLAYBACK_WINDOWS="headless", LIBGL_ALWAYS_SOFTWARE="1", GALLIUM_DRIVER="llvmpipe",
               MESA_SHADER_CACHE_DIR=os.path.join(tmp, "cache"), XDG_CACHE_HOME=os.path.join(tmp, "xdg"))
    env.pop("MESA_SHADER_CACHE_DISABLE", None)  # as a user's shell has it
    trace = os.path.join(tmp, "relinked.xqft")
    made = subprocess.run(["python3", os.path.join(source_dir, "tools", "xqftgen.py"), "from-log", log, trace],
                          capture_output=True, text=True)
    if made.returncode != 0:
        sys.exit("from-log failed: " + made.stderr)
    with open(os.path.join(os.path.dirname(log), "random.f7.ppm"), "rb") as f:
        direct = f.read()
    image = os.path.join(tmp, "frame-7.ppm")
    for run in range(1, runs + 1):
        r = subprocess.run([os.path.join(bin_dir, "xqft-dump"), "replay", trace, "--frame", "7", image],
                           capture_output=True, text=True, timeout=600, env=env)
        if r.returncode != 0:
            sys.exit("run %d of replay --frame 7 ended with status %d\n%s" % (run, r.returncode, r.stderr[-2000:]))
        with open(image, "rb") as f:
            if f.read() != direct:
                sys.exit("run %d of replay --frame 7 gave another image than the direct run" % run)
print("%d runs of replay --frame 7 over one shader cache gave the direct run's image" % runs)
