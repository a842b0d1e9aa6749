// Pawn terms: the pawn-structure record (computed on a pawn-hash miss), the
// passed-pawn terms that depend on pieces and the side to move, and the
// pawn-ending rules (race to a wing, rule of the square, distant and single
// passers, opposition).
//
// The record depends on the pawns alone, because the pawn hash table keys it
// by the pawn key: "occupied" and "empty" inside it refer to pawns only.
#include <algorithm>

#include "eval_internal.h"
#include "makemove.h"
#include "see.h"

namespace {

// By the pawn's rank from its own side (index 1..8).
constexpr int kPassedValue[9] = {0, 0, 10, 20, 40, 80, 160, 320, 0};
constexpr int kCandidateValue[9] = {0, 0, 0, 4, 8, 16, 32, 64, 0};

// clang-format off
constexpr int kIsolatedValue[64] = {
  35, 30, 10,  5,  5, 10, 30, 35,
  35, 30, 15, 10, 10, 15, 30, 35,
  40, 30, 20, 15, 15, 20, 30, 40,
  45, 30, 25, 20, 20, 25, 30, 45,
  50, 35, 25, 20, 20, 25, 35, 50,
  55, 40, 25, 20, 20, 25, 40, 55,
  55, 40, 35, 25, 25, 35, 40, 55,
  55, 40, 35, 25, 25, 35, 40, 55,
};

constexpr int kPawnSquareValue[64] = {
   0,  0,  0,   0,   0,  0,  0,  0,
   0,  0,  0,   0,   0,  0,  0,  0,
   0,  0,  0,   0,   0,  0,  0,  0,
   0, 35, 40,  60,  60, 40, 35,  0,
   0, 30, 35,  50,  50, 35, 30,  0,
  20,  0,  0,  30,  30,  0,  0, 20,
  10, 10,  0, -50, -50,  0, 10, 10,
   0,  0,  0,   0,   0,  0,  0,  0,
};

// Row: metric of the side to move; column: metric of the other side.
constexpr int kRaceTable[8][8] = {
  {0, -7, -7, -7, -7, -7, -7, 0},
  {7,  1, -1, -2, -3, -4, -5, 0},
  {7,  2,  1, -1, -2, -3, -4, 0},
  {7,  3,  2,  1, -1, -2, -3, 0},
  {7,  4,  3,  2,  1, -1, -2, 0},
  {7,  5,  4,  3,  2,  1, -1, 0},
  {7,  6,  5,  4,  3,  2,  1, 0},
  {0,  0,  0,  0,  0,  0,  0, 0},
};
// clang-format on

// c4-f4 and c5-f5: a neighbour there doubles a pawn's square value.
constexpr Bitboard kCentreBand = SquareBB(C4) | SquareBB(D4) | SquareBB(E4) | SquareBB(F4) |
                                 SquareBB(C5) | SquareBB(D5) | SquareBB(E5) | SquareBB(F5);

// Candidate test on square x for the colour's pawn: no more enemy pawns attack
// x than own pawns defend it, and no other enemy pawn stands in x's passed mask.
template <Color C> bool CandidateSquare(Bitboard own, Bitboard enemy, int x) {
  Bitboard attackers = EnemyPawnAttackers<C>(enemy, x);
  if (PopCount(attackers) > PopCount(PawnDefenders<C>(own, x))) return false;
  return !(kPawnMasks.passed[C][x] & enemy & ~attackers);
}

// "Cannot safely advance" for the colour's pawn on s (ranks 2-6).
template <Color C> bool IsWeakPawn(Bitboard own, Bitboard enemy, int s) {
  Bitboard all = own | enemy;
  int f1 = Forward<C>(s);
  if (PawnDefenders<C>(own, s)) return false;
  if (Has(all, f1)) return false;
  if (kPawnMasks.beside[s] & own) return false;
  if (PopCount(PawnDefenders<C>(own, f1)) >= PopCount(EnemyPawnAttackers<C>(enemy, f1)))
    return false;
  if (RelRank<C>(s) == 2) {
    int f2 = Forward<C>(f1);
    if (!Has(all, f2) &&
        PopCount(EnemyPawnAttackers<C>(enemy, f2)) <= PopCount(PawnDefenders<C>(own, f2)))
      return false;
  }
  return true;
}

// The per-pawn rules for every pawn of colour C, lowest square first.
template <Color C> void ScorePawnsOf(const Position& p, PawnRecord& r, PawnSums* sums) {
  constexpr Color O = Opponent(C);
  const Bitboard own = p.piece_bb[PAWN][C], enemy = p.piece_bb[PAWN][O], all = own | enemy;
  PawnMasks& m = r.side[C];
  int passed_sum = 0, candidate_sum = 0, doubled_sum = 0, weak_sum = 0, isolated_sum = 0;
  int square_sum = 0;
  Bitboard b = own;
  while (b) {
    const int s = PopLowest(b);
    const int file = FileOf(s);
    const uint8_t fbit = uint8_t(1u << file);
    const int rank = RelRank<C>(s);
    m.files |= fbit;

    const bool passed = IsPassedPawn<C>(own, enemy, s);
    if (passed) {
      m.passed |= fbit;
      r.passers |= SquareBB(s);
      int v = kPassedValue[rank];
      if (PawnDefenders<C>(own, s)) v += kPassedValue[rank] / 4;
      Bitboard beside = kPawnMasks.beside[s] & own;
      while (beside) {
        int q = PopLowest(beside);
        if (IsPassedPawn<C>(own, enemy, q)) v += kPassedValue[RelRank<C>(q)] / 2;
      }
      passed_sum += v;
    } else if (!(kPawnMasks.front[C][s] & all) && rank >= 2 && rank <= 6) {
      if (CandidateSquare<C>(own, enemy, s)) {
        m.candidate |= fbit;
        candidate_sum += kCandidateValue[rank];
      }
      const int f1 = Forward<C>(s);
      if (CandidateSquare<C>(own, enemy, f1)) {
        m.candidate |= fbit;
        candidate_sum += kCandidateValue[rank + 1];
      }
      if (rank == 2 && !EnemyPawnAttackers<C>(enemy, f1)) {
        const int f2 = Forward<C>(f1);
        if (CandidateSquare<C>(own, enemy, f2)) {
          m.candidate |= fbit;
          candidate_sum += kCandidateValue[rank + 2];
        }
      }
    }

    if (rank == 6 && Has(enemy, Forward<C>(s))) {
      Bitboard defenders = PawnDefenders<C>(own, s);
      while (defenders) {
        int d = PopLowest(defenders);
        int ahead = Forward<C>(d);
        if (!Has(all, ahead) && PopCount(EnemyPawnAttackers<C>(enemy, ahead)) == 1) m.hidden |= fbit;
      }
    }

    if (kPawnMasks.file_others[s] & own) {
      m.doubled |= fbit;
      doubled_sum -= (file == 0 || file == 7) ? 120 : 60;
    }

    if (!(kPawnMasks.support[C][s] & own) && (kPawnMasks.front_adjacent[C][s] & own))
      m.backward |= fbit;

    if (!(kPawnMasks.adjacent_files[s] & own)) {
      m.isolated |= fbit;
      if (!passed) isolated_sum -= 2 * kIsolatedValue[Rel<C>(s)];
    }

    if (rank >= 2 && rank <= 6 && IsWeakPawn<C>(own, enemy, s)) {
      m.weak |= fbit;
      weak_sum -= 45;
    }

    const int sv = kPawnSquareValue[Rel<C>(s)];
    square_sum += sv;
    if (kPawnMasks.beside[s] & own & kCentreBand) square_sum += sv;
  }

  r.passed_score += kSign<C> * (passed_sum + candidate_sum);
  r.structure_score += kSign<C> * (doubled_sum + isolated_sum + weak_sum);
  r.square_score += kSign<C> * square_sum;
  if (sums) {
    sums->passed[C] = passed_sum;
    sums->candidate[C] = candidate_sum;
    sums->doubled[C] = doubled_sum;
    sums->backward[C] = 0;  // backward pawns carry no value of their own
    sums->weak[C] = weak_sum;
  }

  // Shelter patterns: bits 0-2 the third rank, 3-5 the second, from the
  // outer files inwards (f, g, h on the king side; c, b, a on the queen side).
  for (int i = 0; i < 3; ++i) {
    if (Has(own, RelSquare<C>(5 + i, 3))) m.ks_shelter |= uint8_t(1u << i);
    if (Has(own, RelSquare<C>(5 + i, 2))) m.ks_shelter |= uint8_t(8u << i);
    if (Has(own, RelSquare<C>(2 - i, 3))) m.qs_shelter |= uint8_t(1u << i);
    if (Has(own, RelSquare<C>(2 - i, 2))) m.qs_shelter |= uint8_t(8u << i);
  }
}

// Does the colour have an outside passer on the queen side (files a-c) or the
// king side (files f-h): a passed file of its own that is not one of the other
// side's, with no pawn on the files beyond it and on the next file inwards.
bool OutsideQueenSide(uint8_t mine, uint8_t theirs, uint8_t pawn_files) {
  for (int f = 0; f <= 2; ++f) {
    if (!((mine & ~theirs) >> f & 1)) continue;
    uint8_t beyond = uint8_t((1u << f) - 1), inner = uint8_t(1u << (f + 1));
    if (!(pawn_files & (beyond | inner))) return true;
  }
  return false;
}
bool OutsideKingSide(uint8_t mine, uint8_t theirs, uint8_t pawn_files) {
  for (int f = 5; f <= 7; ++f) {
    if (!((mine & ~theirs) >> f & 1)) continue;
    uint8_t beyond = uint8_t(0xFFu << (f + 1)), inner = uint8_t(1u << (f - 1));
    if (!(pawn_files & (beyond | inner))) return true;
  }
  return false;
}

uint8_t OutsidePasserFlag(const PawnRecord& r) {
  const uint8_t wp = r.side[WHITE].passed, bp = r.side[BLACK].passed;
  const uint8_t files = r.side[WHITE].files | r.side[BLACK].files;
  uint8_t flag = 0;
  if (wp) {
    if (OutsideQueenSide(wp, bp, files)) flag |= 0x01;
    if (OutsideKingSide(wp, bp, files)) flag |= 0x02;
  }
  if (bp && !(flag & 0x01) && OutsideQueenSide(bp, wp, files)) {
    if (flag & 0x02)
      flag &= uint8_t(~0x02);
    else
      flag |= 0x10;
  }
  if (bp && !(flag & 0x02) && OutsideKingSide(bp, wp, files)) {
    if (flag & 0x01)
      flag &= uint8_t(~0x01);
    else
      flag |= 0x20;
  }
  return flag;
}

// Majority bits of one wing; `inner` and `next` are the files next to the wing
// (d and c for the queen side, e and f for the king side).
uint8_t WingMajority(const PawnRecord& r, uint8_t wing, int inner, int next, int shift) {
  const uint8_t wf = r.side[WHITE].files, bf = r.side[BLACK].files;
  if ((r.side[WHITE].passed | r.side[BLACK].passed) & wing) return 0;
  const int w = PopCount(wf & wing), b = PopCount(bf & wing);
  const uint8_t files = wf | bf;
  const bool inner_empty = !((files >> inner) & 1);
  const bool either_empty = inner_empty || !((files >> next) & 1);
  if (w >= 3 && b <= 2 && inner_empty) return uint8_t(0x01 << shift);
  if (w >= 2 && b <= 1 && either_empty) return uint8_t(0x02 << shift);
  if (b >= 3 && w <= 2 && inner_empty) return uint8_t(0x10 << shift);
  if (b >= 2 && w <= 1 && either_empty) return uint8_t(0x20 << shift);
  return 0;
}

}  // namespace

