#!/usr/bin/env python3
"""Fits Torvo's win/draw/loss model to its own self-play games.

Two steps:

  collect  replays PGN games through the engine in UCI mode and writes one
           sample per searched position: the game, the ply, the move number,
           the material on the board, the engine's score for the side to move
           (centipawns) and the game's result for that side.
  fit      fits W(s) = 1/(1+exp((a-s)/b)), L(s) = 1/(1+exp((a+s)/b)),
           D = 1-W-L by maximum likelihood, with a and b constant or
           polynomials in a phase measure, compares the forms on held-out
           games (k-fold by game) and prints the chosen fit and its curve.

  scripts/fit_wdl.py collect --engine build/release/torvo --depth 9 \
      --out build/wdl/samples.tsv GAMES.pgn...
  scripts/fit_wdl.py fit build/wdl/samples.tsv [more.tsv...]

The model in src/engine/wdl_model.cpp came from two collect runs over the
same games, --every 4 with --first-ply 16 (White to move) and 19 (Black to
move), then fit of both files (about 15 minutes for 26,000 positions).

The phase measures are the move number and the material on the board in
pawns (pawn 1, knight and bishop 3, rook 5, queen 9, both sides; 78 at the
start), the sum Torvo's position keeps as piece_material plus pawn_count.
Python 3 standard library only.
"""

import argparse
import concurrent.futures
import math
import os
import random
import re
import subprocess
import sys
import threading

# ---------------------------------------------------------------- PGN games

RESULTS = {"1-0": 1, "0-1": -1, "1/2-1/2": 0}


