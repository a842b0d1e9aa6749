// Piece terms: knights, bishops, rooks and queens. Besides its score every
// piece adds the squares it attacks to its side's working attack set and marks
// its kind in the attack index byte when it reaches the enemy king zone, which
// is what the king-safety terms read afterwards.
#include "eval_internal.h"
#include "see.h"

namespace {

// clang-format off
constexpr int kKnightEndgameValue[64] = {
  -35,   0,  0,  0,  0,  0,   0, -35,
    0, -30, 10, 10, 10, 10, -30,   0,
    0,  10, 30, 30, 30, 30,  10,   0,
    0,  10, 30, 50, 50, 30,  10,   0,
    0,  10, 30, 50, 50, 30,  10,   0,
    0,  10, 30, 30, 30, 30,  10,   0,
    0, -30, 10, 10, 10, 10, -30,   0,
  -35,   0,  0,  0,  0,  0,   0, -35,
};

constexpr int kKnightOutpostValue[64] = {
  0, 0,   0,   0,   0,   0, 0, 0,
  0, 0,   0,   0,   0,   0, 0, 0,
  0, 0, 125, 150, 150, 125, 0, 0,
  0, 0,  85, 100, 100,  85, 0, 0,
  0, 0,  70,  75,  75,  70, 0, 0,
  0, 0,   0,   0,   0,   0, 0, 0,
  0, 0,   0,   0,   0,   0, 0, 0,
  0, 0,   0,   0,   0,   0, 0, 0,
};

constexpr int kQueenSquareValue[64] = {
     0,   0,   0,  0,  0,   0,   0,    0,
     0,   0,   0,  0,  0,   0,   0,    0,
     0,   0,  30, 30, 30,  30,   0,    0,
   -30,   0,  30, 40, 40,  30,   0,  -30,
   -30,   0,  30, 40, 40,  30,   0,  -30,
   -40,   0,  20, 20, 20,  20,   0,  -40,
   -50, -40,   0,  0,  0,   0, -40,  -50,
  -100, -50, -40,  0,  0, -40, -50, -100,
};
// clang-format on

// By the number of open files, 1..8 (index 0 unused).
constexpr float kOpenFileFactor[9] = {0.0f, 3.0f, 2.0f, 1.0f, 0.5f, 0.0f, -0.5f, -1.0f, -1.5f};

// Mobility squares of knights and bishops: not attacked by enemy pawns and not
// holding own men, or holding an enemy officer.
template <Color C> Bitboard MinorSafeSquares(const Position& p) {
  constexpr Color O = Opponent(C);
  return (~ThisThread().eval_scratch.pawn_attacks[O] & ~p.men_bb[C]) | p.officers_bb[O];
}

// The pawn records' file masks: bit f for file f (a = 0).
constexpr uint8_t kFileBitD = 1u << 3;
constexpr uint8_t kFileBitE = 1u << 4;

// A knight on file f blockading the pawn in front of it blockades an isolated
// centre pawn when f is the d- or e-file and the pawn's side has that file in
// its isolated-file mask.
constexpr bool IsolatedCentrePawnAhead(int file, uint8_t isolated_files) {
  return (file == 3 && (isolated_files & kFileBitD)) || (file == 4 && (isolated_files & kFileBitE));
}

// The first man beyond s in direction d that slides along d's kind of line
// (bishops and queens on a diagonal, rooks and queens on a rank or file), of
// either colour; -1 when there is none. Directions with a negative step
// reach the lower squares, so their nearest square is the highest one.
int FirstSliderBeyond(const Position& p, int d, int s) {
  const Bitboard sliders = d < 4 ? p.bishops_queens_bb[WHITE] | p.bishops_queens_bb[BLACK]
                                 : p.rooks_queens_bb[WHITE] | p.rooks_queens_bb[BLACK];
  const Bitboard on_line = ray[d][s] & sliders;
  if (!on_line) return -1;
  return kDirStep[d] < 0 ? HighestSquare(on_line) : LowestSquare(on_line);
}

}  // namespace