PawnRecord ComputePawnRecord(const Position& p, PawnSums* sums) {
  PawnRecord r = kEmptyPawnRecord;
  ScorePawnsOf<WHITE>(p, r, sums);
  ScorePawnsOf<BLACK>(p, r, sums);
  r.open_files = uint8_t(~(r.side[WHITE].files | r.side[BLACK].files));
  r.rammed = FilesOf((p.piece_bb[PAWN][WHITE] >> 8) & p.piece_bb[PAWN][BLACK]);
  r.outside = OutsidePasserFlag(r);
  r.majority = uint8_t(WingMajority(r, 0x07, 3, 2, 0) | WingMajority(r, 0xE0, 4, 5, 2));
  return r;
}

PawnRecord ComputePawnRecord(const Position& p) { return ComputePawnRecord(p, nullptr); }

// ---------------------------------------------------------------------------
// Passed pawns with pieces on the board.

template <Color C> Score PassedPawnTerm(Position& p, Color) {
  constexpr Color O = Opponent(C);
  const EvalScratch& es = ThisThread().eval_scratch;
  int v = 0;
  Bitboard passers = es.pawns.passers & p.piece_bb[PAWN][C];
  while (passers) {
    const int s = PopLowest(passers);
    const int ahead = Forward<C>(s);
    const uint32_t code = p.board[ahead];
    if (code == EMPTY) {
      MoveManT<C>(p, PAWN, s, ahead);
      if (SeeSquare(p, O, ahead) < 0) v += 55;
      MoveManT<C>(p, PAWN, ahead, s);
    } else if (CodeColor(code) == O) {
      if (SeeSquare(p, C, ahead) > 0)
        v += 55;
      else if (CodeType(code) == KNIGHT)
        v -= 65;
    }
    const int rank = RelRank<C>(s);
    if (rank >= 5) {
      if (p.endgame) {
        const int promotion = RelSquare<C>(FileOf(s), 8);
        const Bitboard colour = Has(kLightSquares, promotion) ? kLightSquares : kDarkSquares;
        if (p.piece_bb[BISHOP][C] & colour) v += 45;
        if (p.piece_bb[BISHOP][O] & colour) v -= 45;
      }
      if (p.count[ROOK][WHITE] + p.count[ROOK][BLACK]) {
        const Bitboard behind = DirectRayAttacks(p, kBackwardDir<C>, s);
        const float base = float(420 - 60 * (8 - rank));
        if (behind & p.piece_bb[ROOK][C])
          v += int((ScaleTable2[es.material_index[O]] - 1.0f) * base);
        if (behind & p.piece_bb[ROOK][O])
          v -= int((ScaleTable2[es.material_index[C]] - 1.0f) * base);
      }
    }
  }
  return kSign<C> * v;
}
template Score PassedPawnTerm<WHITE>(Position&, Color);
template Score PassedPawnTerm<BLACK>(Position&, Color);

