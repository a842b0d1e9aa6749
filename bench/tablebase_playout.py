#!/usr/bin/env python3
"""Plays random endgame positions to the end with the engine on both sides
and counts how many end as the Syzygy tables say (won games mated by the
winner, drawn games drawn).

The verdict comes from the Syzygy win/draw/loss tables, read here through the
probing library itself (not through the engine); the fifty-move rule counts,
so a cursed win or blessed loss is expected to be drawn.

Usage: tablebase_playout.py TORVO SYZYGY_DIR SET [-egtb DIRS] [--games N]
       [--seconds S] [--jobs J] [--seed K]
  SET: "3" for KRK, KQK and KPK; "4" for four men of other material.
"""
import argparse
import ctypes
import random
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

PIECES = "KQRBNP"


def attacks(kind, colour, sq, occupied):
    """Squares (0 = a1) the piece on sq attacks."""
    f, r = sq % 8, sq // 8
    out = set()
    if kind == "K":
        for df in (-1, 0, 1):
            for dr in (-1, 0, 1):
                if (df or dr) and 0 <= f + df < 8 and 0 <= r + dr < 8:
                    out.add((r + dr) * 8 + f + df)
    elif kind == "N":
        for df, dr in ((1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)):
            if 0 <= f + df < 8 and 0 <= r + dr < 8:
                out.add((r + dr) * 8 + f + df)
    elif kind == "P":
        dr = 1 if colour == "w" else -1
        for df in (-1, 1):
            if 0 <= f + df < 8 and 0 <= r + dr < 8:
                out.add((r + dr) * 8 + f + df)
    else:
        dirs = []
        if kind in "QR":
            dirs += [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if kind in "QB":
            dirs += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        for df, dr in dirs:
            nf, nr = f + df, r + dr
            while 0 <= nf < 8 and 0 <= nr < 8:
                out.add(nr * 8 + nf)
                if nr * 8 + nf in occupied:
                    break
                nf, nr = nf + df, nr + dr
    return out


def random_position(rng, white, black):
    """A legal position with the men given (strings like "KR", "K"), or None."""
    men = [(p, "w") for p in white] + [(p, "b") for p in black]
    squares = rng.sample(range(64), len(men))
    board = {}
    for (kind, colour), sq in zip(men, squares):
        if kind == "P" and (sq < 8 or sq >= 56):
            return None
        board[sq] = (kind, colour)
    side = rng.choice("wb")
    occupied = set(board)
    other = "b" if side == "w" else "w"
    king = [sq for sq, m in board.items() if m == ("K", other)][0]
    for sq, (kind, colour) in board.items():
        if colour == side and king in attacks(kind, colour, sq, occupied):
            return None  # the side not to move is in check
    kings = [sq for sq, m in board.items() if m[0] == "K"]
    if kings[1] in attacks("K", "w", kings[0], occupied):
        return None
    rows = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            m = board.get(r * 8 + f)
            if not m:
                empty += 1
                continue
            if empty:
                row += str(empty)
            empty = 0
            row += m[0] if m[1] == "w" else m[0].lower()
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + " %s - - 0 1" % side, board, side


class Tables:
    def __init__(self, path):
        self.lib = ctypes.CDLL("libfathom.so.1")
        self.lib.tb_init.argtypes = [ctypes.c_char_p]
        self.lib.tb_init.restype = ctypes.c_bool
        self.lib.tb_probe_wdl_impl.argtypes = [ctypes.c_uint64] * 8 + [ctypes.c_uint, ctypes.c_bool]
        self.lib.tb_probe_wdl_impl.restype = ctypes.c_uint
        if not self.lib.tb_init(path.encode()):
            sys.exit("no Syzygy tables in " + path)

    def wdl(self, board, side):
        """0 loss .. 4 win for the side to move."""
        sets = {c: 0 for c in "wb"}
        kinds = {k: 0 for k in PIECES}
        for sq, (kind, colour) in board.items():
            sets[colour] |= 1 << sq
            kinds[kind] |= 1 << sq
        r = self.lib.tb_probe_wdl_impl(sets["w"], sets["b"], kinds["K"], kinds["Q"], kinds["R"], kinds["B"],
                                       kinds["N"], kinds["P"], 0, side == "w")
        if r == 0xFFFFFFFF:
            sys.exit("probe failed")
        return r


def play(torvo, egtb, fen, seconds, max_plies=400):
    args = [torvo, "-xboard", "-xlog", "-xbook"] + (["-egtb", egtb] if egtb else [])
    p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    p.stdin.write("new\nforce\nresign 10 -1\nst %d\nsetboard %s\ngo\n" % (seconds, fen))
    p.stdin.flush()
    plies, result = 0, None
    for line in p.stdout:
        line = line.strip()
        if line.startswith("move "):
            plies += 1
            if plies >= max_plies:
                break
            p.stdin.write("go\n")
            p.stdin.flush()
        elif line.startswith(("1-0", "0-1", "1/2-1/2")):
            result = line
            break
    p.stdin.write("quit\n")
    p.stdin.flush()
    p.wait()
    return result, plies


def expected(wdl, side):
    if wdl == 4:
        return "1-0" if side == "w" else "0-1"
    if wdl == 0:
        return "0-1" if side == "w" else "1-0"
    return "1/2-1/2"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("torvo")
    ap.add_argument("syzygy")
    ap.add_argument("set", choices=["3", "4"])
    ap.add_argument("-egtb", default=None)
    ap.add_argument("--games", type=int, default=50)
    ap.add_argument("--seconds", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    tables = Tables(a.syzygy)
    if a.set == "3":
        materials = [("KR", "K"), ("KQ", "K"), ("KP", "K")]
    else:
        materials = [("KQ", "KR"), ("KR", "KR"), ("KR", "KB"), ("KR", "KN"), ("KQ", "KQ"), ("KB", "KB"),
                     ("KBN", "K"), ("KBB", "K"), ("KRP", "K"), ("KP", "KP"), ("KQ", "KP"), ("KR", "KP"),
                     ("KB", "KP"), ("KN", "KP"), ("KNN", "K"), ("KPP", "K"), ("KQ", "KB"), ("KQ", "KN")]
    games = []
    while len(games) < a.games:
        white, black = materials[len(games) % len(materials)]
        if rng.random() < 0.5:
            white, black = black, white
        pos = random_position(rng, white, black)
        if pos:
            fen, board, side = pos
            games.append((fen, white + "v" + black, expected(tables.wdl(board, side), side)))
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        results = list(pool.map(lambda g: play(a.torvo, a.egtb, g[0], a.seconds), games))
    agree = 0
    for (fen, material, want), (got, plies) in zip(games, results):
        token = got.split()[0] if got else "unfinished"
        ok = token == want
        agree += ok
        print("%-4s %-8s %-44s tables %-7s game %-10s %3d plies  %s" %
              ("ok" if ok else "DIFF", material, fen, want, token, plies, got or ""))
    print("\n%d of %d games ended as the tables say" % (agree, len(games)))


if __name__ == "__main__":
    main()
