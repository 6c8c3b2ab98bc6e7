"""What the random scenes reach: the call rows the players play, the lines the state probe reads and
the scene's actions, counted over seeds (xqft-random-seeds.py --coverage).

A call row is reached by a seed whose log holds a call of its function. A probed line (its key: the
text before its "=", object names and numbers made alike) is reached by a seed when some frame's
start holds it with another value than a fresh context's (the start of a scene's second frame, the
first left empty: the surface made current and cleared, nothing else; for ES 1.1 an ES 1.1 frame's
start, which sets its matrices and texture environment). An action is reached by a seed that ran it
(the recorder's random.actions).
"""
import glob
import json
import os
import re
import subprocess
import tempfile
from collections import Counter

ROW = re.compile(r'^XQF_(?:RECORD|EFFECT|CUSTOM)\(\s*\w+,\s*(\d+),\s*\d+,\s*"(\w+)",\s*"[^"]*",\s*([^,)]+)[,)]', re.M)
EXT_CASE = re.compile(r'^\s*XQF_(?:CASE|TEST_CASE|CORE_CASE)\((\w+)', re.M)
QUERY = re.compile(r'XQF_QUERY\(\s*\d+,\s*"(\w+)"')
FAMILIES = (("egl", "EGL"), ("es1", "ES 1.1"), ("es2", "ES 2.0"), ("ext", "extensions"))
# What keeps a row from being made here that the host does not say itself.
KNOWN_REASONS = {
    "eglCreatePbufferFromClientBuffer": "EGL takes only OpenVG images as client buffers, and the host has no OpenVG",
    "glShaderBinary": "the host's ES 2.0 offers no shader binary format (GL_NUM_SHADER_BINARY_FORMATS is 0)",
}
# A call's family by its id: EGL 1000s, ES 2.0 2000s, ES 1.1 3000s, extensions 4000s.
FAMILY_OF_THOUSANDS = {1: "egl", 2: "es2", 3: "es1", 4: "ext"}
ES1_VERTEX_ARRAYS = ("glGenVertexArraysOES", "glBindVertexArrayOES", "glDeleteVertexArraysOES")


def played_rows(source):
    """(family, function) of every call row a player plays, in id order: the EGL rows up to
    eglWaitClient (the EGL player takes no later id: the EGL extensions, EGL images among them), the
    ES 1.1 and ES 2.0 rows, none marked not replayed, and the extension rows the extension player
    has a case for."""
    with open(os.path.join(source, "playback", "ext", "ExtPlayer.cpp")) as f:
        ext_cases = set(EXT_CASE.findall(f.read()))
    rows, seen = [], set()
    for family, _ in FAMILIES:
        with open(os.path.join(source, "calls", family, "%sCalls.def" % family.capitalize())) as f:
            text = f.read()
        found = ROW.findall(text)
        last = min((int(number) for number, name, _ in found if name == "eglWaitClient"), default=None)
        for number, name, traits in found:
            if number in seen:
                continue  # another layout of the same function
            seen.add(number)
            if "NotReplayed" in traits or (family == "ext" and name not in ext_cases):
                continue
            if family == "egl" and last is not None and int(number) > last:
                continue
            rows.append((family, name))
    return rows


def probed_fields(source):
    """The labels of the state probe's queries, ES 2.0 then ES 1.1."""
    fields = []
    for api in ("Es2", "Es1"):
        with open(os.path.join(source, "trace", "state", "%sFields.def" % api)) as f:
            fields += ["state " + name for name in QUERY.findall(f.read()) if "state " + name not in fields]
    return fields


def line_key(line):
    """The key of a probed line: the text before its "=" (before its ": " for an object line), with
    hashes and numbers made alike so that the lines of one kind share it."""
    head = line.split(": ", 1)[0] if re.match(r"^\w+ [0-9a-f]{16}: ", line) else line.split("=", 1)[0]
    head = re.sub(r"\b[0-9a-f]{16}\b", "H", head)
    return " ".join(word if word.startswith("0x") else re.sub(r"\d+", "N", word) for word in head.split())


def probe_lines(path):
    """The probed lines of a state file by key, each key's lines sorted."""
    lines = {}
    with open(path) as f:
        for line in f.read().splitlines():
            if line.strip():
                lines.setdefault(line_key(line), []).append(line)
    return {k: sorted(v) for k, v in lines.items()}


def is_es1(lines):
    return "state client_active_texture" in lines