template <Color C> Score KnightTerm(const Position& p) {
  constexpr Color O = Opponent(C);
  EvalScratch& es = ThisThread().eval_scratch;
  const Bitboard safe = MinorSafeSquares<C>(p);
  const Bitboard zone = es.king_zone[O];
  const Bitboard enemy_pawns = p.piece_bb[PAWN][O];
  uint8_t& index = AttkIndex<C>();
  int v = 0, mobility = 0;
  Bitboard knights = p.piece_bb[KNIGHT][C];
  while (knights) {
    const int s = PopLowest(knights);
    const int rs = Rel<C>(s);
    const int rank = RelRank<C>(s);
    v += p.endgame ? kKnightEndgameValue[rs] : knight_move_count[s];

    const Bitboard a = knight_attacks[s];
    es.attacks[C] |= a;
    if (a & zone) {
      index |= (index & kAttkKnight1) ? kAttkKnight2 : kAttkKnight1;
      es.attacks_on_king[O] += PopCount(a & zone);
    }
    mobility += PopCount(a & safe);

    // Blockade of an enemy pawn; blockading an isolated centre pawn (d or e)
    // is worth more. Both centre files, so the term stays left-right symmetric.
    const int ahead = Forward<C>(s);
    if (rank <= 6 && Has(enemy_pawns, ahead)) {
      if (!(kPawnMasks.front_adjacent[C][s] & enemy_pawns))
        v += IsolatedCentrePawnAhead(FileOf(s), es.pawns.side[O].isolated) ? 70 : 45;
      if (rank <= 5 && Has(enemy_pawns, Forward<C>(ahead))) v += 45;
    }

    // Outpost defended by a pawn.
    const int outpost = kKnightOutpostValue[rs];
    if (outpost > 0 && PawnDefenders<C>(p.piece_bb[PAWN][C], s)) {
      v += outpost;
      if (!(kPawnMasks.front_adjacent[C][s] & enemy_pawns)) v += 50;
      const Bitboard colour = Has(kLightSquares, s) ? kLightSquares : kDarkSquares;
      if (!p.piece_bb[KNIGHT][O] && !(p.piece_bb[BISHOP][O] & colour))
        v += int(50.0f * ScaleTable3[es.material_index[O]]);
    }
  }
  v += int(ScaleTable2[es.material_index[C]] * 12.0f * float(mobility - 4 * p.count[KNIGHT][C]));
  return kSign<C> * v;
}
template Score KnightTerm<WHITE>(const Position&);
template Score KnightTerm<BLACK>(const Position&);

