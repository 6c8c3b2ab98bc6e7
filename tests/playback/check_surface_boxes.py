#!/usr/bin/env python3
"""The viewport and scissor box a context takes from the first surface it is made current with, and
boxes a program sets empty or wider than its window: each case of CASES is a trace written from
call-log lines (`xqftgen.py from-log`), on each API the case names. Every frame replayed alone
(`replay --frame N`) and analysed in the case's orders (`analyse --frames ...`) must give the image
`replay --frame N --from-start` gives; a case with a `drawn` rule also checks that image against
what GL draws, and one with `highlight` analyses the highlight of frame 1 (alone and with the
overdraw), which must equal that of frame 2, drawn by the same calls.

usage: check_surface_boxes.py BIN_DIR SOURCE_DIR [--cases a,b]
The exit status is the number of failures (at most 100).
"""
import json
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from check_scenes import Runner, read_ppm, same_file  # noqa: E402
from xqftlib import egl, es1, es2  # noqa: E402

GL_SCISSOR_TEST = 0x0C11
GL_COLOR_BUFFER_BIT = 0x4000
GL_FLOAT = 0x1406
GL_TRIANGLES = 4
GL_VERTEX_ARRAY = 0x8074
EGL_SUCCESS = 0x3000
RED, GREEN, BLUE, GREY = (1, 0, 0), (0, 1, 0), (0, 0, 1), (0.25, 0.25, 0.25)
FULL = (-1, -1, 1, 1)


def frames(count, *calls):
    """`count` frames of the same calls."""
    return [list(calls)] * count


