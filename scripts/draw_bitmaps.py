#!/usr/bin/env python3
"""Draws the 26 square images of the HTML board pages into src/bitmaps.

Each image is a 40x40 PNG: a light or dark square, empty or with a man drawn
as a simple silhouette (white men light with a dark outline, black men dark
with a light outline). The names keep the ".bm" extension the pages use;
browsers go by the bytes. Run from anywhere: python3 scripts/draw_bitmaps.py
"""
import os
import struct
import zlib

SIZE = 40
LIGHT_SQUARE = (240, 217, 181)
DARK_SQUARE = (181, 136, 99)
WHITE_MAN = (255, 255, 255)
BLACK_MAN = (20, 20, 20)


def disc(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def box(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def base(x, y):
    return box(x, y, 0.2, 0.8, 0.8, 0.9)


# Silhouettes on the unit square (x right, y down).
def pawn(x, y):
    return base(x, y) or disc(x, y, 0.5, 0.35, 0.14) or (0.5 <= y <= 0.8 and abs(x - 0.5) <= 0.08 + (y - 0.5) * 0.5)


def rook(x, y):
    merlon = box(x, y, 0.25, 0.15, 0.75, 0.3) and not (box(x, y, 0.36, 0.15, 0.44, 0.22) or box(x, y, 0.56, 0.15, 0.64, 0.22))
    return base(x, y) or merlon or box(x, y, 0.32, 0.3, 0.68, 0.8)


def knight(x, y):
    head = 0.25 <= y <= 0.8 and 0.3 <= x <= 0.7 and x - 0.3 >= (0.45 - y) * 0.8
    muzzle = box(x, y, 0.2, 0.3, 0.5, 0.45)
    ear = 0.12 <= y <= 0.3 and abs(x - 0.55) <= (y - 0.12) * 0.6
    return base(x, y) or head or muzzle or ear


def bishop(x, y):
    body = 0.25 <= y <= 0.8 and abs(x - 0.5) <= 0.06 + (y - 0.25) * 0.35
    mitre = disc(x, y, 0.5, 0.35, 0.16) and not box(x, y, 0.47, 0.25, 0.53, 0.4)
    return base(x, y) or body or mitre or disc(x, y, 0.5, 0.14, 0.05)


def queen(x, y):
    body = 0.3 <= y <= 0.8 and abs(x - 0.5) <= 0.12 + (y - 0.3) * 0.35
    points = any(disc(x, y, cx, 0.22, 0.06) for cx in (0.2, 0.35, 0.5, 0.65, 0.8))
    crown = 0.22 <= y <= 0.5 and 0.2 <= x <= 0.8
    return base(x, y) or body or points or crown


def king(x, y):
    body = 0.35 <= y <= 0.8 and abs(x - 0.5) <= 0.15 + (y - 0.35) * 0.3
    cross = box(x, y, 0.46, 0.08, 0.54, 0.35) or box(x, y, 0.38, 0.15, 0.62, 0.22)
    return base(x, y) or body or cross


SHAPES = {"k": king, "q": queen, "r": rook, "b": bishop, "n": knight, "p": pawn}


def inside(shape, px, py):
    return shape((px + 0.5) / SIZE, (py + 0.5) / SIZE)


def render(square, man):
    """Rows of RGB bytes for one image."""
    ground = LIGHT_SQUARE if square == "w" else DARK_SQUARE
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            colour = ground
            if man:
                shape = SHAPES[man[1]]
                fill, edge = (WHITE_MAN, BLACK_MAN) if man[0] == "w" else (BLACK_MAN, WHITE_MAN)
                if inside(shape, px, py):
                    near_edge = any(not inside(shape, px + dx, py + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                    colour = edge if near_edge else fill
            row += bytes(colour)
        rows.append(bytes(row))
    return rows


def png(rows):
    """An 8-bit RGB PNG of rows of RGB bytes (all of one length)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]) // 3, len(rows), 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "bitmaps")
    os.makedirs(out_dir, exist_ok=True)
    men = [c + t for c in "wb" for t in "kqrbnp"]
    for square in "wb":
        for man in men + [None]:
            name = square + (man or "sq") + ".bm"
            with open(os.path.join(out_dir, name), "wb") as f:
                f.write(png(render(square, man)))


if __name__ == "__main__":
    main()
