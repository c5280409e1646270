#!/usr/bin/env python3
"""Plays whole scripted games headless and keeps, or compares, what they made.

    replay_compare.py record RUN_DIR SAVE_DIR   # play, keep the scripts, shots and WAVs
    replay_compare.py compare RUN_DIR SAVE_DIR  # play the kept scripts, compare byte for byte

RUN_DIR is a build's runnable directory (build/kitty). Two runs:
- "field": all nine levels and the finale on an open-field maze (Kitty at the
  bottom left, the item places at the corners and in the middle), with a shot
  at each moment that matters and the whole WAV. The winning place of each
  level is found by trying the places in turn (a won level changes far more
  of the screen than a refusal), so recording takes a few dozen short runs.
- "walls": the real mazes, walked into walls and edges and along corridors,
  then left with Esc.
Compare replays the kept scripts, so a change that moves the winning places
shows as a difference rather than a new timeline. Exit status 0 when every
file is identical, 1 otherwise (naming the files).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

FIELD_MAZE = "/ The test field\n" + "\n\n".join(
    ["\n".join(["1 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 4 0 0 0",
                "0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 0", "2 0 0 0 0 3"])] * 7) + "\n"
SETTINGS = {"VPC_EPOCH": "1000000", "VPC_LIMIT_MS": "900000"}
# From Kitty's start to each item place in turn.
VISITS = [["Up"] * 5, ["Right"] * 9, ["Down"] * 5, ["Left"] * 5 + ["Up"] * 3]
MOVE_MS = 1000


def run(run_dir, work, script, maze=None, wav=True):
    """Runs the game in a copy of run_dir inside work; returns its exit code."""
    if os.path.exists(work):
        shutil.rmtree(work)
    shutil.copytree(run_dir, work)
    if maze is not None:
        with open(os.path.join(work, "maze.txt"), "w") as f:
            f.write(maze)
    env = {k: v for k, v in os.environ.items() if not k.startswith("VPC_")}
    env.update(SETTINGS, VPC_HOST="headless", VPC_SCRIPT=script)
    if wav:
        env["VPC_WAV"] = "run.wav"
    return subprocess.run(["./game"], cwd=work, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=120).returncode


def png_pixels(path):
    """The raw scanlines of an 8-bit indexed PNG (filter bytes included)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat = 8, b""
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    return zlib.decompress(idat)


def level_steps(right, probe):
    steps = ["Space +700"]  # closes the wish
    for c in range(right + 1):
        keys = VISITS[c]
        for i, key in enumerate(keys):
            if probe and c == right and i == len(keys) - 1:
                steps.append("shot:before.png")
            steps.append(f"{key} +{MOVE_MS}")
        steps.append(f"Space +{300 if c == right else 500}")  # closes the no, or the thanks
        if probe and c == right:
            steps.append("shot:after.png")
    return steps


def field_script(run_dir, work):
    steps = ["+300 shot:title.png", "Space +300 shot:menu.png", "Enter +14000 shot:stage1.png"]
    for n in range(9):
        right = -1
        for c in range(len(VISITS)):
            run(run_dir, work, " ".join(steps + level_steps(c, True)), FIELD_MAZE, wav=False)
            a = png_pixels(os.path.join(work, "before.png"))
            b = png_pixels(os.path.join(work, "after.png"))
            if sum(x != y for x, y in zip(a, b)) > 4000:
                right = c
                break
        if right < 0:
            sys.exit(f"no place wins level {n + 1}")
        steps += level_steps(right, False) + ["+2500", f"shot:won{n + 1}.png"]
        if n % 3 == 2:
            steps += ["+3000", f"shot:reward{n // 3 + 1}.png", f"Space +{15000 if n < 8 else 3000}"]
            if n < 8:
                steps.append(f"shot:stage{n // 3 + 2}.png")
    steps += ["shot:finale.png", "Space +1000", "shot:menu_again.png", "q +2000"]
    return " ".join(steps)


def walls_script():
    steps = ["+300", "Space +300", "Enter +14000", "Space +700 shot:maze.png"]
    walk = ["Left", "Down", "Up", "Up", "Right", "Right", "Up", "Right", "Down", "Down", "Right",
            "Up", "Up", "Up", "Left", "Right", "Right", "Right", "Down", "Down"]
    for i, key in enumerate(walk):
        steps.append(f"{key} +1200")
        if i % 4 == 3:
            steps.append(f"shot:walk{i + 1}.png")
        steps.append("Space +400")  # closes a bubble, if one came
    steps += ["Esc +500"]
    return " ".join(steps)


RUNS = ["field", "walls"]


def play(run_dir, work, name, script):
    code = run(run_dir, work, script, FIELD_MAZE if name == "field" else None)
    files = {"exit_code": str(code).encode()}
    for f in sorted(os.listdir(work)):
        if f.endswith(".png") or f == "run.wav":
            with open(os.path.join(work, f), "rb") as fh:
                files[f] = fh.read()
    return files


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("record", "compare"):
        sys.exit(__doc__)
    mode, run_dir, save = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    differ = []
    with tempfile.TemporaryDirectory(prefix="kitty-replay-") as tmp:
        work = os.path.join(tmp, "run")
        for name in RUNS:
            kept = os.path.join(save, name)
            if mode == "record":
                script = field_script(run_dir, work) if name == "field" else walls_script()
                os.makedirs(kept, exist_ok=True)
                with open(os.path.join(kept, "script.txt"), "w") as f:
                    f.write(script + "\n")
            else:
                with open(os.path.join(kept, "script.txt")) as f:
                    script = f.read().strip()
            files = play(run_dir, work, name, script)
            for f, data in files.items():
                path = os.path.join(kept, f)
                if mode == "record":
                    with open(path, "wb") as fh:
                        fh.write(data)
                    continue
                try:
                    with open(path, "rb") as fh:
                        same = fh.read() == data
                except FileNotFoundError:
                    same = False
                if not same:
                    differ.append(f"{name}/{f}")
            if mode == "compare":
                for f in os.listdir(kept):
                    if f != "script.txt" and f not in files:
                        differ.append(f"{name}/{f} (not made)")
            shots = sum(f.endswith(".png") for f in files)
            wav = len(files.get("run.wav", b""))
            print(f"{name}: exit {files['exit_code'].decode()}, {shots} shots, WAV {wav} bytes")
    if mode == "compare":
        if differ:
            print("DIFFERENT: " + " ".join(differ))
            return 1
        print("identical: every shot, WAV and exit code")
    return 0


if __name__ == "__main__":
    sys.exit(main())