Score PassedPawnTerm(Color c, Color side) {
  return c == WHITE ? PassedPawnTerm<WHITE>(ThisThread().pos, side) : PassedPawnTerm<BLACK>(ThisThread().pos, side);
}

// ---------------------------------------------------------------------------
// Pawn endings.

namespace {

// A pawn that the enemy king cannot catch: passed, and neither the enemy
// king's square nor a safe square next to it lies in the pawn's square.
template <Color C> bool IsUnstoppable(const Position& p, int s, Bitboard enemy_king_safe) {
  constexpr Color O = Opponent(C);
  if (!IsPassedPawn<C>(p.piece_bb[PAWN][C], p.piece_bb[PAWN][O], s)) return false;
  const int k = p.king_sq[O];
  const Bitboard reach = SquareBB(k) | (king_attacks[k] & enemy_king_safe);
  return !(reach & PawnSquareMask[C][s]);
}

// Rank from the pawn's own side minus one, but 2 on the second rank.
template <Color C> int PawnMetric(int s) {
  int rank = RelRank<C>(s);
  return rank == 2 ? 2 : rank - 1;
}

// Best unstoppable pawn of colour C on its passed files; `moved` is the square
// of a pawn that has just used its move (its metric counts one less).
template <Color C> void BestRunner(const Position& p, int moved, int* best, int* promotion) {
  const Bitboard safe = SafeKingSquares<Opponent(C)>(p);
  const uint8_t files = ThisThread().eval_scratch.pawns.side[C].passed;
  Bitboard b = p.piece_bb[PAWN][C];
  while (b) {
    int s = PopLowest(b);
    if (!((files >> FileOf(s)) & 1) || !IsUnstoppable<C>(p, s, safe)) continue;
    int m = PawnMetric<C>(s) - (s == moved ? 1 : 0);
    if (m > *best) {
      *best = m;
      *promotion = RelSquare<C>(FileOf(s), 8);
    }
  }
}

// One pawn move of colour C (captured square -1 for a quiet step) tried for the
// race: made, the runners measured, unmade. A promotion is not made, but the
// runners are still measured on the unchanged board: a pawn whose next step
// promotes is the surest runner of all, not a pawn without a move.
template <Color C> void TryRaceMove(Position& p, int from, int to, int captured, int* best,
                                     int* promotion) {
  constexpr Color O = Opponent(C);
  if (RelRank<C>(to) == 8) {
    BestRunner<C>(p, to, best, promotion);
    return;
  }
  if (captured >= 0) RemoveMan(p, O, captured);
  MoveMan(p, C, from, to);
  BestRunner<C>(p, to, best, promotion);
  MoveMan(p, C, to, from);
  if (captured >= 0) AddMan(p, O, PAWN, captured);
}

}  // namespace

