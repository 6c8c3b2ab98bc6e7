#!/usr/bin/env python3
"""The random scenes' programs shared between contexts, as their recorder logs show them: a context
takes up what another context of its share group changed in a program before it draws with it, so
that the direct run draws what GL defines rather than what the host's driver happened to keep.

  uniforms  a context that draws with program P, whose uniforms another context set while P was
            the program this context drew with last, draws with another program first: the driver
            takes P's uniforms up anew when the program changes back, not when it is used again
  copies    a context whose compiled copies of a program (one it linked or drew with) another
            context let go by relinking or deleting it flushes, and then draws with another
            program than the one it drew with last, before its draws: the driver drops its bound
            shaders behind its own cache at that flush
  attached  a context that draws into, clears or copies from a framebuffer object of its own whose
            texture another context changed (its image or parameters, or drew into it) since it
            was attached, attaches it again first
  errors    no ES call is recorded with an error (the scene's own model of the state went wrong)
  record    xqft-record plays the seed to its end

usage: check_random_sharing.py BIN_DIR [--seeds A-B,C,...] [--frames N]
The default seeds: 235 and 657 crashed the recorder before the copies were settled, 32, 150 and 158
drew stale uniforms, 170 drew into a framebuffer whose texture another context had changed; 60821
(30 frames, its own test) deleted a vertex-array object that was not bound and took the bound one
for gone. The exit status is the number of failing seeds.
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_random import ENV, seed_list  # noqa: E402

ES2_FIRST, ES2_LAST = 2000, 2999
DRAWS = ("glDrawArrays", "glDrawElements")
TEXTURE_CHANGES = ("glTexImage2D", "glTexSubImage2D", "glCopyTexImage2D", "glCopyTexSubImage2D", "glGenerateMipmap",
                   "glTexParameteri", "glTexParameterf")
FRAMEBUFFER_USES = DRAWS + ("glClear", "glCopyTexImage2D", "glCopyTexSubImage2D", "glReadPixels")
TEXTURE_2D, CUBE_MAP = 0x0DE1, 0x8513


def binding_target(target):
    """The binding a texture target (a cube map face included) changes the texture of."""
    return TEXTURE_2D if target == TEXTURE_2D else CUBE_MAP


def handle(value):
    return value["v"] if isinstance(value, dict) else value


def violations(lines):
    """What the log does against the two rules: (call number, text)."""
    group = {}        # context -> its share group (the context it shares with, else itself)
    current = None
    in_use, last_drawn = {}, {}  # context -> program
    set_elsewhere = {}           # context -> the program last drawn there whose uniforms another set
    copies = {}                  # context -> programs it linked or drew with
    pending = {}                 # context -> a copy was let go elsewhere: 'pending', then 'flushed'
    unit, bound = {}, {}         # context -> active unit; (context, unit, target) -> texture
    framebuffer = {}             # context -> the framebuffer bound
    attached = {}                # (context, framebuffer) -> {attachment: texture}
    stale = {}                   # (context, framebuffer) -> textures changed elsewhere since attached
    found = []

    def changed(texture):
        """A texture the current context changed: the others' framebuffers attaching it go stale."""
        for other in sharing(current):
            for (ctx, fb), points in attached.items():
                if ctx == other and texture in points.values():
                    stale.setdefault((ctx, fb), set()).add(texture)

    def sharing(ctx):
        return [c for c in group if group[c] == group[ctx] and c != ctx]

    for number, line in enumerate(lines, 1):
        call = json.loads(line)
        f, v = call["f"], call.get("v")
        if call["id"] >= 2000 and call["err"] != 0:
            found.append((number, "errors: %s recorded with error 0x%x" % (f, call["err"])))
        if f == "eglCreateContext":
            ctx, share = handle(v["return"]), handle(v["share_context"])
            group[ctx] = group.get(share, ctx) if share else ctx
            continue
        if f == "eglMakeCurrent":
            current = handle(v["ctx"])
            if pending.get(current) == "pending" and handle(v["draw"]):
                pending[current] = "current"
            continue
        if not (ES2_FIRST <= call["id"] <= ES2_LAST) or current not in group:
            continue
        fb = framebuffer.get(current, 0)
        if f in FRAMEBUFFER_USES and fb and stale.get((current, fb)):
            found.append((number, "attached: %s into framebuffer %d whose texture %s another context changed"
                          % (f, fb, sorted(stale[(current, fb)]))))
        if f == "glActiveTexture":
            unit[current] = v[0]
        elif f == "glBindTexture":
            bound[(current, unit.get(current, 0x84C0), v[0])] = handle(v[1])
        elif f in TEXTURE_CHANGES:
            texture = bound.get((current, unit.get(current, 0x84C0), binding_target(v[0])))
            if texture:
                changed(texture)
        elif f == "glBindFramebuffer":
            framebuffer[current] = handle(v[1])
        elif f == "glFramebufferTexture2D" and fb:
            texture = handle(v[3])
            attached.setdefault((current, fb), {})[v[1]] = texture
            stale.get((current, fb), set()).discard(texture)
        if f in DRAWS + ("glClear",) and fb:
            for texture in set(attached.get((current, fb), {}).values()):
                changed(texture)
        if f == "glFlush" and pending.get(current) == "current":
            pending[current] = "flushed"
        elif f == "glUseProgram":
            in_use[current] = handle(v[0])
        elif f.startswith("glUniform"):
            for other in sharing(current):
                if last_drawn.get(other) == in_use.get(current):
                    set_elsewhere[other] = in_use.get(current)
        elif f in ("glLinkProgram", "glDeleteProgram"):
            program = handle(v[0])
            if f == "glLinkProgram":
                copies.setdefault(current, set()).add(program)
            for other in sharing(current):
                if program in copies.get(other, ()):
                    copies[other].discard(program)
                    pending[other] = "pending"
        elif f in DRAWS:
            program = in_use.get(current)
            if program and set_elsewhere.get(current) == program:
                found.append((number, "uniforms: program %d drawn again after another context set them" % program))
            set_elsewhere.pop(current, None)
            state = pending.get(current)
            if (state == "current" and current in last_drawn) or (state == "flushed" and program == last_drawn.get(current)):
                found.append((number, "copies: program %d drawn first after another context let its copies go"
                              % program))
            if state in ("current", "flushed"):
                pending.pop(current)
            last_drawn[current] = program
            copies.setdefault(current, set()).add(program)
    return found


def main(argv):
    bin_dir = argv[1]

    def option(name, default):
        return argv[argv.index(name) + 1] if name in argv else default

    failing = 0
    for seed in seed_list(option("--seeds", "32,150,158,170,235,657")):
        with tempfile.TemporaryDirectory(prefix="xqft-sharing-") as folder:
            r = subprocess.run([os.path.join(bin_dir, "xqft-record"), "--scene", "random", "--seed", str(seed),
                                "--frames", option("--frames", "8"), "--out", folder],
                               capture_output=True, text=True, timeout=300, env=ENV)
            found = [] if r.returncode == 0 else [(0, "record: xqft-record exit %d" % r.returncode)]
            log = os.path.join(folder, "random.log")
            if os.path.exists(log) and r.returncode == 0:
                with open(log) as f:
                    found += violations(f.read().splitlines())
        for number, text in found:
            print("FAIL seed %d: call %d %s" % (seed, number, text))
        failing += bool(found)
    print("%d failing" % failing)
    return min(failing, 100)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
