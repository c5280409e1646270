#!/usr/bin/env python3
"""Plays a whole game headless, the nine levels, the reward scenes and the
finale, with no mistake, and checks that it ends back at the menu.

    whole_game.py PROGRAM DATA_DIR [SHOTS_DIR]

PROGRAM is the game (run in DATA_DIR) or an installed launcher (which finds
its own data); DATA_DIR holds the maze.txt that the game reads. The mazes and
the wanted items are chosen at random, so the game itself finds them: with a
fixed start time the draws are the same in every run, and each level is
replayed until the place that wins it is known (the maze from a shot of its
cells, the winning item by trying the item places in turn). With SHOTS_DIR,
the title, a level and the first reward scene are saved there as
title.png, level.png and reward.png. Exit code 0 when the game was won and
ended at the menu.
"""
import collections
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

EPOCH = "1700000000"
COLUMNS, ROWS, CELL = 10, 6, 32
START = (0, 5)
MOVE_MS = 1000  # a move of 8 paced steps takes under 900 ms
THINKING_MS = 15000  # the longest opening scene takes about 11 s
STEPS = {"Up": (0, -1), "Down": (0, 1), "Left": (-1, 0), "Right": (1, 0)}


def read_shot(path):
    """The palette indices of an 8-bit indexed PNG, row by row."""
    with open(path, "rb") as f:
        data = f.read()
    at, width, height, idat = 8, 0, 0, b""
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + size]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour, body[12]) != (8, 3, 0):
                raise ValueError(path + ": not an 8-bit indexed PNG")
        elif kind == b"IDAT":
            idat += body
        at += 12 + size
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(width)
    for y in range(height):
        line = raw[y * (width + 1) : (y + 1) * (width + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(width):
            left = row[x - 1] if x else 0
            up, corner = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[x] = (row[x] + pred) & 255
        rows.append(bytes(row))
        previous = row
    return rows


def read_mazes(path):
    """Each maze as {(column, row): value}, from the maze file's lines."""
    lines = []
    with open(path) as f:
        for line in f:
            line = line.split("/", 1)[0].split()
            if line:
                lines.append([int(v) for v in line])
    return [
        {(c, r): lines[m + c][r] for c in range(COLUMNS) for r in range(ROWS)}
        for m in range(0, len(lines) - COLUMNS + 1, COLUMNS)
    ]


def cell(shot, c, r):
    return b"".join(shot[r * CELL + y][c * CELL : (c + 1) * CELL] for y in range(CELL))


def find_maze(shot, mazes):
    """The maze whose floors all look alike and whose walls all look alike."""
    for maze in mazes:
        floors = {cell(shot, c, r) for (c, r), v in maze.items() if v == 0 and (c, r) != START}
        walls = {cell(shot, c, r) for (c, r), v in maze.items() if v == 9}
        items = {cell(shot, c, r) for (c, r), v in maze.items() if 1 <= v <= 4}
        if len(floors) == 1 and len(walls) <= 1 and not (floors & walls) and not (floors & items):
            return maze
    return None


def path_to(maze, goal):
    """The keys from the start to goal, over free cells only (an item on the
    way would count a mistake)."""
    came = {START: None}
    queue = collections.deque([START])
    while queue:
        here = queue.popleft()
        if here == goal:
            keys = []
            while came[here]:
                here, key = came[here]
                keys.append(key)
            return keys[::-1]
        if here != START and maze[here] != 0:
            continue
        for key, (dc, dr) in STEPS.items():
            there = (here[0] + dc, here[1] + dr)
            if there in maze and there not in came and maze[there] != 9:
                came[there] = (here, key)
                queue.append(there)
    return None


class Game:
    def __init__(self, program, data_dir, work):
        self.program, self.data_dir, self.work = program, data_dir, work

    def run(self, script):
        # No shot of an earlier run can stand in for one this run did not take.
        for name in os.listdir(self.work):
            os.remove(os.path.join(self.work, name))
        env = {k: v for k, v in os.environ.items() if not k.startswith("VPC_")}
        env.update(VPC_HOST="headless", VPC_EPOCH=EPOCH, VPC_SCRIPT=script, VPC_LIMIT_MS="3600000")
        done = subprocess.run(
            [self.program], cwd=self.data_dir, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT
        )
        return done.returncode, done.stdout.decode(errors="replace")

    def shot(self, name):
        return "shot:" + os.path.join(self.work, name)

    def read(self, name):
        return read_shot(os.path.join(self.work, name))


def level_keys(keys, last_shot=None, walk_shot=None):
    """Closes the wish, walks to the item and closes its bubble; with
    last_shot, shots just before the last step (before.png) and a second
    after the bubble (after.png); walk_shot is taken during the first step."""
    out = ["Space", "+700"]
    for i, key in enumerate(keys):
        if last_shot and i == len(keys) - 1:
            out.append(last_shot("before.png"))
        if walk_shot and i == 0:
            out += [key, "+300", walk_shot, "+%d" % (MOVE_MS - 300)]
        else:
            out += [key, "+%d" % MOVE_MS]
    out += ["Space", "+1000"]
    if last_shot:
        out.append(last_shot("after.png"))
    return out


def after_level(n, reward_shot=None):
    """The won level's growing pictures; after a stage, its reward scene
    (ended with Space) and the next stage's opening scene."""
    out = ["+1500"]
    if n % 3 == 2:
        out += ["+1500"] + ([reward_shot] if reward_shot else []) + ["+1500", "Space"]
        out.append("+%d" % (THINKING_MS if n < 8 else 3000))
    return out


def play(program, data_dir, work, shots_dir=None):
    mazes = read_mazes(os.path.join(data_dir, "maze.txt"))
    game = Game(program, data_dir, work)
    script = ["+1000"]
    if shots_dir:
        script.append("shot:" + os.path.join(shots_dir, "title.png"))
    script += ["+500", "Space", "+1000", "Enter", "+%d" % THINKING_MS]
    for n in range(9):
        code, out = game.run(" ".join(script + ["Space", "+700", game.shot("maze.png"), "Esc", "+500", "Esc"]))
        if code != 0:
            return "level %d: the game ended with %d:\n%s" % (n + 1, code, out)
        maze = find_maze(game.read("maze.png"), mazes)
        if maze is None:
            return "level %d: the screen shows none of the mazes in maze.txt" % (n + 1)
        winner = None
        for slot in range(1, 5):
            place = next(p for p, v in maze.items() if v == slot)
            keys = path_to(maze, place)
            if keys is None:
                return "level %d: item place %d cannot be reached" % (n + 1, slot)
            game.run(" ".join(script + level_keys(keys, game.shot) + ["Esc", "+500", "Esc"]))
            before, after = game.read("before.png"), game.read("after.png")
            changed = sum(a != b for ra, rb in zip(before, after) for a, b in zip(ra, rb))
            # A wrong item leaves the maze as it was but for Kitty (two cells
            # at most); the won level's growing picture changes far more.
            if changed > 4000:
                winner = keys
                break
        if winner is None:
            return "level %d: no item place wins it" % (n + 1)
        walk = "shot:" + os.path.join(shots_dir, "level.png") if shots_dir and n == 0 else None
        script += level_keys(winner, walk_shot=walk)
        reward = "shot:" + os.path.join(shots_dir, "reward.png") if shots_dir and n == 2 else None
        script += after_level(n, reward)
    script += [game.shot("finale.png"), "Space", "+1500", game.shot("menu.png"), "q", "+2000"]
    code, out = game.run(" ".join(script))
    if code != 0:
        return "the whole game ended with %d:\n%s" % (code, out)
    menu, finale = game.read("menu.png"), game.read("finale.png")
    # The same game's menu at the start, for comparison.
    game.run("+1000 Space +1500 %s q +2000" % game.shot("first_menu.png"))
    if menu != game.read("first_menu.png"):
        return "the game did not end at the menu"
    if finale == menu:
        return "no finale before the menu"
    return None


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    work = tempfile.mkdtemp(prefix="whole-game-")
    try:
        shots = sys.argv[3] if len(sys.argv) == 4 else None
        fault = play(os.path.abspath(sys.argv[1]), sys.argv[2], work, shots)
    except (OSError, ValueError) as error:
        fault = str(error)
    finally:
        shutil.rmtree(work)
    if fault:
        print("whole game: " + fault)
        return 1
    print("whole game: nine levels won, the finale shown, back at the menu")
    return 0


if __name__ == "__main__":
    sys.exit(main())