# Each case: its frames (lists of actions, each frame ending with its swap), the APIs it runs on, and
# the analysis orders checked. Actions: ("window", name, width, height) (a window made again under a
# name is on the same native window), ("destroy", name),
# ("context", name), ("current", surface, context) (None: no surface, or none current), ("viewport",
# x, y, w, h), ("scissor", x, y, w, h), ("scissor-test", on), ("clear", colour), ("quad", (x0, y0, x1,
# y1) in device coordinates, colour), ("swap", surface), ("pixmap", name, width, height) (a pixmap surface,
# which the player does not make: a context made current on it draws where no frame reads), ("copy",
# pixmap) (its colour copied out to its native pixmap).
START = [("context", "a"), ("window", "w", 64, 64), ("current", "w", "a")]
CASES = {
    # An empty scissor box (a clip rectangle left empty): the quad is scissored away in every frame.
    "empty-scissor": {
        "frames": [START + [("clear", GREY), ("scissor-test", True), ("scissor", 0, 0, 0, 0),
                            ("quad", FULL, RED), ("swap", "w")]] +
        frames(2, ("scissor-test", False), ("clear", BLUE), ("scissor-test", True), ("quad", FULL, RED),
               ("swap", "w")),
        "orders": ("2", "1,2", "2,1,2", "3,2"),
    },
    # The same box in frames that draw over what the frames before left (never a clear): their starts
    # hold the window's image.
    "empty-scissor-kept": {
        "frames": [(START if k == 0 else []) +
                   [("scissor-test", False), ("quad", (-1 + k * 0.25, -1, -0.75 + k * 0.25, -0.75), GREEN),
                    ("scissor-test", True), ("scissor", 0, 0, 0, 0), ("quad", FULL, RED), ("swap", "w")]
                   for k in range(7)],
        "orders": ("7,3,6,2", "4,7,4"),
    },
    # An empty viewport (a minimised window) is drawn through as recorded: nothing.
    "empty-viewport": {
        "frames": [START + [("viewport", 0, 0, 0, 0), ("clear", GREY), ("quad", FULL, RED), ("swap", "w")]] +
        frames(2, ("clear", BLUE), ("quad", FULL, RED), ("swap", "w")),
        "orders": ("2", "1,2", "3,1"),
    },
    # One context over two windows, the viewport never set: it stays the first window's size.
    "two-windows": {
        "frames": [[("context", "a"), ("window", "w", 64, 64), ("window", "v", 32, 48), ("current", "w", "a"),
                    ("clear", GREY), ("quad", (-1, -1, 0, 0), RED), ("swap", "w")],
                   [("current", "v", "a"), ("clear", BLUE), ("quad", (-1, -1, 0, 0), RED), ("swap", "v")],
                   [("clear", GREY), ("quad", (-1, -1, 0, 0), GREEN), ("swap", "v")],
                   [("current", "w", "a"), ("clear", BLUE), ("quad", (-1, -1, 0, 0), GREEN), ("swap", "w")]],
        "orders": ("3", "1,2,3,4", "3,2", "4,3"),
    },
    # A window destroyed and made again (at the destroyed surface's handle) smaller; a second context
    # makes the trace switch contexts. The first context's viewport stays 64 x 64: its quad in the
    # upper right quarter falls beyond the 32 x 32 window. Frame 6 starts drawing with no make-current
    # of its own, under the context frame 1 ends with current on the window destroyed since.
    "window-remade": {
        "frames": [START + [("clear", GREY), ("quad", (0, 0, 1, 1), RED), ("swap", "w")],
                   [("context", "b"), ("current", "w", "b"), ("clear", BLUE), ("quad", (-1, -1, 0, 0), GREEN),
                    ("swap", "w")],
                   [("current", None, None), ("destroy", "w"), ("window", "w", 32, 32), ("current", "w", "a"),
                    ("clear", GREY), ("quad", (0, 0, 1, 1), RED), ("swap", "w")]] +
        frames(2, ("current", "w", "b"), ("clear", BLUE), ("current", "w", "a"), ("quad", (0, 0, 1, 1), RED),
               ("quad", (-1, -1, 0, 0), GREEN), ("swap", "w")) +
        [[("clear", GREY), ("quad", (0, 0, 1, 1), RED), ("swap", "w")]],
        "orders": ("1,2,3,4,5", "4", "5,4", "2,5", "1,6"),
    },
    # A viewport wider than the window (a zoomed view) on a host window of the recorded size: GL draws
    # the middle quad as a 32 x 32 square from (16, 16).
    "wide-viewport": {
        "frames": [START + [("viewport", -32, -32, 128, 128), ("clear", GREY), ("quad", (-0.25, -0.25, 0.25, 0.25), RED),
                            ("swap", "w")]] +
        frames(2, ("clear", BLUE), ("quad", (-0.25, -0.25, 0.25, 0.25), RED), ("swap", "w")),
        "orders": ("2", "3,1"),
        "drawn": (RED, (16, 16, 48, 48)),
    },
    # A pixmap surface drawn by the window's context over two frames, its colour copied out, then
    # destroyed: the viewport the context set there goes on to the window, whose quad fills the 16 x 16
    # box at its lower left.
    "pixmap": {
        "frames": [START + [("pixmap", "p", 16, 16), ("clear", GREY), ("quad", FULL, RED), ("swap", "w")],
                   [("current", "p", "a"), ("viewport", 0, 0, 16, 16), ("clear", BLUE), ("quad", FULL, RED),
                    ("copy", "p"), ("current", "w", "a"), ("clear", GREY), ("quad", FULL, GREEN), ("swap", "w")],
                   [("current", "p", "a"), ("quad", FULL, RED), ("copy", "p"), ("current", "w", "a"),
                    ("destroy", "p"), ("clear", GREY), ("quad", FULL, GREEN), ("swap", "w")]],
        "orders": ("2", "3,2", "1,3"),
        "drawn": (GREEN, (0, 48, 16, 64)),
        "frames drawn": (2, 3),
    },
    # Two frames of the same calls: the highlight of the first draw shows each whole, tinted.
    "highlight": {
        "frames": [START + [("clear", GREY), ("quad", (-1, -1, 0, 0), RED), ("quad", (0, 0, 1, 1), GREEN),
                            ("swap", "w")]] +
        frames(1, ("clear", GREY), ("quad", (-1, -1, 0, 0), RED), ("quad", (0, 0, 1, 1), GREEN), ("swap", "w")),
        "apis": (2,),
        "orders": ("2,1",),
        "highlight": True,
    },
}