def read_games(path):
    """Yields (tags, SAN moves) of each finished game of a PGN file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for block in re.split(r"\n\s*\n(?=\[)", text):
        tags = dict(re.findall(r'^\[(\w+)\s+"([^"]*)"\]', block, re.M))
        body = "\n".join(line for line in block.splitlines() if not line.startswith("["))
        body = re.sub(r"\{[^}]*\}", " ", body)
        while re.search(r"\([^()]*\)", body):
            body = re.sub(r"\([^()]*\)", " ", body)
        body = re.sub(r";[^\n]*", " ", body)
        moves = []
        for token in body.split():
            token = re.sub(r"^\d+\.+", "", token)
            if not token or token.startswith("$") or token in RESULTS or token == "*":
                continue
            moves.append(token)
        if tags.get("Result") in RESULTS and moves:
            yield tags, moves


# ---------------------------------------------------------------- SAN to coordinates
#
# Squares a1 = 0 .. h8 = 63; the board holds 'PNBRQK' for White, lower case
# for Black, '.' for empty. Only what reading SAN needs: which man of the
# named kind reaches the square, and whether the move leaves its own king
# attacked (for the rare pinned second candidate).

KNIGHT = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK_DIRS = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_DIRS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
SLIDES = {"B": BISHOP_DIRS, "R": ROOK_DIRS, "Q": ROOK_DIRS + BISHOP_DIRS}
VALUE = {"P": 1, "N": 3, "B": 3, "R": 5, "Q": 9, "K": 0}
SAN_RE = re.compile(r"^([NBRQK])?([a-h])?([1-8])?x?([a-h][1-8])(?:=?([NBRQ]))?$")


def sq(name):
    return (ord(name[0]) - 97) + 8 * (ord(name[1]) - 49)


def sq_name(s):
    return "abcdefgh"[s % 8] + "12345678"[s // 8]


def step(s, df, dr):
    f, r = s % 8 + df, s // 8 + dr
    return f + 8 * r if 0 <= f < 8 and 0 <= r < 8 else None


def own(piece, white):
    return piece != "." and piece.isupper() == white


def reaches(board, frm, to, kind):
    """Does a man of `kind` on frm attack or move to `to` (not pawns)?"""
    df, dr = to % 8 - frm % 8, to // 8 - frm // 8
    if kind == "N":
        return (df, dr) in KNIGHT
    if kind == "K":
        return (df, dr) in KING and (df, dr) != (0, 0)
    if (df, dr) == (0, 0):
        return False
    unit = ((df > 0) - (df < 0), (dr > 0) - (dr < 0))
    if unit not in SLIDES[kind] or (df and dr and abs(df) != abs(dr)):
        return False
    s = step(frm, *unit)
    while s != to:
        if board[s] != ".":
            return False
        s = step(s, *unit)
    return True


def attacked(board, target, by_white):
    for s, piece in enumerate(board):
        if not own(piece, by_white):
            continue
        kind = piece.upper()
        if kind == "P":
            dr = 1 if by_white else -1
            if target in (step(s, -1, dr), step(s, 1, dr)):
                return True
        elif reaches(board, s, target, kind):
            return True
    return False


class Board:
    def __init__(self):
        self.board = list("RNBQKBNR" + "P" * 8 + "." * 32 + "p" * 8 + "rnbqkbnr")
        self.white = True

    def material(self):
        return sum(VALUE[p.upper()] for p in self.board if p != ".")

    def _after(self, frm, to, promo=None, ep=False):
        b = self.board[:]
        b[to] = promo or b[frm]
        b[frm] = "."
        if ep:
            b[to - 8 if self.white else to + 8] = "."
        return b

    def _legal(self, b):
        king = "K" if self.white else "k"
        return not attacked(b, b.index(king), not self.white)

    def san_to_uci(self, san):
        """The coordinate form of a SAN move; plays it. ValueError if unreadable."""
        text = san.rstrip("+#!?").replace("0", "O")
        rank1 = 0 if self.white else 56
        if text in ("O-O", "O-O-O"):
            frm, to = rank1 + 4, rank1 + (6 if text == "O-O" else 2)
            rook_from, rook_to = (rank1 + 7, rank1 + 5) if text == "O-O" else (rank1, rank1 + 3)
            b = self.board
            b[to], b[frm] = b[frm], "."
            b[rook_to], b[rook_from] = b[rook_from], "."
            self.white = not self.white
            return sq_name(frm) + sq_name(to)
        m = SAN_RE.match(text)
        if not m:
            raise ValueError("unreadable move " + san)
        kind, from_file, from_rank, dest, promo = m.groups()
        to = sq(dest)
        kind = kind or "P"
        piece = kind if self.white else kind.lower()
        ep = False
        if kind == "P":
            dr = 1 if self.white else -1
            if from_file:
                frm = (ord(from_file) - 97) + 8 * (to // 8 - dr)
                ep = self.board[to] == "."
            else:
                frm = to - 8 * dr
                if self.board[frm] == "." and self.board[frm - 8 * dr] == piece:
                    frm -= 8 * dr
            candidates = [frm] if self.board[frm] == piece else []
        else:
            candidates = [s for s, p in enumerate(self.board)
                          if p == piece and reaches(self.board, s, to, kind)
                          and (not from_file or s % 8 == ord(from_file) - 97)
                          and (not from_rank or s // 8 == ord(from_rank) - 49)]
        promo_piece = None
        if promo:
            promo_piece = promo if self.white else promo.lower()
        legal = [s for s in candidates if self._legal(self._after(s, to, promo_piece, ep))]
        if len(legal) != 1:
            raise ValueError("move %s matches %d men" % (san, len(legal)))
        frm = legal[0]
        self.board = self._after(frm, to, promo_piece, ep)
        self.white = not self.white
        return sq_name(frm) + sq_name(to) + (promo.lower() if promo else "")


# ---------------------------------------------------------------- collecting scores


class Engine:
    """One engine process in UCI mode, without its book."""

    def __init__(self, command):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        self.send("setoption name OwnBook value false")
        self.ready()

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def wait_for(self, prefix):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            line = line.strip()
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def ready(self):
        self.send("isready")
        self.wait_for("readyok")

    def score(self, moves, depth):
        """(centipawns for the side to move, or None for a mate score or no score)."""
        self.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
        self.send("go depth %d" % depth)
        lines = self.wait_for("bestmove")
        for line in lines:
            if line.startswith("info string illegal move"):
                raise RuntimeError(line)
        for line in reversed(lines):
            m = re.search(r"\bscore (cp|mate) (-?\d+)( lowerbound| upperbound)?", line)
            if m and not m.group(3):
                return int(m.group(2)) if m.group(1) == "cp" else None
        return None

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()


def game_positions(moves, first_ply, every):
    """(ply, move number, material, coordinate moves so far) of the sampled positions."""
    board = Board()
    uci = []
    out = []
    for ply, san in enumerate(moves, 1):
        uci.append(board.san_to_uci(san))
        in_check = san.endswith("+") or san.endswith("#")
        if ply >= first_ply and (ply - first_ply) % every == 0 and not in_check:
            out.append((ply, ply // 2 + 1, board.material(), list(uci)))
    return out


def collect(args):
    games = []
    for path in args.pgn:
        for n, (tags, moves) in enumerate(read_games(path)):
            if tags.get("SetUp") == "1" or "FEN" in tags:
                continue  # from a set-up position (Chess960 among them): left out
            games.append(("%s:%d" % (path, n + 1), RESULTS[tags["Result"]], moves))
    if args.limit:
        games = games[:args.limit]
    print("%d games" % len(games), file=sys.stderr)
    command = ([args.taskset, "-c", args.cpus] if args.cpus else []) + [args.engine, "-uci"]
    local = threading.local()
    engines = []
    lock = threading.Lock()

    def engine():
        if not hasattr(local, "engine"):
            local.engine = Engine(command)
            with lock:
                engines.append(local.engine)
        return local.engine

    def run(game):
        name, result, moves = game
        e = engine()
        e.send("ucinewgame")
        e.ready()
        rows = []
        for ply, move_number, material, uci in game_positions(moves, args.first_ply, args.every):
            cp = e.score(uci, args.depth)
            if cp is None:
                continue
            white_to_move = ply % 2 == 0
            rows.append((name, ply, move_number, material, cp, result if white_to_move else -result))
        return rows

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    done = 0
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    # Written game by game in order, so that a run stopped early (Ctrl-C)
    # leaves whole games.
    with open(args.out, "w") as out:
        out.write("game\tply\tmove\tmaterial\tscore\tresult\n")
        try:
            for rows in pool.map(run, games):
                for row in rows:
                    out.write("\t".join(str(v) for v in row) + "\n")
                out.flush()
                done += 1
                if done % 20 == 0:
                    print("%d/%d games" % (done, len(games)), file=sys.stderr)
        except KeyboardInterrupt:
            print("stopped after %d games" % done, file=sys.stderr)
        finally:
            pool.shutdown(wait=True, cancel_futures=True)
            for e in engines:
                e.close()


# ---------------------------------------------------------------- fitting
#
# Scores are fitted in pawns (s / 100) so that the parameters are of order
# one. a and b are each a sum of terms of the phase: powers of the material
# m = material / 78 (clamped) and of the move number v = move / 40 (clamped).

MATERIAL_RANGE = (17, 78)
MOVE_RANGE = (10, 80)


def phase_values(sample):
    lo, hi = MATERIAL_RANGE
    m = min(max(sample["material"], lo), hi) / 78.0
    lo, hi = MOVE_RANGE
    v = min(max(sample["move"], lo), hi) / 40.0
    return {"m": m, "v": v}


def sigmoid(u):
    if u >= 0:
        return 1.0 / (1.0 + math.exp(-u))
    e = math.exp(u)
    return e / (1.0 + e)


class Model:
    """a and b as linear combinations of the same terms; a term is a
    (measure, power) pair, ("m", 0) the constant."""

    def __init__(self, name, terms):
        self.name, self.terms = name, terms

    def size(self):
        return 2 * len(self.terms)

    def basis(self, sample):
        values = phase_values(sample)
        return tuple(values[measure] ** power for measure, power in self.terms)

    def describe(self, theta, scale=100.0):
        k = len(self.terms)
        def poly(offset):
            return " + ".join("%.3f%s" % (scale * theta[offset + i], "" if power == 0 else " %s^%d" % (measure, power))
                              for i, (measure, power) in enumerate(self.terms))
        return poly(0), poly(k)

    def start(self):
        theta = [0.0] * self.size()
        theta[0], theta[len(self.terms)] = 1.5, 1.0
        return theta

    def ab(self, theta, phi):
        k = len(phi)
        return (sum(theta[i] * phi[i] for i in range(k)), sum(theta[k + i] * phi[i] for i in range(k)))

    def loglik(self, theta, data, gradient=False):
        """Log-likelihood (and its gradient) of the samples; -inf outside a > 0, b > 0."""
        k = len(self.terms)
        total = 0.0
        grad = [0.0] * self.size()
        for s, phi, r in data:
            a, b = self.ab(theta, phi)
            if a <= 0.0 or b <= 0.01:
                return (-math.inf, grad) if gradient else -math.inf
            w = sigmoid((s - a) / b)
            l = sigmoid((-s - a) / b)
            d = 1.0 - w - l
            p = w if r > 0 else l if r < 0 else d
            if p <= 1e-300:
                return (-math.inf, grad) if gradient else -math.inf
            total += math.log(p)
            if gradient:
                # dW/da, dW/db, dL/da, dL/db of the logistic curves.
                wa, wb = -w * (1 - w) / b, -w * (1 - w) * (s - a) / (b * b)
                la, lb = -l * (1 - l) / b, -l * (1 - l) * (-s - a) / (b * b)
                if r > 0:
                    da, db = wa, wb
                elif r < 0:
                    da, db = la, lb
                else:
                    da, db = -wa - la, -wb - lb
                da, db = da / p, db / p
                for i in range(k):
                    grad[i] += da * phi[i]
                    grad[k + i] += db * phi[i]
        return (total, grad) if gradient else total

    def fit(self, data, iterations=200):
        """Maximum likelihood by BFGS with a backtracking line search."""
        n = self.size()
        theta = self.start()
        f, g = self.loglik(theta, data, True)
        h = [[(1.0 if i == j else 0.0) / len(data) for j in range(n)] for i in range(n)]
        for _ in range(iterations):
            direction = [sum(h[i][j] * g[j] for j in range(n)) for i in range(n)]
            slope = sum(direction[i] * g[i] for i in range(n))
            if slope <= 0:
                h = [[(1.0 if i == j else 0.0) / len(data) for j in range(n)] for i in range(n)]
                continue
            lam = 1.0
            while True:
                trial = [theta[i] + lam * direction[i] for i in range(n)]
                f2, g2 = self.loglik(trial, data, True)
                if f2 >= f + 1e-4 * lam * slope or lam < 1e-10:
                    break
                lam *= 0.5
            if f2 < f:
                break
            s_vec = [trial[i] - theta[i] for i in range(n)]
            y_vec = [-(g2[i] - g[i]) for i in range(n)]  # of the function minimised, -loglik
            theta, old_f, f, g = trial, f, f2, g2
            sy = sum(s_vec[i] * y_vec[i] for i in range(n))
            if sy > 1e-12:
                hy = [sum(h[i][j] * y_vec[j] for j in range(n)) for i in range(n)]
                yhy = sum(y_vec[i] * hy[i] for i in range(n))
                for i in range(n):
                    for j in range(n):
                        h[i][j] += ((sy + yhy) * s_vec[i] * s_vec[j] / (sy * sy)
                                    - (hy[i] * s_vec[j] + s_vec[i] * hy[j]) / sy)
            if abs(f - old_f) < 1e-9 * abs(f) and max(abs(x) for x in g) < 1e-3:
                break
        return theta, f


def read_samples(paths):
    samples = []
    for path in paths:
        with open(path) as f:
            header = f.readline().rstrip("\n").split("\t")
            for line in f:
                row = dict(zip(header, line.rstrip("\n").split("\t")))
                samples.append({"game": row["game"], "ply": int(row["ply"]), "move": int(row["move"]),
                                "material": int(row["material"]), "score": int(row["score"]),
                                "result": int(row["result"])})
    return samples


def design(samples, model):
    return [(x["score"] / 100.0, model.basis(x), x["result"]) for x in samples]


def w_equals_d(a, b):
    """Score (pawns) at which W = D: W = 1 - W - L, solved by bisection."""
    lo, hi = 0.0, 50.0
    for _ in range(100):
        mid = (lo + hi) / 2
        w, l = sigmoid((mid - a) / b), sigmoid((-mid - a) / b)
        if w < 1 - w - l:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def cubic(measure):
    return [("m", 0)] + [(measure, p) for p in (1, 2, 3)]


FORMS = [
    Model("constant", [("m", 0)]),
    Model("material, linear", [("m", 0), ("m", 1)]),
    Model("material, quadratic", [("m", 0), ("m", 1), ("m", 2)]),
    Model("material, cubic", cubic("m")),
    Model("move, linear", [("m", 0), ("v", 1)]),
    Model("move, quadratic", [("m", 0), ("v", 1), ("v", 2)]),
    Model("move, cubic", cubic("v")),
    Model("move cubic + material", cubic("v") + [("m", 1)]),
]


def fit(args):
    samples = read_samples(args.samples)
    if args.max_abs:
        samples = [x for x in samples if abs(x["score"]) <= args.max_abs]
    games = sorted({x["game"] for x in samples})
    print("samples: %d positions of %d games" % (len(samples), len(games)))
    counts = {1: 0, 0: 0, -1: 0}
    for x in samples:
        counts[x["result"]] += 1
    print("results for the side to move: %d won, %d drawn, %d lost" % (counts[1], counts[0], counts[-1]))

    rng = random.Random(args.seed)
    shuffled = games[:]
    rng.shuffle(shuffled)
    fold_of = {g: i % args.folds for i, g in enumerate(shuffled)}
    print("\nheld-out log-likelihood (%d folds by game), per position:" % args.folds)
    print("  %-24s %6s %12s %12s" % ("form", "params", "held-out", "in-sample"))
    held = {}
    forms = [m for m in FORMS if not args.form or m.name == args.form]
    for model in forms:
        total_test = 0.0
        for k in range(args.folds):
            train = design([x for x in samples if fold_of[x["game"]] != k], model)
            test = design([x for x in samples if fold_of[x["game"]] == k], model)
            theta, _ = model.fit(train)
            total_test += model.loglik(theta, test)
        theta, f_all = model.fit(design(samples, model))
        held[model.name] = (total_test / len(samples), theta, model)
        print("  %-24s %6d %12.5f %12.5f" % (model.name, model.size(), total_test / len(samples),
                                            f_all / len(samples)))

    chosen = max(held, key=lambda n: held[n][0])
    _, theta, model = held[chosen]
    print("\nchosen: %s; m = material / 78 (material clamped to %d..%d), v = move / 40 (move clamped to %d..%d)"
          % ((chosen,) + MATERIAL_RANGE + MOVE_RANGE))
    a_text, b_text = model.describe(theta)
    print("a = %s   (centipawns)" % a_text)
    print("b = %s   (centipawns)" % b_text)
    k = len(model.terms)
    print("constants: kA = {%s}; kB = {%s};" % (", ".join("%.3f" % (100 * theta[i]) for i in range(k)),
                                                ", ".join("%.3f" % (100 * theta[k + i]) for i in range(k))))

    # The curve at typical phases: a move number with the median material of
    # the positions at it.
    print("\nthe curve (W/D/L per mille for the side to move):")
    scores = [0, 50, 100, 200, 400]
    print("  %4s %8s %6s %6s %6s  %s" % ("move", "material", "a", "b", "W=D",
                                         "  ".join("%14s" % ("%d cp" % s) for s in scores)))
    for move in (12, 20, 30, 40, 50, 60, 80):
        near = sorted(x["material"] for x in samples if abs(x["move"] - move) <= 2)
        if not near:
            continue
        material = near[len(near) // 2]
        a, b = model.ab(theta, model.basis({"move": move, "material": material}))
        cells = []
        for s in scores:
            w, l = sigmoid((s / 100 - a) / b), sigmoid((-s / 100 - a) / b)
            cells.append("%4d/%4d/%4d" % (round(1000 * w), round(1000 * (1 - w - l)), round(1000 * l)))
        print("  %4d %8d %6.0f %6.0f %6.0f  %s" % (move, material, 100 * a, 100 * b, 100 * w_equals_d(a, b),
                                                  "  ".join(cells)))

    # How well the chosen fit matches the games: predicted against observed
    # by score bucket.
    print("\ncalibration: score bucket (cp), positions, observed W/D/L %, predicted W/D/L %")
    buckets = [(-10000, -300), (-300, -150), (-150, -75), (-75, -25), (-25, 25), (25, 75), (75, 150),
               (150, 300), (300, 10000)]
    data = design(samples, model)
    for lo, hi in buckets:
        rows = [(s, phi, r) for s, phi, r in data if lo <= 100 * s < hi]
        if not rows:
            continue
        obs = [sum(1 for _, _, r in rows if r == v) / len(rows) for v in (1, 0, -1)]
        pw = pl = 0.0
        for s, phi, _ in rows:
            a, b = model.ab(theta, phi)
            pw += sigmoid((s - a) / b)
            pl += sigmoid((-s - a) / b)
        pw, pl = pw / len(rows), pl / len(rows)
        print("  %6d..%-6d %6d   %3.0f/%3.0f/%3.0f   %3.0f/%3.0f/%3.0f" % (
            lo, hi, len(rows), 100 * obs[0], 100 * obs[1], 100 * obs[2], 100 * pw, 100 * (1 - pw - pl), 100 * pl))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    c = sub.add_parser("collect", help="score positions of PGN games with the engine")
    c.add_argument("pgn", nargs="+")
    c.add_argument("--engine", default="build/release/torvo")
    c.add_argument("--depth", type=int, default=9)
    c.add_argument("--first-ply", type=int, default=16)
    # The ply's parity is the side to move: an even step samples one side
    # only (a second run with an odd first ply adds the other).
    c.add_argument("--every", type=int, default=3)
    c.add_argument("--jobs", type=int, default=3)
    c.add_argument("--cpus", default="10-12", help="taskset CPU list for the engines ('' for none)")
    c.add_argument("--taskset", default="taskset")
    c.add_argument("--limit", type=int, default=0, help="only the first N games")
    c.add_argument("--out", default="build/wdl/samples.tsv")
    f = sub.add_parser("fit", help="fit the model to collected samples")
    f.add_argument("samples", nargs="+")
    f.add_argument("--folds", type=int, default=5)
    f.add_argument("--seed", type=int, default=1)
    f.add_argument("--form", help="fit only this form (by name)")
    f.add_argument("--max-abs", type=int, default=0, help="leave out scores beyond this many centipawns")
    args = parser.parse_args()
    collect(args) if args.command == "collect" else fit(args)


if __name__ == "__main__":
    main()
