"""Counts the pixels of each pure colour down the middle column of a
screenshot of the window: what part of the picture is red, green and blue.

    picture_rows.py SHOT.png
prints "red R green G blue B" (pixels; black and blends are not counted).
"""
import sys

from check_picture import read_rgb


def main():
    rgb = read_rgb(sys.argv[1]).astype(int)
    column = rgb[:, rgb.shape[1] // 2]
    counts = []
    for channel in range(3):
        others = [c for c in range(3) if c != channel]
        pure = (column[:, channel] > 200) & (column[:, others].max(axis=1) < 50)
        counts.append(int(pure.sum()))
    print("red %d green %d blue %d" % tuple(counts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