CONFIG_ATTRIBS = [12320, 32, 12324, 8, 12323, 8, 12322, 8, 12321, 8, 12325, 24, 12326, 8, 12327, 12344, 12328, 1024,
                  12329, 0, 12337, 0, 12338, 0, 12339, 5, 12340, 12344, 12349, 0, 12350, 0, 12351, 12430, 12352, 77,
                  12354, 77, 12344]
VERTEX = "attribute vec4 p;\nattribute vec4 c;\nvarying vec4 v;\nvoid main() { gl_Position = p; v = c; }\n"
FRAGMENT = "precision mediump float;\nvarying vec4 v;\nvoid main() { gl_FragColor = v; }\n"


def ids(names):
    return {name: rid for rid, name in names.items()}


EGL_IDS, ES1_IDS, ES2_IDS = dict(egl.ID), ids(es1.NAMES), ids(es2.NAMES)


class Log:
    """The call-log lines of one case on one API, as xqft-record writes them."""

    def __init__(self, api):
        self.api, self.lines = api, []
        self.gl = ES1_IDS if api == 1 else ES2_IDS
        self.display, self.config = {"o": "display", "v": 0x1000}, {"o": "config", "v": 0x2000}
        self.contexts, self.surfaces, self.windows, self.pixmaps = {}, {}, {}, {}
        self.made = 0
        self.context = None
        self.ready = set()  # contexts whose program and arrays are set up
        self.pointer = 0x10000000
        self.frame = 0
        self.egl("eglGetDisplay", {"return": self.display, "NativeDisplayType": 0})
        self.egl("eglInitialize", {"return": 1, "dpy": self.display, "major_v": [1], "minor_v": [4]})
        self.egl("eglBindAPI", {"return": 1, "api": 0x30A0})
        self.egl("eglChooseConfig", {"return": 1, "dpy": self.display, "attrib_list": [12344], "configs": [self.config],
                                     "config_size": 1, "num_config": [1]})

    def egl(self, name, values):
        self.lines.append({"id": EGL_IDS[name], "f": name, "err": EGL_SUCCESS, "v": values})

    def call(self, name, *values, **extra):
        line = {"id": self.gl[name], "f": name, "err": 0, "v": list(values)}
        line.update(extra)
        self.lines.append(line)

    def handle(self, kind, value):
        return {"o": kind, "v": value}

    def act(self, action):
        kind, args = action[0], action[1:]
        if kind == "context":
            self.made += 1
            self.contexts[args[0]] = self.handle("context", 0x3000 + self.made)
            self.egl("eglCreateContext", {"return": self.contexts[args[0]], "dpy": self.display, "config": self.config,
                                          "share_context": self.handle("context", 0), "attrib_list": [12440, self.api, 12344],
                                          "attrib_list_config": CONFIG_ATTRIBS})
        elif kind == "window":
            name, width, height = args[:3]
            self.made += 1
            self.surfaces[name] = self.handle("surface", 0x4000 + self.made)
            native = self.windows.setdefault(name, 0x55 + len(self.windows))
            self.egl("eglCreateWindowSurface", {"return": self.surfaces[name], "dpy": self.display, "config": self.config,
                                                "win": [self.handle("window", native), width, height],
                                                "attrib_list": None, "surface_attribs": CONFIG_ATTRIBS})
        elif kind == "pixmap":
            name, width, height = args
            self.made += 1
            self.surfaces[name] = self.handle("surface", 0x4000 + self.made)
            self.pixmaps[name] = [self.handle("pixmap", 0x77 + len(self.pixmaps)), "%dx%d" % (width, height)]
            self.egl("eglCreatePixmapSurface", {"return": self.surfaces[name], "dpy": self.display,
                                                "config": self.config, "pixmap": self.pixmaps[name],
                                                "attrib_list": None})
        elif kind == "copy":
            self.egl("eglCopyBuffers", {"return": 1, "dpy": self.display, "surface": self.surfaces[args[0]],
                                        "target": self.pixmaps[args[0]]})
        elif kind == "destroy":
            self.egl("eglDestroySurface", {"return": 1, "dpy": self.display, "surface": self.surfaces[args[0]]})
        elif kind == "current":
            surface = self.surfaces[args[0]] if args[0] else self.handle("surface", 0)
            self.context = args[1]
            self.egl("eglMakeCurrent", {"return": 1, "dpy": self.display, "draw": surface, "read": surface,
                                        "ctx": self.contexts[args[1]] if args[1] else self.handle("context", 0),
                                        "config": self.config, "attribs": CONFIG_ATTRIBS})
        elif kind == "swap":
            self.frame += 1
            self.egl("eglSwapBuffers", {"return": 1, "dpy": self.display, "surface": self.surfaces[args[0]],
                                        "frame": self.frame, "width": 0, "height": 0})
        elif kind in ("viewport", "scissor"):
            self.call("glViewport" if kind == "viewport" else "glScissor", *args)
        elif kind == "scissor-test":
            self.call("glEnable" if args[0] else "glDisable", GL_SCISSOR_TEST)
        elif kind == "clear":
            self.call("glClearColor", *args[0], 1)
            self.call("glClear", GL_COLOR_BUFFER_BIT)
        elif kind == "quad":
            self.quad(*args)
        else:
            raise ValueError(kind)

    def set_up(self):
        """The program (ES 2.0) and the vertex array switch of the current context, once."""
        if self.context in self.ready:
            return
        self.ready.add(self.context)
        if self.api == 1:
            self.call("glEnableClientState", GL_VERTEX_ARRAY)
            return
        base = 10 * len(self.ready)
        program = self.handle("program", base + 3)
        for k, (kind, source) in enumerate(((0x8B31, VERTEX), (0x8B30, FRAGMENT))):
            shader = self.handle("shader", base + 1 + k)
            self.call("glCreateShader", shader, kind)
            self.call("glShaderSource", shader, 1, {"p": self.next_pointer(), "a": [{"p": self.next_pointer(), "s": source}]},
                      {"p": self.next_pointer(), "a": [len(source)]})
            self.call("glCompileShader", shader)
        self.call("glCreateProgram", program)
        self.call("glAttachShader", program, self.handle("shader", base + 1))
        self.call("glAttachShader", program, self.handle("shader", base + 2))
        for index, name in enumerate(("p", "c")):
            self.call("glBindAttribLocation", program, index, {"p": self.next_pointer(), "s": name})
        self.call("glLinkProgram", program)
        self.call("glUseProgram", program)
        self.call("glEnableVertexAttribArray", 0)

    def next_pointer(self):
        self.pointer += 0x10000
        return self.pointer

    def quad(self, corners, colour):
        self.set_up()
        x0, y0, x1, y1 = corners
        block = struct.pack("<12f", x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1).hex()
        pointer = self.next_pointer()
        if self.api == 1:
            self.call("glColor4f", *colour, 1)
            self.call("glVertexPointer", 2, GL_FLOAT, 0, pointer)
        else:
            self.call("glVertexAttrib4f", 1, *colour, 1)
            self.call("glVertexAttribPointer", 0, 2, GL_FLOAT, 0, 0, pointer)
        self.call("glDrawArrays", mode=GL_TRIANGLES, count=6, first=0, blocks=[{"p": pointer, "hex": block}])
        self.lines[-1].pop("v")


