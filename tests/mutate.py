#!/usr/bin/env python3
"""A small mutation pass: flips one comparison or changes one constant at a
time in the maze walk, the music and the machine's devices, rebuilds, and
runs the fast tests; a mutant that every test survives is reported.

    tests/mutate.py [--build DIR] [--jobs N] [--only SUBSTRING] [--list] [--slow]
                    [--resume LOG] [--again REPORT]

The sources are copied (as tracked, with any local edits) into DIR/src and
built in DIR/build, so the working tree stays untouched and usable. Kinds of
mutant: `<` <-> `<=`, `>` <-> `>=`, `==` <-> `!=` (binary operators, written
with a space each side), and an integer constant n -> n + 1. Constants in
table rows (three or more on a line) are left alone: those are data, and the
data tests cover them. A mutant that does not compile is not counted; one
whose object file is the original's byte for byte (the compiler folded the
change away) is counted apart as equivalent and not tested. A test that
fails is run once more, so a test that fails now and then under load does
not count as a kill. The fast tests
are the CTest tests of the programs that run the mutated code (TESTED_BY),
but not the window's (real time, an X server) nor those over FAST_LIMIT_S
seconds in a first full run's timings.

Slow (tens of minutes): not part of `make test` or CI.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time

FOLDERS = ["game/maze", "game/music", "platform/devices"]
# The test programs that run code of each folder: the game's code runs only
# in the game; the devices run under every program.
TESTED_BY = {"game/": ("game.",), "platform/": ("platform.", "game.", "picview.")}
FAST_LIMIT_S = 2.0
SWAP = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
NUMBER = re.compile(r"(0[xX][0-9A-Fa-f']+|[0-9][0-9']*)([uUlL]*)")


def code_spans(line):
    """(start, end) spans of the line that are code: not comments, strings or characters."""
    spans, i, start, n = [], 0, 0, len(line)
    while i < n:
        ch = line[i]
        if line.startswith("//", i):
            break
        if ch == '"' or (ch == "'" and not (i > 0 and line[i - 1].isalnum())):
            spans.append((start, i))
            j = i + 1
            while j < n and line[j] != ch:
                j += 2 if line[j] == "\\" else 1
            i = start = j + 1
            continue
        i += 1
    spans.append((start, min(i, n)))
    return [(a, b) for a, b in spans if b > a]


def mutants_of(path, text):
    """Every mutant of one file: (line number, column, original, replacement)."""
    found = []
    for number, line in enumerate(text.split("\n"), 1):
        stripped = line.strip()
        if stripped.startswith("#") or "static_assert" in line or stripped.startswith("//"):
            continue
        spans = code_spans(line)
        literals = []
        for a, b in spans:
            part = line[a:b]
            for m in re.finditer(r"(?<=\s)(<=|>=|==|!=|<|>)(?=\s)", part):
                found.append((number, a + m.start(), m.group(1), SWAP[m.group(1)]))
            for m in NUMBER.finditer(part):
                s = a + m.start()
                if s > 0 and (line[s - 1].isalnum() or line[s - 1] in "_.'"):
                    continue
                e = a + m.end()
                if e < len(line) and (line[e].isalnum() or line[e] in "._"):
                    continue
                literals.append((s, m.group(0), m.group(1), m.group(2)))
        if len(literals) >= 3:
            continue  # a row of a table
        for s, whole, digits, suffix in literals:
            plain = digits.replace("'", "")
            value = int(plain, 16) if plain[:2] in ("0x", "0X") else int(plain, 8 if len(plain) > 1 and plain[0] == "0" else 10)
            new = (hex(value + 1) if plain[:2] in ("0x", "0X") else str(value + 1)) + suffix
            found.append((number, s, whole, new))
    return found


def apply(text, mutant):
    number, col, old, new = mutant
    lines = text.split("\n")
    line = lines[number - 1]
    assert line[col:col + len(old)] == old, (number, col, old)
    lines[number - 1] = line[:col] + new + line[col + len(old):]
    return "\n".join(lines)


def run(cmd, cwd=None, timeout=None):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=timeout)


def objects_of(build, path):
    """The object files compiled from path (an absolute source path)."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    objects = []
    for e in entries:
        if os.path.realpath(e["file"]) == os.path.realpath(path):
            out = e.get("output") or re.search(r"-o (\S+)", e["command"]).group(1)
            objects.append(os.path.join(e["directory"], out))
    return objects


