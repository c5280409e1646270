#!/usr/bin/python3
"""The project's figures in one table, each as min / median / max of repeated
runs: the window's CPU use (game process and sound server apart) at the title
picture and at the menu with and without its FM music, the window's sound
latency end to end, the headless start-up of picview, a whole scripted
headless game with and without its WAV, and the renderer's speed.

    bench.py BUILD_DIR [RUNS] [SECONDS]

RUNS (default 5) repeats each window measurement, the conditions taken in
turn; SECONDS (default 10) is how long each one measures.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
run_dir = os.path.join(build, "kitty")
rows = []  # (what, unit, values)

# A whole game as a child plays it: the title, the menu's music, a level
# entered and walked a little, then left, and the menu quit.
GAME_SCRIPT = ("+100 Space +6000 Enter +14000 Space +3000 Right +300 Down +300 Left +300 Up "
               "+2000 Esc +4000 q")


def add(what, unit, values):
    rows.append((what, unit, values))


def clean_env(**settings):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VPC_")}
    env.update(settings)
    return env


def timed(argv, env, cwd, n):
    """Wall time of n runs of argv, in milliseconds."""
    times = []
    for _ in range(n):
        start = time.perf_counter_ns()
        done = subprocess.run(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        times.append((time.perf_counter_ns() - start) / 1e6)
        if done.returncode != 0:
            sys.exit(f"{argv[0]} ended with {done.returncode}")
    return times


def window_cpu():
    conditions = [("title picture", {}, ""),
                  ("menu, FM music", {}, "Return"),
                  ("menu, no FM card", {"VPC_FM": "none"}, "Return")]
    got = {name: ([], []) for name, _, _ in conditions}
    for _ in range(runs):
        for name, settings, keys in conditions:
            out = subprocess.run(["sh", os.path.join(here, "window_cpu.sh"), run_dir, str(seconds), keys],
                                 env=clean_env(**settings), capture_output=True, text=True).stdout
            words = out.split()
            if len(words) < 4 or words[-4] != "game":
                sys.exit(f"window_cpu.sh: {out}")
            got[name][0].append(float(words[-3]))
            got[name][1].append(float(words[-1]))
    for name, (game, server) in got.items():
        add(f"window, {name}: game process", "% of a core", game)
        add(f"window, {name}: sound server", "% of a core", server)
        add(f"window, {name}: both", "% of a core", [g + s for g, s in zip(game, server)])


def latency(loaded):
    """Latency of each tone; with loaded, while a busy loop runs on every core."""
    busy = []
    if loaded:
        busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                for _ in range(os.cpu_count() or 1)]
    try:
        out = subprocess.run(["sh", os.path.join(here, "window_latency.sh"),
                              os.path.join(build, "bench", "latency_probe"), here],
                             env=clean_env(), capture_output=True, text=True).stdout
    finally:
        for p in busy:
            p.kill()
            p.wait()
    load = ", all cores busy" if loaded else ""
    for kind in ("running", "restarted"):
        line = [l for l in out.splitlines() if l.startswith(kind + ":")]
        if not line:
            sys.exit(f"window_latency.sh: {out}")
        values = [float(v) for v in line[0].split("values")[1].split()]
        what = "device running" if kind == "running" else "device started again"
        add(f"sound latency end to end, {what}{load} (each tone)", "ms", values)
    gap = [l for l in out.splitlines() if l.startswith("longest gap")]
    if gap:
        # A tone's square wave has an edge every 24 samples: more is a gap.
        add(f"longest run without sound inside a tone{load}", "samples", [int(gap[0].split()[-2])])
    print("latency run" + load + ":", "; ".join(l for l in out.splitlines() if l.startswith("recorded")))


def headless():
    env = clean_env(VPC_HOST="headless")
    add("picview cattitle.pcx, headless, whole process", "ms",
        timed(["./picview", "cattitle.pcx"], env, run_dir, 4 * runs))
    game = clean_env(VPC_HOST="headless", VPC_EPOCH="1000000", VPC_SCRIPT=GAME_SCRIPT)
    add("scripted headless game (30 s of machine time), no WAV", "ms",
        timed(["./game"], game, run_dir, runs))
    with tempfile.TemporaryDirectory() as work:
        game["VPC_WAV"] = os.path.join(work, "game.wav")
        add("the same game with its WAV", "ms", timed(["./game"], game, run_dir, runs))


def renderer():
    out = subprocess.run([os.path.join(build, "bench", "sound_bench"),
                          "--benchmark_filter=BM_RenderFmAndSpeaker/512$",
                          f"--benchmark_repetitions={runs}", "--benchmark_format=json"],
                         capture_output=True, text=True).stdout
    results = json.loads(out)["benchmarks"]
    per_second = [r["items_per_second"] / 1e6 for r in results if r.get("run_type") == "iteration"]
    add("renderer, nine FM voices and the speaker, blocks of 512", "M samples/s", per_second)


def main():
    headless()
    renderer()
    latency(False)
    latency(True)
    window_cpu()
    print(f"\nmin / median / max of {runs} runs (window CPU: {seconds} s each; latency: each tone)")
    print("| What | Unit | Min | Median | Max |")
    print("|---|---|---|---|---|")
    for what, unit, values in rows:
        print(f"| {what} | {unit} | {min(values):.2f} | {statistics.median(values):.2f} | "
              f"{max(values):.2f} |")


if __name__ == "__main__":
    main()
