#!/usr/bin/python3
"""The game's window CPU at its menu with the FM music beside DOSBox's with a
DOS program polling the keyboard, with and without three FM notes sounding,
in the same runs: the three conditions taken in turn, each under its own
Xvfb and PulseAudio null sink, the program and the sound server apart.

    dosbox_bench.py BUILD_DIR [RUNS] [SECONDS]
"""
import os
import statistics
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
run_dir = os.path.join(os.path.abspath(sys.argv[1]), "kitty")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
seconds = sys.argv[3] if len(sys.argv) > 3 else "10"
env = {k: v for k, v in os.environ.items() if not k.startswith("VPC_")}

conditions = [("game, menu, FM music", ["window_cpu.sh", run_dir, seconds, "Return"]),
              ("DOSBox, keyboard loop, three FM notes", ["dosbox_cpu.sh", seconds, "fm"]),
              ("DOSBox, keyboard loop", ["dosbox_cpu.sh", seconds, "plain"])]
got = {name: ([], []) for name, _ in conditions}
retries = 0
for _ in range(runs):
    for name, (script, *args) in conditions:
        # A program that could not open the desktop (now and then under a
        # loaded machine) is run once more; the retries are counted.
        for attempt in range(2):
            out = subprocess.run(["sh", os.path.join(here, script), *args], env=env,
                                 capture_output=True, text=True).stdout
            if "ended early" not in out:
                break
            retries += 1
            print(out, file=sys.stderr)
        words = out.split()
        try:
            at = words.index("server")
            program, server = float(words[at - 1]), float(words[at + 1])
        except (ValueError, IndexError):
            sys.exit(f"{script}: {out}")
        # The FM program must be heard and the plain one not, or the
        # comparison is not the one intended.
        if "level" in words:
            level = int(words[words.index("level") + 1])
            if (level > 0) != args[-1].endswith("fm"):
                sys.exit(f"{script} {args[-1]}: sink level {level}")
        got[name][0].append(program)
        got[name][1].append(server)
        print(name, program, server, file=sys.stderr)

print(f"\nmin / median / max of {runs} runs, {seconds} s each, % of a core"
      f" ({retries} runs that ended early taken again)")
print("| What | Min | Median | Max |")
print("|---|---|---|---|")
for name, (program, server) in got.items():
    for part, values in (("program", program), ("sound server", server),
                         ("both", [p + s for p, s in zip(program, server)])):
        print(f"| {name}: {part} | {min(values):.2f} | {statistics.median(values):.2f} | "
              f"{max(values):.2f} |")