template <Color S> Score SquareRuleTerm(Position& p, int ply) {
  constexpr Color O = Opponent(S);
  int best_s = 0, best_o = 0, promo_s = -1, promo_o = -1;

  // The side to move's pawn moves: captures of pawns, en passant, steps.
  const int ep = p.ep_state[ply];
  int ep_target = -1;
  if constexpr (S == WHITE) {
    if (ep & 0x0F) ep_target = 16 + (ep & 7);
  } else {
    if (ep >> 4) ep_target = 40 + ((ep >> 4) & 7);
  }
  Bitboard pawns = p.piece_bb[PAWN][S];
  while (pawns) {
    const int s = PopLowest(pawns);
    Bitboard captures = pawn_captures[S][s] & p.piece_bb[PAWN][O];
    while (captures) {
      int t = PopLowest(captures);
      TryRaceMove<S>(p, s, t, t, &best_s, &promo_s);
    }
    if (ep_target >= 0 && Has(pawn_captures[S][s], ep_target) && p.board[ep_target] == EMPTY) {
      int victim = ep_target + (S == WHITE ? 8 : -8);
      if (p.board[victim] == BoardCode(O, PAWN)) TryRaceMove<S>(p, s, ep_target, victim, &best_s, &promo_s);
    }
    const int one = Forward<S>(s);
    if (p.board[one] == EMPTY) {
      TryRaceMove<S>(p, s, one, -1, &best_s, &promo_s);
      const int two = Forward<S>(one);
      if (RelRank<S>(s) == 2 && p.board[two] == EMPTY) TryRaceMove<S>(p, s, two, -1, &best_s, &promo_s);
    }
  }
  BestRunner<O>(p, -1, &best_o, &promo_o);
  if (!best_s && !best_o) return 0;

  const int code = kRaceTable[best_s][best_o];
  int v = 0;
  if (code >= 2) {
    v = 8500;
  } else if (code <= -2) {
    v = -8500;
  } else if (code == 1) {
    // The side to move queens first: does its new queen stop the other pawn?
    const int ek = p.king_sq[O];
    const Bitboard q = QueenAttacks(p, promo_s);
    const Bitboard x = king_attacks[promo_o] & SafeKingSquares<O>(p) & ~q;
    if (Has(q, ek))
      v = (king_attacks[ek] & x) ? 0 : 8500;
    else if (Has(q, promo_o))
      v = (king_attacks[ek] & (x | SquareBB(promo_o))) ? 0 : 8500;
  } else if (code == -1) {
    const int k = p.king_sq[S];
    const Bitboard q = QueenAttacks(p, promo_o);
    const Bitboard x = king_attacks[promo_s] & SafeKingSquares<S>(p) & ~q;
    if (Has(q, k) || Has(q, promo_s)) v = (king_attacks[k] & x) ? 0 : -8500;
  }
  return kSign<S> * v;
}
template Score SquareRuleTerm<WHITE>(Position&, int);
template Score SquareRuleTerm<BLACK>(Position&, int);

