#!/usr/bin/env python3
"""Draws Torvo's logo for the xboard plugin, dist/torvo.png: a 100x50 PNG,
the knight of the board images on a dark square beside the name in block
letters, as xboard shows engine logos. Run from anywhere:
python3 scripts/draw_logo.py
"""
import os

import draw_bitmaps

WIDTH, HEIGHT = 100, 50
GROUND = (240, 217, 181)
INK = (60, 40, 25)

# 5x7 letters, "#" inked.
LETTERS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
}


def render():
    pixels = [[GROUND] * WIDTH for _ in range(HEIGHT)]
    # The knight: a 40x40 dark square at the left, centred in height.
    knight = draw_bitmaps.render("b", "wn")
    for y, row in enumerate(knight):
        for x in range(draw_bitmaps.SIZE):
            pixels[5 + y][2 + x] = tuple(row[3 * x:3 * x + 3])
    # The name, letters of 5x7 cells of 2x3 pixels, one pixel apart.
    x0, y0, cw, ch, advance = 45, 14, 2, 3, 11
    for i, letter in enumerate("TORVO"):
        for gy, line in enumerate(LETTERS[letter]):
            for gx, cell in enumerate(line):
                if cell != "#":
                    continue
                for dy in range(ch):
                    for dx in range(cw):
                        pixels[y0 + gy * ch + dy][x0 + i * advance + gx * cw + dx] = INK
    return [b"".join(bytes(p) for p in row) for row in pixels]


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dist", "torvo.png")
    with open(out, "wb") as f:
        f.write(draw_bitmaps.png(render()))


if __name__ == "__main__":
    main()
