// Retrograde analysis of king and pawn against king, and the table probe.
//
// Pawn moves cannot be undone, so the pawn squares are solved one at a time,
// from the square before promotion backwards: the positions with the pawn on
// a given square depend only on themselves (king moves) and on positions with
// the pawn further on, which are already solved. Within one pawn square the
// wins are found by iterating to a fixed point over bitboards of defender king
// squares, one bitboard per attacker king square and side to move.
#include "kpk.h"

#include <initializer_list>

#include "bitboard.h"

uint32_t KpkTable[kKpkWords];

namespace {

constexpr Bitboard kNotFileA = ~kFileA;
constexpr Bitboard kNotFileH = ~kFileH;

// Every square a king step away from some square of the set.
constexpr Bitboard Neighbours(Bitboard b) {
  const Bitboard sideways = ((b << 1) & kNotFileA) | ((b >> 1) & kNotFileH);
  const Bitboard row = b | sideways;
  return sideways | (row << 8) | (row >> 8);
}

struct KingSteps {
  Bitboard to[64];
  constexpr KingSteps() : to() {
    for (int s = 0; s < 64; ++s) to[s] = Neighbours(SquareBB(s));
  }
};
constexpr KingSteps kKing;

// Squares a pawn moving towards higher square numbers attacks from s.
constexpr Bitboard PawnAttacks(int s) {
  Bitboard b = 0;
  if (s + 8 < 64) {
    if (FileOf(s) > 0) b |= SquareBB(s + 7);
    if (FileOf(s) < 7) b |= SquareBB(s + 9);
  }
  return b;
}

// Attacks of a queen (or rook, without diagonals) on s, with only the
// blocker square occupied: the defending king does not block its own
// retreat along the line of the attack.
Bitboard SliderAttacks(int s, int blocker, bool diagonals) {
  static constexpr int kDf[8] = {1, -1, 0, 0, 1, 1, -1, -1};
  static constexpr int kDr[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  Bitboard b = 0;
  const int directions = diagonals ? 8 : 4;
  for (int d = 0; d < directions; ++d) {
    int f = FileOf(s) + kDf[d], r = RowOf(s) + kDr[d];
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      const int t = MakeSquare(f, r);
      b |= SquareBB(t);
      if (t == blocker) break;
      f += kDf[d];
      r += kDr[d];
    }
  }
  return b;
}

// Promotion on q with the attacker king on wk, the defender king on bk and
// the defender to move: the new queen or rook wins unless it is taken at
// once or the defender is stalemated. A checkmate counts as a win.
bool PromotionWins(int q, int wk, int bk) {
  const bool hanging = Has(kKing.to[bk], q) && !Has(kKing.to[wk], q);
  if (hanging) return false;
  for (bool queen : {true, false}) {
    const Bitboard covered = SliderAttacks(q, wk, queen) | kKing.to[wk];
    const Bitboard escapes = kKing.to[bk] & ~covered;
    if (escapes != 0 || Has(covered, bk)) return true;
  }
  return false;
}

// Win sets of one pawn square: [mover][attacker king] -> defender kings.
using WinSets = Bitboard[2][64];

void SolvePawnSquare(int p, const WinSets* solved, WinSets& win) {
  const Bitboard pawn = SquareBB(p);
  const Bitboard pawn_attacks = PawnAttacks(p);
  const int q = p + 8;
  Bitboard legal[2][64];  // defender king squares of legal positions
  Bitboard pawn_moves[64];  // wins through a pawn move, attacker to move
  for (int wk = 0; wk < 64; ++wk) {
    win[0][wk] = win[1][wk] = pawn_moves[wk] = 0;
    if (wk == p) {
      legal[0][wk] = legal[1][wk] = 0;
      continue;
    }
    legal[1][wk] = ~(kKing.to[wk] | SquareBB(wk) | pawn);
    // With the attacker to move, the defender may not stand in check.
    legal[0][wk] = legal[1][wk] & ~pawn_attacks;
    if (wk == q) continue;  // the attacker's king blocks its own pawn
    Bitboard wins = 0;
    if (RowOf(q) == 7) {
      for (Bitboard bks = legal[0][wk] & ~SquareBB(q); bks;) {
        const int bk = PopLowest(bks);
        if (PromotionWins(q, wk, bk)) wins |= SquareBB(bk);
      }
    } else {
      wins |= solved[PawnIndex(q)][1][wk] & ~SquareBB(q);
      if (RowOf(p) == 1 && wk != q + 8)
        wins |= solved[PawnIndex(q + 8)][1][wk] & ~SquareBB(q) & ~SquareBB(q + 8);
    }
    pawn_moves[wk] = wins & legal[0][wk];
    win[0][wk] = pawn_moves[wk];
  }

  for (bool changed = true; changed;) {
    changed = false;
    // Defender to move: a win when every legal king move reaches a won
    // position, or when it has no move while in check.
    for (int wk = 0; wk < 64; ++wk) {
      if (wk == p) continue;
      const Bitboard reachable = ~(kKing.to[wk] | SquareBB(wk) | pawn_attacks);
      const Bitboard escapes = reachable & ~win[0][wk];  // includes taking the pawn
      const Bitboard can_move_or_in_check = Neighbours(reachable) | pawn_attacks;
      const Bitboard w = legal[1][wk] & ~Neighbours(escapes) & can_move_or_in_check;
      if (w != win[1][wk]) {
        win[1][wk] = w;
        changed = true;
      }
    }
    // Attacker to move: a win when some king move reaches a won position.
    for (int wk = 0; wk < 64; ++wk) {
      if (wk == p) continue;
      Bitboard w = pawn_moves[wk];
      for (Bitboard to = kKing.to[wk] & ~pawn; to;) w |= win[1][PopLowest(to)];
      w &= legal[0][wk];
      if (w != win[0][wk]) {
        win[0][wk] = w;
        changed = true;
      }
    }
  }
}

}  // namespace

void BuildKpkTable() {
  static WinSets solved[24];
  for (int row = 6; row >= 1; --row) {
    for (int file = 0; file < 4; ++file) {
      const int p = MakeSquare(file, row);
      SolvePawnSquare(p, solved, solved[PawnIndex(p)]);
    }
  }
  for (uint32_t& w : KpkTable) w = 0;
  for (int pi = 0; pi < 24; ++pi) {
    for (int mover = 0; mover < 2; ++mover) {
      for (int wk = 0; wk < 64; ++wk) {
        for (Bitboard bks = solved[pi][mover][wk]; bks;) {
          const int bk = PopLowest(bks);
          const int i = wk * 3072 + bk * 48 + 2 * pi + mover;
          KpkTable[i >> 5] |= uint32_t(1) << (i & 31);
        }
      }
    }
  }
}

bool ProbeKpk(int mover, int attacker_king, int pawn, int defender_king) {
  if (FileOf(pawn) >= 4) {
    attacker_king = MirrorLeftRight(attacker_king);
    pawn = MirrorLeftRight(pawn);
    defender_king = MirrorLeftRight(defender_king);
  }
  // A pawn on its first or last row has no entry.
  if (RowOf(pawn) < 1 || RowOf(pawn) > 6) return false;
  const int i = KpkIndex(mover & 1, attacker_king, pawn, defender_king);
  return (KpkTable[i >> 5] >> (i & 31)) & 1;
}