Score SquareRuleTerm(Color side, int ply) {
  return side == WHITE ? SquareRuleTerm<WHITE>(ThisThread().pos, ply) : SquareRuleTerm<BLACK>(ThisThread().pos, ply);
}

namespace {
// Files strictly between the outermost files of a mask (-1 with fewer than two).
int FilesBetweenOutermost(uint8_t files) {
  if (PopCount(files) < 2) return -1;
  return HighestSquare(files) - LowestSquare(files) - 1;
}
}  // namespace

template <Color C> Score DistantPassersTerm(Position& p, Color side, int ply) {
  constexpr Color O = Opponent(C);
  const EvalScratch& es = ThisThread().eval_scratch;
  if (FilesBetweenOutermost(es.pawns.side[C].passed) < 4) return 0;
  if (!p.count[PAWN][O]) return kSign<C> * 9500;
  if (!es.pawns.side[O].passed) return kSign<C> * 6250;
  if (FilesBetweenOutermost(es.pawns.side[O].passed) >= 4) return 0;
  if (side == C) return 0;
  // Only the race can save the other side now.
  const int race = kSign<C> * SquareRuleTerm<O>(p, ply);
  return race < 0 ? 0 : kSign<C> * 6250;
}
template Score DistantPassersTerm<WHITE>(Position&, Color, int);
template Score DistantPassersTerm<BLACK>(Position&, Color, int);

Score DistantPassersTerm(Color c, Color side, int ply) {
  return c == WHITE ? DistantPassersTerm<WHITE>(ThisThread().pos, side, ply)
                    : DistantPassersTerm<BLACK>(ThisThread().pos, side, ply);
}

int OppositionOwner(const Position& p, Color side) {
  const int wk = p.king_sq[WHITE], bk = p.king_sq[BLACK];
  if (direction[wk][bk] < 0) return -1;
  if ((between[wk][bk] & p.occupied) != SquareBB(bk)) return -1;
  const int n = PopCount(between[wk][bk]) - 1;
  return (n & 1) ? Opponent(side) : side;
}

