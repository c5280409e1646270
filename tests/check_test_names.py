#!/usr/bin/env python3
"""Checks the names CTest shows for the GoogleTest cases.

Arguments: pairs PREFIX PROGRAM. Every case of every program must have a name
that is short enough for a ctest line to fit 120 columns, made only of
letters, digits, '_', '.' and '/', so that it never carries a parameter's
printed value and stays the same from one build to the next, and no suite
may appear in two programs.
"""
import re
import subprocess
import sys

LONGEST = 72  # ctest adds about 46 columns: count, number, dots, status, time
NAME = re.compile(r"^[A-Za-z0-9_./]+$")


def cases(program):
    listing = subprocess.run([program, "--gtest_list_tests"], check=True,
                             capture_output=True, text=True).stdout
    suite = None
    for line in listing.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            suite = line.split()[0].rstrip(".")
            continue
        # "  Case  # GetParam() = ..." : the value's print is not part of the name.
        yield suite, line.split("#")[0].strip()


def main(args):
    faults = []
    owner = {}
    for prefix, program in zip(args[0::2], args[1::2]):
        for suite, case in cases(program):
            name = f"{prefix}.{suite}.{case}"
            if len(name) > LONGEST:
                faults.append(f"{name}: {len(name)} characters, at most {LONGEST}")
            if not NAME.match(name):
                faults.append(f"{name}: only letters, digits, _ . and /")
            base = suite.split("/")[-1]
            if owner.setdefault(base, prefix) != prefix:
                faults.append(f"{prefix}.{suite}: suite {base} is also in {owner[base]}")
    for fault in sorted(set(faults)):
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