def write_trace(runner, name, case, api):
    log = Log(api)
    for frame in case["frames"]:
        for action in frame:
            log.act(action)
    path = os.path.join(runner.work, name + ".log")
    with open(path, "w") as f:
        f.writelines(json.dumps(line) + "\n" for line in log.lines)
    trace = os.path.join(runner.work, name + ".xqft")
    runner.run(sys.executable, os.path.join(runner.source, "tools", "xqftgen.py"), "from-log", path, trace)
    return trace


def from_start(runner, trace, name):
    cache = {}

    def truth(frame):
        if frame not in cache:
            cache[frame] = os.path.join(runner.work, "%s.start.%d.ppm" % (name, frame))
            runner.dump("replay", trace, "--frame", str(frame), "--from-start", cache[frame])
        return cache[frame]
    return truth


def check_drawn(runner, name, image, rule):
    """The pixels of the colour `rule` names lie exactly in its box (x0, y0, x1, y1), rows from the top."""
    colour, (x0, y0, x1, y1) = rule
    if not os.path.exists(image):
        runner.fail("%s: no image" % name)  # the replay failed (already told)
        return
    width, height, pixels = read_ppm(image)
    want = bytes(round(255 * c) for c in colour)
    found = {(i % width, i // width) for i in range(width * height) if pixels[3 * i:3 * i + 3] == want}
    expected = {(x, y) for x in range(x0, x1) for y in range(y0, y1)}
    if found != expected:
        runner.fail("%s: %d pixels of the quad, %d expected in (%d, %d)-(%d, %d)" % (
            name, len(found), len(expected), x0, y0, x1, y1))


def check_highlight(runner, name, trace):
    for options in (["--option", "32=1"], ["--option", "32=1", "--option", "4=1"]):
        images = []
        for frame in (1, 2):
            images.append(os.path.join(runner.work, "%s.lit.%d.ppm" % (name, frame)))
            runner.dump("analyse", trace, "--frame", str(frame), images[-1], "--range", "1", "1", *options)
        if not same_file(images[0], images[1]):
            runner.fail("%s: analyse %s of frame 1 differs from frame 2's, drawn by the same calls" % (
                name, " ".join(options)))


def check_case(runner, name, case, api):
    what = "%s (ES %s)" % (name, "1.1" if api == 1 else "2.0")
    trace = write_trace(runner, "%s-es%d" % (name, api), case, api)
    truth = from_start(runner, trace, "%s-es%d" % (name, api))
    count = len(case["frames"])
    for frame in range(1, count + 1):
        alone = os.path.join(runner.work, "alone.ppm")
        runner.dump("replay", trace, "--frame", str(frame), alone)
        if not same_file(alone, truth(frame)):
            runner.fail("%s: replay --frame %d differs from the replay from the start" % (what, frame))
    for order in case["orders"]:
        out = os.path.join(runner.work, "%s-es%d-%s" % (name, api, order.replace(",", "-")))
        os.makedirs(out, exist_ok=True)
        runner.dump("analyse", trace, "--frames", order, out)
        for frame in sorted({int(f) for f in order.split(",")}):
            if not same_file(os.path.join(out, "frame-%d.ppm" % frame), truth(frame)):
                runner.fail("%s: frame %d of analyse --frames %s differs from the replay from the start" % (
                    what, frame, order))
    if "drawn" in case:
        for frame in case.get("frames drawn", range(1, count + 1)):
            check_drawn(runner, "%s frame %d from the start" % (what, frame), truth(frame), case["drawn"])
    if case.get("highlight"):
        check_highlight(runner, what, trace)


def main(argv):
    only = None
    if "--cases" in argv:
        only = argv[argv.index("--cases") + 1].split(",")
    with tempfile.TemporaryDirectory(prefix="xqft-boxes-") as work:
        runner = Runner(argv[1], argv[2], "headless", work)
        for name, case in CASES.items():
            if only and name not in only:
                continue
            for api in case.get("apis", (2, 1)):
                check_case(runner, name, case, api)
        print("%d failures" % len(runner.failures))
        return min(len(runner.failures), 100)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