template <Color C> Score BishopTerm(const Position& p, Color) {
  constexpr Color O = Opponent(C);
  EvalScratch& es = ThisThread().eval_scratch;
  const Bitboard safe = MinorSafeSquares<C>(p);
  const Bitboard zone = es.king_zone[O];
  const Bitboard bishops = p.piece_bb[BISHOP][C];
  const Bitboard own_pawns = p.piece_bb[PAWN][C], enemy_pawns = p.piece_bb[PAWN][O];
  uint8_t& index = AttkIndex<C>();
  int mobility = 0;
  Bitboard b = bishops;
  while (b) {
    const int s = PopLowest(b);
    const Bitboard a = BishopAttacks(p, s);
    es.attacks[C] |= a;
    if (a & zone) {
      index |= Has(kLightSquares, LowestSquare(a & zone)) ? kAttkBishopLight : kAttkBishopDark;
      es.attacks_on_king[O] += PopCount(a & zone);
    }
    mobility += PopCount(a & safe);
  }
  const float scale = ScaleTable2[es.material_index[C]];
  int v = int(scale * 16.0f * float(mobility - 6 * p.count[BISHOP][C]));

  // Bishop shut in on the seventh behind two enemy pawns.
  if ((Has(bishops, Rel<C>(H7)) && Has(enemy_pawns, Rel<C>(F7)) && Has(enemy_pawns, Rel<C>(G6))) ||
      (Has(bishops, Rel<C>(A7)) && Has(enemy_pawns, Rel<C>(C7)) && Has(enemy_pawns, Rel<C>(B6))))
    v -= 1625;
  // Bishop buried behind its own doubled pawns with an enemy pawn holding them.
  const int buried = int(1625.0f * scale);
  if ((Has(bishops, Rel<C>(G1)) || Has(bishops, Rel<C>(H2))) && (es.pawns.side[C].doubled & 0x20) &&
      Has(own_pawns, Rel<C>(F2)) && Has(own_pawns, Rel<C>(F3)) && Has(enemy_pawns, Rel<C>(F4)) &&
      SeeSquare(p, C, Rel<C>(F4)) <= 0)
    v -= buried;
  if ((Has(bishops, Rel<C>(B1)) || Has(bishops, Rel<C>(A2))) && (es.pawns.side[C].doubled & 0x04) &&
      Has(own_pawns, Rel<C>(C2)) && Has(own_pawns, Rel<C>(C3)) && Has(enemy_pawns, Rel<C>(C4)) &&
      SeeSquare(p, C, Rel<C>(C4)) <= 0)
    v -= buried;
  return kSign<C> * v;
}
template Score BishopTerm<WHITE>(const Position&, Color);
template Score BishopTerm<BLACK>(const Position&, Color);

template <Color C> Score RookTerm(const Position& p) {
  constexpr Color O = Opponent(C);
  EvalScratch& es = ThisThread().eval_scratch;
  const Bitboard safe = (~es.saved_attacks[O] & ~p.men_bb[C]) | p.rooks_queens_bb[O];
  const Bitboard zone = es.king_zone[O];
  const Bitboard rooks = p.piece_bb[ROOK][C];
  const uint8_t open = es.pawns.open_files;
  const float factor = kOpenFileFactor[PopCount(open)];
  const int own_king = Rel<C>(p.king_sq[C]);
  const bool seventh_target = RelRank<C>(p.king_sq[O]) >= 7 || (p.piece_bb[PAWN][O] & RelRankBB<C>(7));
  const bool advanced_pawns =
      p.piece_bb[PAWN][C] & (RelRankBB<C>(6) | RelRankBB<C>(7) | RelRankBB<C>(8));
  uint8_t& index = AttkIndex<C>();
  int v = 0, mobility = 0, on_seventh = 0;
  Bitboard b = rooks;
  while (b) {
    const int s = PopLowest(b);
    const Bitboard a = RookAttacks(p, s);
    es.attacks[C] |= a;
    if (a & zone) {
      index |= (index & kAttkRook1) ? kAttkRook2 : kAttkRook1;
      es.attacks_on_king[O] += PopCount(a & zone);
    }
    mobility += PopCount(a & safe);

    if (!open) {
      // Shut in by its own uncastled king.
      const int rs = Rel<C>(s);
      if ((rs == H1 && (own_king == G1 || own_king == F1)) || (rs == G1 && own_king == F1) ||
          (rs == A1 && (own_king == B1 || own_king == C1)) || (rs == B1 && own_king == C1))
        v -= 450;
    } else if ((open >> FileOf(s)) & 1) {
      v += int(factor * 25.0f);
      if (p.count[ROOK][C] >= 2 && (DirectRayAttacks(p, kForwardDir<C>, s) & rooks)) v += int(factor * 80.0f);
    }

    if (RelRank<C>(s) == 7 && seventh_target) {
      if (on_seventh == 0)
        v += 125;
      else
        v += advanced_pawns ? 1520 : 1375;
      ++on_seventh;
    }
  }
  v += int(ScaleTable3[es.material_index[C]] * 8.0f * float(mobility - 7 * p.count[ROOK][C]));
  return kSign<C> * v;
}
template Score RookTerm<WHITE>(const Position&);
template Score RookTerm<BLACK>(const Position&);