int OppositionOwner(Color side) { return OppositionOwner(ThisThread().pos, side); }

template <Color C> Score SinglePasserTerm(const Position& p, Color side, int s) {
  constexpr Color O = Opponent(C);
  const int k = p.king_sq[C], ek = p.king_sq[O];
  const int king_rank = RelRank<C>(k), pawn_rank = RelRank<C>(s);
  if (king_rank <= pawn_rank) return 0;
  const int file = FileOf(s);
  if (file == 0 || file == 7) {
    const int inner = file == 0 ? 1 : 6;
    const int corner = RelSquare<C>(file, 8);
    const Bitboard trap = SquareBB(corner) | SquareBB(RelSquare<C>(inner, 8)) |
                          SquareBB(RelSquare<C>(file, 7)) | SquareBB(RelSquare<C>(inner, 7));
    if (Has(trap, ek)) return 0;
    if (FileOf(k) == inner && distance[k][corner] < distance[ek][corner]) return kSign<C> * 8500;
  }
  const bool owns = OppositionOwner(p, side) == C;
  if (distance[k][s] < distance[ek][s]) {
    if (king_rank - pawn_rank >= 2 || king_rank >= 6) return kSign<C> * 8500;
    if (king_rank - pawn_rank == 1 && owns) return kSign<C> * 8500;
    return 0;
  }
  if (king_rank - pawn_rank == 1 && owns) return kSign<C> * 8500;
  return 0;
}
template Score SinglePasserTerm<WHITE>(const Position&, Color, int);
template Score SinglePasserTerm<BLACK>(const Position&, Color, int);

Score SinglePasserTerm(Color c, Color side, int sq) {
  return c == WHITE ? SinglePasserTerm<WHITE>(ThisThread().pos, side, sq)
                    : SinglePasserTerm<BLACK>(ThisThread().pos, side, sq);
}

namespace {

// The colour alone has passers and more pawns, and the other side has nothing
// that could run: its distant passers and single passers decide.
template <Color C> bool OnlyRunnerSide(const Position& p) {
  constexpr Color O = Opponent(C);
  const PawnRecord& r = ThisThread().eval_scratch.pawns;
  return r.side[C].passed && !r.side[O].passed && p.count[PAWN][C] > p.count[PAWN][O] &&
         !r.side[O].candidate && !r.side[O].hidden && !(r.side[O].files & ~r.side[C].files);
}

template <Color C> Score RunnerSideTerm(Position& p, Color side, int ply) {
  Score v = DistantPassersTerm<C>(p, side, ply);
  Bitboard passers = ThisThread().eval_scratch.pawns.passers & p.piece_bb[PAWN][C];
  while (passers) v += SinglePasserTerm<C>(p, side, PopLowest(passers));
  return v;
}

}  // namespace

Score PawnEndingTerm(Position& p, Color side, int ply) {
  Score v = 0;
  // Race of the kings to a single wing.
  int wf = FileOf(p.king_sq[WHITE]), bf = FileOf(p.king_sq[BLACK]);
  if (!(p.pawns_bb & kKingWing)) {
    if (side == WHITE) wf = std::max(wf - 1, 0);
    if (side == BLACK) bf = std::max(bf - 1, 0);
    if (bf > 4 && bf - wf >= 2)
      v += 125;
    else if (wf > 4 && wf - bf >= 2)
      v -= 125;
  } else if (!(p.pawns_bb & kQueenWing)) {
    if (side == WHITE) wf = std::min(wf + 1, 7);
    if (side == BLACK) bf = std::min(bf + 1, 7);
    if (bf < 3 && wf - bf >= 2)
      v += 125;
    else if (wf < 3 && bf - wf >= 2)
      v -= 125;
  }
  const PawnRecord& r = ThisThread().eval_scratch.pawns;
  if (!r.side[WHITE].passed && !r.side[BLACK].passed) return v;
  v += side == WHITE ? SquareRuleTerm<WHITE>(p, ply) : SquareRuleTerm<BLACK>(p, ply);
  if (OnlyRunnerSide<WHITE>(p)) return v + RunnerSideTerm<WHITE>(p, side, ply);
  if (OnlyRunnerSide<BLACK>(p)) return v + RunnerSideTerm<BLACK>(p, side, ply);
  return v + DistantPassersTerm<WHITE>(p, side, ply) + DistantPassersTerm<BLACK>(p, side, ply);
}