def read_all(paths):
    data = []
    for p in paths:
        with open(p, "rb") as f:
            data.append(f.read())
    return data


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(here, "build-mutate"))
    ap.add_argument("--jobs", default=os.environ.get("JOBS", "4"))
    ap.add_argument("--only", default="", help="only files whose path contains this (or one of a,b,...)")
    ap.add_argument("--list", action="store_true", help="only count and list the mutants")
    ap.add_argument("--slow", action="store_true",
                    help="run the slow tests too (all but the window's)")
    ap.add_argument("--resume", metavar="LOG",
                    help="take the verdicts a stopped run printed into LOG as they stand")
    ap.add_argument("--again", metavar="REPORT",
                    help="only the mutants a previous run's report says lived")
    args = ap.parse_args()

    files = []
    tracked = run(["git", "ls-files"], cwd=here).stdout.split()
    for rel in tracked:
        wanted = any(part in rel for part in args.only.split(","))
        if any(rel.startswith(folder + "/") for folder in FOLDERS) and rel.endswith(".cpp") and wanted:
            files.append(rel)
    plan = []
    for rel in files:
        with open(os.path.join(here, rel)) as f:
            plan += [(rel, m) for m in mutants_of(rel, f.read())]
    if args.again:
        with open(args.again) as f:
            wanted = {line.split("    ")[0].strip() for line in f if line.startswith("  ")}
        plan = [(rel, m) for rel, m in plan if f"{rel}:{m[0]}:{m[1] + 1}: {m[2]} -> {m[3]}" in wanted]
    print(f"{len(plan)} mutants in {len(files)} files")
    if args.list:
        for rel, (number, col, old, new) in plan:
            print(f"{rel}:{number}:{col + 1}: {old} -> {new}")
        return 0

    src, build = os.path.join(args.build, "src"), os.path.join(args.build, "build")
    os.makedirs(src, exist_ok=True)
    # Only what differs is copied (a run stopped midway leaves a mutant
    # behind), and with a fresh time, so the build sees it.
    for rel in tracked:
        origin, copy = os.path.join(here, rel), os.path.join(src, rel)
        if os.path.isfile(origin) and not (os.path.isfile(copy) and read_all([origin]) == read_all([copy])):
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            shutil.copyfile(origin, copy)
            shutil.copymode(origin, copy)
    keep = {os.path.normpath(rel) for rel in tracked}
    for top, _, names in os.walk(src):
        for name in names:
            rel = os.path.relpath(os.path.join(top, name), src)
            if rel not in keep:
                os.remove(os.path.join(top, name))
    if run(["cmake", "-S", src, "-B", build, "-DKITTY_TESTS=ON"]).returncode != 0:
        sys.exit("configure failed")
    if run(["cmake", "--build", build, "-j", args.jobs]).returncode != 0:
        sys.exit("the unmutated tree does not build")
    # The fast tests, by the timings of one full run of them.
    listed = run(["ctest", "--test-dir", build, "-N"]).stdout
    names = re.findall(r"Test +#\d+: (\S+)", listed)
    names = [n for n in names if not n.startswith(("window.", "tests."))]
    first = run(["ctest", "--test-dir", build, "-j", args.jobs, "--repeat", "until-pass:2",
                 "-R", "^(" + "|".join(map(re.escape, names)) + ")$"])
    if "100% tests passed" not in first.stdout:
        sys.exit("the unmutated tree fails its tests:\n" + first.stdout[-3000:])
    times = {}
    with open(os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")) as f:
        for row in f:
            parts = row.split()
            if len(parts) == 3:
                times[parts[0]] = float(parts[2])
    fast = [n for n in names if args.slow or times.get(n, 0) <= FAST_LIMIT_S]
    print(f"fast tests: {len(fast)} of {len(names)} (each under {FAST_LIMIT_S} s)")

    def fast_regex(rel):
        prefixes = next(v for k, v in TESTED_BY.items() if rel.startswith(k))
        return "^(" + "|".join(re.escape(n) for n in fast if n.startswith(prefixes)) + ")$"

    known = {}
    if args.resume:
        with open(args.resume) as f:
            for line in f:
                m = re.match(r"\[\d+/\d+ \d+ s\] (killed|lived|equivalent|no build): (.*)$", line.rstrip("\n"))
                if m:
                    known[m.group(2)] = m.group(1)
    shorts = {}
    for rel, (number, _, old, new) in plan:
        key = f"{rel}:{number}: {old} -> {new}"
        shorts[key] = shorts.get(key, 0) + 1
    counts = {"killed": 0, "lived": 0, "equivalent": 0, "no build": 0}
    lived = []
    started = time.time()
    for k, (rel, mutant) in enumerate(plan, 1):
        path = os.path.join(src, rel)
        with open(path) as f:
            original = f.read()
        objects = objects_of(build, path)
        before = read_all(objects)
        number, col, old, new = mutant
        label = f"{rel}:{number}:{col + 1}: {old} -> {new}"
        short = f"{rel}:{number}: {old} -> {new}"  # as older logs name it, where that is unique
        if label in known or (short in known and shorts[short] == 1):
            verdict = known.get(label) or known[short]
            counts[verdict] += 1
            if verdict == "lived":
                lived.append(label + "    " + original.split("\n")[number - 1].strip())
            print(f"[{k}/{len(plan)} {time.time() - started:.0f} s] {verdict}: {label}", flush=True)
            continue
        try:
            with open(path, "w") as f:
                f.write(apply(original, mutant))
            if run(["cmake", "--build", build, "-j", args.jobs]).returncode != 0:
                verdict = "no build"
            elif read_all(objects) == before:
                verdict = "equivalent"
            else:
                tests = run(["ctest", "--test-dir", build, "-j", args.jobs, "--stop-on-failure", "--timeout", "40" if args.slow else "15",
                             "--repeat", "until-pass:2",
                             "-R", fast_regex(rel)])
                verdict = "lived" if tests.returncode == 0 else "killed"
        finally:
            with open(path, "w") as f:
                f.write(original)
        counts[verdict] += 1
        if verdict == "lived":
            lived.append(label + "    " + original.split("\n")[number - 1].strip())
        print(f"[{k}/{len(plan)} {time.time() - started:.0f} s] {verdict}: {label}", flush=True)
    run(["cmake", "--build", build, "-j", args.jobs])  # back to the original objects

    print(f"\n{len(plan)} mutants: " + ", ".join(f"{v} {k}" for k, v in counts.items()))
    print("lived:" if lived else "none lived")
    for line in lived:
        print("  " + line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