template <Color C> Score QueenTerm(const Position& p) {
  constexpr Color O = Opponent(C);
  EvalScratch& es = ThisThread().eval_scratch;
  const Bitboard zone = es.king_zone[O];
  uint8_t& index = AttkIndex<C>();
  const bool seventh_target = RelRank<C>(p.king_sq[O]) >= 7 || (p.piece_bb[PAWN][O] & RelRankBB<C>(7));
  int v = 0;
  Bitboard queens = p.piece_bb[QUEEN][C];
  while (queens) {
    const int s = PopLowest(queens);
    v += kQueenSquareValue[Rel<C>(s)];
    const Bitboard a = QueenAttacks(p, s);
    es.attacks[C] |= a;
    Bitboard hit = a & zone;
    if (hit) {
      index |= kAttkQueen;
      while (hit) {
        const int z = PopLowest(hit);
        es.attacks_on_king[O] += 1;
        // A bishop or rook behind the queen on the line through z: the first
        // slider of either side beyond the queen, whatever stands between.
        const int d = direction[z][s];
        const int first = FirstSliderBeyond(p, d, s);
        if (first < 0) continue;
        if (d < 4) {
          if (Has(p.piece_bb[BISHOP][C], first)) {
            v += 65;
            index |= Has(kLightSquares, z) ? kAttkBishopLight : kAttkBishopDark;
            es.attacks_on_king[O] += 2;
          }
        } else if (Has(p.piece_bb[ROOK][C], first)) {
          v += 65;
          index |= kAttkRook1;
          es.attacks_on_king[O] += 2;
        }
      }
    }
    if (p.count[ROOK][C] && RelRank<C>(s) == 7 && seventh_target &&
        (RankAttacks(p, s) & p.piece_bb[ROOK][C]))
      v += 250;
  }
  return kSign<C> * v;
}
template Score QueenTerm<WHITE>(const Position&);
template Score QueenTerm<BLACK>(const Position&);

PieceTermValues RunPieceTerms(Position& p, Color side) {
  PieceTermValues t{};
  EvalScratch& es = ThisThread().eval_scratch;
  if (p.count[KNIGHT][WHITE]) t.knights[WHITE] = KnightTerm<WHITE>(p);
  if (p.count[KNIGHT][BLACK]) t.knights[BLACK] = KnightTerm<BLACK>(p);
  if (p.count[BISHOP][WHITE]) t.bishops[WHITE] = BishopTerm<WHITE>(p, side);
  if (p.count[BISHOP][BLACK]) t.bishops[BLACK] = BishopTerm<BLACK>(p, side);
  es.saved_attacks[WHITE] = es.attacks[WHITE];
  es.saved_attacks[BLACK] = es.attacks[BLACK];
  if (p.count[ROOK][WHITE]) t.rooks[WHITE] = RookTerm<WHITE>(p);
  if (p.count[ROOK][BLACK]) t.rooks[BLACK] = RookTerm<BLACK>(p);
  if (p.count[QUEEN][WHITE]) t.queens[WHITE] = QueenTerm<WHITE>(p);
  if (p.count[QUEEN][BLACK]) t.queens[BLACK] = QueenTerm<BLACK>(p);
  return t;
}

Score KnightTerm(Color c) { return c == WHITE ? KnightTerm<WHITE>(ThisThread().pos) : KnightTerm<BLACK>(ThisThread().pos); }
Score BishopTerm(Color c, Color side) {
  return c == WHITE ? BishopTerm<WHITE>(ThisThread().pos, side) : BishopTerm<BLACK>(ThisThread().pos, side);
}
Score RookTerm(Color c) { return c == WHITE ? RookTerm<WHITE>(ThisThread().pos) : RookTerm<BLACK>(ThisThread().pos); }
Score QueenTerm(Color c) { return c == WHITE ? QueenTerm<WHITE>(ThisThread().pos) : QueenTerm<BLACK>(ThisThread().pos); }