def baseline(bin_dir):
    """The probed lines of a fresh ES 2.0 context and of an ES 1.1 frame's start, each as the second
    frame of a scene whose first does nothing but clear."""
    env = dict(os.environ, XQFT_PLAYBACK_WINDOWS="headless")
    base = {}
    with tempfile.TemporaryDirectory(prefix="xqft-coverage-") as work:
        for api, weights, drop in (("es2", "es1=0,surfaces=0,lone=0,moves=0", "101-199"),
                                   ("es1", "es1=5,surfaces=0,lone=0,moves=0", "101-199,201-299")):
            folder = os.path.join(work, api)
            os.makedirs(folder)
            subprocess.run([os.path.join(bin_dir, "xqft-record"), "--scene", "random", "--out", folder, "--seed", "1",
                            "--frames", "2", "--weights", weights, "--drop", drop],
                           capture_output=True, timeout=300, env=env, check=True)
            base[api] = probe_lines(os.path.join(folder, "random.f2.state"))
    return base


def reached(folder, base):
    """What one recorded seed reached: {"calls": set, "fields": set, "actions": set}."""
    calls, fields, actions = set(), set(), set()
    log = os.path.join(folder, "random.log")
    if os.path.exists(log):
        with open(log) as f:
            for line in f:
                call = json.loads(line)
                # Mesa's ES 1.1 contexts refuse the vertex array functions they list: not made.
                if not (call["f"] in ES1_VERTEX_ARRAYS and call["err"]):
                    calls.add((FAMILY_OF_THOUSANDS.get(call["id"] // 1000), call["f"]))
    for path in glob.glob(os.path.join(folder, "random.f*.state")):
        lines = probe_lines(path)
        fresh = base["es1" if is_es1(lines) else "es2"]
        for key in set(lines) | set(fresh):
            if lines.get(key, []) != fresh.get(key, []):
                fields.add(key)
    path = os.path.join(folder, "random.actions")
    if os.path.exists(path):
        with open(path) as f:
            actions = {line.split(" ", 1)[1].strip() for line in f if " " in line}
    return {"calls": calls, "fields": fields, "actions": actions}


class Tally:
    """Seeds that reached each call, field and action."""

    def __init__(self):
        self.seeds = 0
        self.counts = {"calls": Counter(), "fields": Counter(), "actions": Counter()}

    def add(self, one):
        self.seeds += 1
        for kind, names in one.items():
            self.counts[kind].update(names)


def host_reasons(bin_dir):
    """Why the host cannot make a function, where `xqft-dump host` says: an extension it lists not,
    or an entry point it does not give."""
    env = dict(os.environ, XQFT_PLAYBACK_WINDOWS="headless")
    r = subprocess.run([os.path.join(bin_dir, "xqft-dump"), "host"], capture_output=True, text=True, timeout=120,
                       env=env)
    reasons = {}
    for line in r.stdout.splitlines():
        m = re.match(r"^(ES[12]) extension=(\S+) listed=(\d) (.*)$", line)
        if not m:
            continue
        api, extension, listed, entries = m.groups()
        for entry in entries.split():
            name, _, state = entry.partition("=")
            if listed == "0" or state != "set":
                why = "%s: the host's %s lists no %s" % (name, "ES 1.1" if api == "ES1" else "ES 2.0", extension)
                reasons.setdefault(name, []).append(why)
    return {name: "; ".join(why) for name, why in reasons.items()}


def actions_of(bin_dir):
    """Every action the scene has, as its --list names them (the random scene's kinds are not listed;
    the actions come from what the seeds ran and the recorder's table of names)."""
    r = subprocess.run([os.path.join(bin_dir, "xqft-record"), "--random-actions"], capture_output=True, text=True,
                       timeout=60)
    return [line.strip() for line in r.stdout.splitlines() if line.strip()]


def report(tally, source, bin_dir, out, base=None):
    """The coverage lines: per call row, probed field and action, the seeds that reached it; then what
    none reached, with the reason where one is known. The probed fields are the probe's queries and
    every key of the fresh states `base` (baseline()), so that a key no seed changed is named too."""
    seeds = max(tally.seeds, 1)
    reasons = dict(KNOWN_REASONS)
    reasons.update(host_reasons(bin_dir))
    fresh = set(key for lines in (base or {}).values() for key in lines)
    sections = (
        ("call", [(family, (family, name)) for family, name in played_rows(source)], "calls"),
        ("field", [("probe", key) for key in sorted(set(line_key(f) for f in probed_fields(source)) | fresh |
                                                    set(tally.counts["fields"]))], "fields"),
        ("action", [("scene", name) for name in actions_of(bin_dir)], "actions"),
    )
    for label, items, kind in sections:
        counts = tally.counts[kind]
        made = [item for item in items if counts[item[1]]]
        out.write("coverage %ss: %d of %d reached by %d seeds\n" % (label, len(made), len(items), tally.seeds))
        for group, key in items:
            count = counts[key]
            name = key[1] if isinstance(key, tuple) else key
            line = "%s %s %s seeds=%d (%.0f%%)" % (label, group, name, count, 100.0 * count / seeds)
            if not count:
                line += " NOT REACHED" + (": " + reasons[name] if name in reasons else "")
            out.write(line + "\n")
