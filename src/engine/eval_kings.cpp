// King terms: the attack table, the king square table, shelter and castling
// state, exposure to enemy men, the pawn storm against kings on opposite
// wings; in the endgame the centralisation tables, the opposition, the kings'
// distance to passed pawns and a lone piece against passed pawns.
#include <algorithm>

#include "eval_internal.h"

// clang-format off
const int32_t STable[256] = {
     0,    0,    0,   60,    0,   60,   70,   85,    0,   60,   70,   75,   60,   75,  200,  230,
     0,   60,   70,   75,   60,   75,  200,  230,   75,   90,  200,  230,  200,  230,  400,  430,
     0,   30,   60,   75,   60,   75,  250,  280,  150,  180,  265,  300,  265,  300,  600,  650,
   150,  180,  265,  300,  265,  300,  600,  650,  300,  330,  500,  550,  500,  550,  700,  800,
     0,   30,   60,   75,   60,   75,  250,  280,  150,  180,  265,  300,  265,  300,  600,  650,
   150,  180,  265,  300,  265,  300,  600,  650,  300,  330,  500,  550,  500,  550,  700,  800,
   200,  250,  300,  350,  300,  350,  400,  450,  300,  330,  420,  480,  450,  480,  600,  650,
   300,  330,  420,  480,  450,  480,  600,  650,  420,  450,  600,  650,  520,  550,  700,  750,
     0,  140,  200,  240,  200,  240,  340,  380,  180,  240,  240,  300,  240,  300,  800,  840,
   180,  240,  240,  300,  240,  300,  800,  840,  340,  380,  800,  840,  800,  840, 1600, 1680,
   200,  220,  240,  300,  240,  300, 1000, 1120,  600,  720, 1060, 1200, 1060, 1200, 2400, 2600,
   600,  720, 1060, 1200, 1060, 1200, 2400, 2600, 1200, 1320, 2000, 2200, 2000, 2200, 2800, 3200,
   200,  220,  240,  300,  240,  300, 1000, 1120,  600,  720, 1060, 1200, 1060, 1200, 2400, 2600,
   600,  720, 1060, 1200, 1060, 1200, 2400, 2600, 1200, 1320, 2000, 2200, 2000, 2200, 2800, 3200,
   800, 1000, 1200, 1400, 1200, 1400, 1600, 1800, 1200, 1320, 1680, 1920, 1800, 1920, 2400, 2600,
  1200, 1320, 1680, 1920, 1800, 1920, 2400, 2600, 1680, 1800, 2400, 2600, 2080, 2200, 2800, 3000,
};

namespace {

// The first row is rank 8 and the last is rank 1. A White king scores 30 on g1 and -20 on e2;
// KingSquareTerm flips Black's square with ^ 56 before it reads the table.
constexpr int kKingSquareValue[64] = {
  -10,  30,  15,   0,   0,  15,  30, -10,
    0,   0, -10, -20, -20, -10,   0,   0,
  -10, -20, -30, -40, -40, -30, -20, -10,
  -20, -30, -40, -50, -50, -40, -30, -20,
  -20, -30, -40, -50, -50, -40, -30, -20,
  -10, -20, -30, -40, -40, -30, -20, -10,
    0,   0, -10, -20, -20, -10,   0,   0,
    0,  30,  15,   0,   0,  15,  30,   0,
};

// Indexed by a six-bit pawn pattern, so an index must stay within 0..63. KingSafety takes it from
// the pawn record for the two wings and builds it itself for a central king. An empty pattern
// costs 400, and three pawns on the nearer rank (56) earn 20.
constexpr int kShelterValue[64] = {
  -400, -300, -300, -200, -300, -300, -200, -250,
  -250, -250, -150, -100, -250, -200, -125, -100,
  -250, -150, -250, -200, -150, -100, -200, -200,
  -100, -100, -200, -150,  -20,    0,    0,    0,
  -300, -250, -150, -200, -300, -300, -200, -200,
  -200, -200,  -20,  -50, -300, -300,    0,    0,
   -85,  -75, -200,  -50,    0,    0,    0,    0,
    20,   20,    0,    0,    0,    0,    0,    0,
};

// The ranks mirror each other top to bottom, here and in the queen-side table.
// KingCentralisationTerm relies on that: it reads both kings' squares without flipping Black's, so
// an edit to one half must be repeated in the other.
constexpr int kKingEndgameValue[64] = {
  -80, -80, -80, -80, -80, -80, -80, -80,
  -80, -50, -30,   0,   0, -30, -50, -80,
  -80, -30,  50,  80,  80,  50, -30, -80,
  -80,   0,  80, 100, 100,  80,   0, -80,
  -80,   0,  80, 100, 100,  80,   0, -80,
  -80, -30,  50,  80,  80,  50, -30, -80,
  -80, -50, -30,   0,   0, -30, -50, -80,
  -80, -80, -80, -80, -80, -80, -80, -80,
};

constexpr int kKingEndgameValueQueenSide[64] = {
  -20,   0,   0, -30, -60, -100, -180, -200,
   20,  40,  40,  20, -50,  -70, -120, -180,
    0,  80,  80,  40,   0,  -50, -110, -150,
   60, 120, 120,  80,  40,  -50,  -80, -150,
   60, 120, 120,  80,  40,  -50,  -80, -150,
    0,  80,  80,  40,   0,  -50, -110, -150,
   20,  40,  40,  20, -50,  -70, -120, -180,
  -20,   0,   0, -30, -60, -100, -180, -200,
};
// clang-format on

constexpr int kKingExposureWeight[8] = {12, 10, 8, 6, 4, 2, 0, 0};
// Indexed by the distance from king to pawn. From distance 6 on a stormer costs nothing.
constexpr float kStormDistanceFactor[8] = {1.0f, 0.9656f, 0.8411f, 0.5f, 0.3392f, 0.065f, 0.0f, 0.0f};

// Wraps the array because a constexpr function cannot return a bare one.
struct KingSideTable {
  int value[64];
};
// s ^ 7 swaps files a and h, b and g and so on, and leaves the rank alone.
constexpr KingSideTable MirrorFiles(const int (&t)[64]) {
  KingSideTable m{};
  for (int s = 0; s < 64; ++s) m.value[s] = t[s ^ 7];
  return m;
}
// Derived at compile time, so tuning the queen-side table changes both wings together.
constexpr KingSideTable kKingEndgameValueKingSide = MirrorFiles(kKingEndgameValueQueenSide);

// Both corners are written for White. A king square has to go through Rel first, as KingSafety
// does, or Black's king would be tested on the wrong side of the board.
constexpr Bitboard kKingSideCorner = SquareBB(F1) | SquareBB(G1) | SquareBB(H1) | SquareBB(F2) |
                                     SquareBB(G2) | SquareBB(H2);
constexpr Bitboard kQueenSideCorner = SquareBB(A1) | SquareBB(B1) | SquareBB(C1) | SquareBB(A2) |
                                      SquareBB(B2) | SquareBB(C2);

// Heavy-piece pressure on a castled king: files near the king without own
// pawns, and files without enemy pawns that the enemy's rooks can use.
// `inner` is the g- or b-file, `outer` the h- or a-file.
template <Color C> int CastledFilePenalty(const Position& p, int inner, int outer) {
  constexpr Color O = Opponent(C);
  const Bitboard own = p.piece_bb[PAWN][C], enemy = p.piece_bb[PAWN][O];
  int v = 0;
  // A lone rook without a queen does not trigger the inner-file penalty.
  if (p.count[QUEEN][O] || p.count[ROOK][O] >= 2) {
    if (!(own & FileBB(inner))) {
      // With equal minor piece counts a missing inner pawn costs 500 whatever the outer file
      // holds. With unequal counts an own pawn on the outer file halves that to 250.
      if (p.minor_count[WHITE] == p.minor_count[BLACK])
        v -= 500;
      else
        v -= (own & FileBB(outer)) ? 250 : 500;
    }
  }
  // Charged once even if both files lack enemy pawns, and without a look at the enemy's pieces.
  // The worst total is therefore -500 - 125 = -625.
  if (!(enemy & FileBB(inner)) || !(enemy & FileBB(outer))) v -= 125;
  return v;
}

}  // namespace

// Works in C's own view, starting from the colour's castled value, and changes sign only on
// return. The king's place picks one case: king-side corner, queen-side corner, or elsewhere,
// where the castling rights left at `ply` decide which shelter counts.
template <Color C> Score KingSafety(const Position& p, int ply) {
  constexpr int kBoth = C == WHITE ? CASTLE_WHITE : CASTLE_BLACK;
  constexpr int kShort = C == WHITE ? CASTLE_WK : CASTLE_BK;
  constexpr int kLong = C == WHITE ? CASTLE_WQ : CASTLE_BQ;
  const PawnMasks& m = ThisThread().eval_scratch.pawns.side[C];
  const int k = p.king_sq[C];
  const int rk = Rel<C>(k);
  const int ks = kShelterValue[m.ks_shelter], qs = kShelterValue[m.qs_shelter];
  const bool both_at_root = (p.castle_rights[0] & kBoth) == kBoth;
  int v = p.castled[C];
  if (Has(kKingSideCorner, rk)) {
    v += ks;
    // Assigning instead of adding drops the castled value when the king chose a wing more than 100
    // worse than the other while both were open at the root. With ks = -300 and qs = -100, -300 <
    // -200 holds and v becomes -300. The file penalty is still added afterwards, so it must stay
    // below this line.
    if (both_at_root && ks < qs - 100) v = ks;
    v += CastledFilePenalty<C>(p, 6, 7);
  } else if (Has(kQueenSideCorner, rk)) {
    v += qs;
    if (both_at_root && qs < ks - 100) v = qs;
    v += CastledFilePenalty<C>(p, 1, 0);
  } else {
    const int rights = p.castle_rights[ply] & kBoth;
    if (rights == kBoth) {
      // While both wings are available, one sound shelter is enough to avoid a penalty. If both
      // are negative the better one counts: -200 and -300 give -200.
      if (ks < 0 && qs < 0) v += std::max(ks, qs);
    } else if (rights == kShort) {
      v += ks;
    } else if (rights == kLong) {
      v += qs;
    } else if (FileOf(k) == 3 || FileOf(k) == 4) {
      // Uncastled king in the centre: its own three files on the two ranks
      // in front (ranks 7 and 8 once it has gone that far).
      const int near_rank = std::min(RelRank<C>(k) + 1, 7);
      const Bitboard own = p.piece_bb[PAWN][C];
      // Bits 3 to 5 stand for the nearer rank and bits 0 to 2 for the one beyond, lowest file
      // first. For a White king on e1, pawns on d2 and f3 give 8 + 4 = 12, worth -250. The king is
      // on the d- or e-file here, so the three files stay on the board.
      int pattern = 0;
      for (int i = 0; i < 3; ++i) {
        const int file = FileOf(k) - 1 + i;
        if (Has(own, RelSquare<C>(file, near_rank + 1))) pattern |= 1 << i;
        if (Has(own, RelSquare<C>(file, near_rank))) pattern |= 8 << i;
      }
      v += kShelterValue[pattern];
    }
  }
  return kSign<C> * v;
}
template Score KingSafety<WHITE>(const Position&, int);
template Score KingSafety<BLACK>(const Position&, int);

// Reads the attack counts and the attack index in the scratch, so the piece terms must already
// have run for this position.
template <Color C> Score KingExposure(const Position& p) {
  constexpr Color O = Opponent(C);
  const EvalScratch& es = ThisThread().eval_scratch;
  const int k = p.king_sq[C];
  int e = 0;
  // A king that has reached its third rank or beyond pays 350, or 1050 when each square around it
  // is taken by its own men or borders the enemy king. Squares attacked by other enemy men still
  // count as free.
  if (RelRank<C>(k) >= 3) {
    const Bitboard covered = p.men_bb[C] | king_attacks[p.king_sq[O]];
    e = (es.king_zone[C] & ~covered) ? -350 : -1050;
  }
  const Bitboard quadrant = QuadrantOf(k);
  // The floor of 4 keeps nearby enemy men costly even when few zone squares are attacked.
  int w = std::max(es.attacks_on_king[C], 4);
  // Doubling needs both conditions: the queen bit set in the enemy's attack index and an enemy
  // queen in the king's quadrant.
  if ((AttkIndex<O>() & kAttkQueen) && (p.piece_bb[QUEEN][O] & quadrant)) w *= 2;
  // Enemy pawns count only inside the quadrant, the other men wherever they stand. With w = 4, a
  // man at distance 2 costs 4 * 8 = 32.
  Bitboard men = (p.piece_bb[PAWN][O] & quadrant) | p.officers_bb[O] | p.piece_bb[KING][O];
  while (men) e -= w * kKingExposureWeight[distance[k][PopLowest(men)]];
  return kSign<C> * e;
}
template Score KingExposure<WHITE>(const Position&);
template Score KingExposure<BLACK>(const Position&);

namespace {

// Files around the enemy king without the colour's pawns, for its rooks.
template <Color C> int OpenFilesTowardsKing(const Position& p) {
  constexpr Color O = Opponent(C);
  if (!p.count[ROOK][C]) return 0;
  // The unit follows the material of the side that owns the rooks. A table entry of 1.5 would give
  // 64 for a file without its own pawns and 128 for one without any pawns.
  const int u = int((ScaleTableUp[ThisThread().eval_scratch.material_index[C]] - 1.0f) * 128.0f);
  const int kf = FileOf(p.king_sq[O]);
  int v = 0;
  // The limits keep the scan on the board, so a king on the a- or h-file has two files examined
  // instead of three.
  for (int f = std::max(kf - 1, 0); f <= std::min(kf + 1, 7); ++f) {
    if (p.piece_bb[PAWN][C] & FileBB(f)) continue;
    v += u;
    if (!(p.piece_bb[PAWN][O] & FileBB(f))) v += u;
  }
  return kSign<C> * v;
}

// Enemy pawns storming the colour's king (own view, not positive).
template <Color C> int StormAgainst(const Position& p) {
  constexpr Color O = Opponent(C);
  const int k = p.king_sq[C];
  // A king on files a-d is stormed on a-c, one on e-h on f-h. Pawns on the d- and e-files do not
  // count as stormers, and the other king's wing is not compared here.
  const Bitboard wing = FileOf(k) <= 3 ? (FileBB(0) | FileBB(1) | FileBB(2))
                                       : (FileBB(5) | FileBB(6) | FileBB(7));
  const Bitboard enemy = p.piece_bb[PAWN][O];
  const Bitboard quadrant = QuadrantOf(k);
  int t = 0;
  Bitboard stormers = enemy & wing;
  while (stormers) {
    const int s = PopLowest(stormers);
    const float f = kStormDistanceFactor[distance[k][s]];
    // Each part is truncated on its own: at distance 3 the pawn costs int(112.5) = 112.
    t -= int(f * 225.0f);
    // The neighbour may be any enemy pawn, even one outside the wing. Two stormers side by side in
    // the quadrant both pay the extra, 50 each at distance 3.
    if (Has(quadrant, s) && (kPawnMasks.beside[s] & enemy)) t -= int(f * 100.0f);
  }
  return t;
}

}  // namespace

Score PawnStormTerm(const Position& p) {
  const EvalScratch& es = ThisThread().eval_scratch;
  const int open = OpenFilesTowardsKing<WHITE>(p) + OpenFilesTowardsKing<BLACK>(p);
  const int t = StormAgainst<WHITE>(p);
  // The negation turns the storm against Black's king into White's view. Each storm is then
  // weighted by the material of the side whose pawns are advancing.
  const int t2 = -StormAgainst<BLACK>(p);
  return open + int((ScaleTableUp[es.material_index[BLACK]] - 1.0f) * float(t)) +
         int((ScaleTableUp[es.material_index[WHITE]] - 1.0f) * float(t2));
}

Score KingSquareTerm(const Position& p) {
  return kKingSquareValue[p.king_sq[WHITE]] - kKingSquareValue[p.king_sq[BLACK] ^ 56];
}

// Both index bytes must be complete, which means after the piece terms. Combinations are looked up
// rather than summed: a queen alone (0x80) scores 0, while a queen with the first knight (0x84)
// scores 200.
Score AttackTableTerm() {
  return STable[ThisThread().eval_scratch.WAttk_index] - STable[ThisThread().eval_scratch.BAttk_index];
}

Score KingCentralisationTerm(const Position& p) {
  const EvalScratch& es = ThisThread().eval_scratch;
  const int* table = kKingEndgameValue;
  // The wing tables apply only when there are pawns and all of them stand on one wing. With pawns
  // on files a-d only, a king on b5 is worth 120 and one on g5 -80.
  if (p.pawns_bb && !(p.pawns_bb & kKingWing))
    table = kKingEndgameValueQueenSide;
  else if (p.pawns_bb && !(p.pawns_bb & kQueenWing))
    table = kKingEndgameValueKingSide.value;
  const int w = table[p.king_sq[WHITE]], b = table[p.king_sq[BLACK]];
  // Without pawns the central table is used unscaled; otherwise each king's value is weighted by
  // the opponent's material.
  if (!p.pawns_bb) return w - b;
  return Scaled(w, ScaleTable3[es.material_index[BLACK]]) -
         Scaled(b, ScaleTable3[es.material_index[WHITE]]);
}

Score OppositionTerm(const Position& p, Color side) {
  const int wk = p.king_sq[WHITE], bk = p.king_sq[BLACK];
  const int d = direction[wk][bk];
  if (d != 0 && d != 1 && d != 4) return 0;  // north-west, north-east, north
  // `between` includes the Black king's square but not the White king's, so this equality means
  // the line joining the kings is empty.
  if ((between[wk][bk] & p.occupied) != SquareBB(bk)) return 0;
  // n is the number of squares separating the kings. With n odd the side not to move gains, with n
  // even the side to move. The value is 100 for n = 1 or 2, 50 for 3 or 4, and 0 for 5 or 6.
  const int n = PopCount(between[wk][bk]) - 1;
  if (n & 1) return side == BLACK ? 125 - 25 * n : 25 * n - 125;
  return side == BLACK ? 25 * n - 150 : 150 - 25 * n;
}

namespace {

// Kings' distances to the colour's passed pawns (own view).
template <Color C> int PassedPawnKings(const Position& p) {
  constexpr Color O = Opponent(C);
  const EvalScratch& es = ThisThread().eval_scratch;
  const int k = p.king_sq[C], ek = p.king_sq[O];
  const float scale = ScaleTable3[es.material_index[O]];
  int v = 0;
  // The record keeps the passers of both colours in one set, hence the mask.
  Bitboard passers = es.pawns.passers & p.piece_bb[PAWN][C];
  while (passers) {
    const int s = PopLowest(passers);
    const int rank = RelRank<C>(s);
    // Nearness runs from 49 at distance 1 down to 7 at distance 7, and doubles for a king level
    // with the pawn or ahead of it. An own king next to the pawn and ahead gives 98, an enemy king
    // ahead at distance 4 gives 42; the difference, 56, is then scaled by the opponent's material.
    int own = 56 - 7 * distance[k][s];
    if (RelRank<C>(k) >= rank) own *= 2;
    int enemy = 56 - 7 * distance[ek][s];
    if (RelRank<C>(ek) >= rank) enemy *= 2;
    v += int(scale * float(own - enemy));
  }
  return kSign<C> * v;
}

}  // namespace

Score PassedPawnKingTerm(const Position& p) { return PassedPawnKings<WHITE>(p) + PassedPawnKings<BLACK>(p); }

// Returns 8500 against C when its lone knight or rook faces two connected enemy pawns, the rear
// one on its sixth or seventh rank, and C's king cannot catch one of them. The caller must make
// sure C has exactly one such piece, since only the lowest officer square is read, and that the
// scratch king zones and pawn record are current.
template <Color C> Score SinglePieceTerm(const Position& p, Color side) {
  constexpr Color O = Opponent(C);
  const EvalScratch& es = ThisThread().eval_scratch;
  if (!es.pawns.side[O].passed) return 0;
  if (p.count[QUEEN][C] || p.count[BISHOP][C]) return 0;
  if (p.count[PAWN][O] < 2) return 0;
  // Squares the king can use in time: its own, plus its neighbours if C is to move. The filter
  // below can also remove the square it stands on.
  Bitboard reach = SquareBB(p.king_sq[C]);
  if (side == C) reach |= king_attacks[p.king_sq[C]];
  reach &= SafeKingSquares<C>(p);
  const Bitboard own_pawns = p.piece_bb[PAWN][C], runners = p.piece_bb[PAWN][O];
  const int piece = LowestSquare(p.officers_bb[C]);
  const bool knight = p.count[KNIGHT][C] != 0;
  const uint8_t files = es.pawns.side[O].passed;

  // Selection is by file, so a doubled pawn behind a passer also gets in. The checks on the pawns
  // in front, here and in `escapes`, reject it again.
  Bitboard set = 0;
  for (Bitboard b = runners; b;) {
    int s = PopLowest(b);
    if ((files >> FileOf(s)) & 1) set |= SquareBB(s);
  }
  // Does the lone piece side's king fail to catch the pawn on q.
  auto escapes = [&](int q) {
    // The king must have no usable square inside the pawn's square. For a White pawn on e6 that is
    // c6 to g8.
    return !(kPawnMasks.passed[O][q] & own_pawns) && !(kPawnMasks.front[O][q] & runners) &&
           !(reach & PawnSquareMask[O][q]);
  };
  for (Bitboard b = set; b;) {
    const int s = PopLowest(b);
    const int rank = RelRank<O>(s);
    if (rank != 6 && rank != 7) continue;
    if ((kPawnMasks.passed[O][s] & own_pawns) || (kPawnMasks.front[O][s] & runners)) continue;
    // The pawns of the set further on in the order (mirrored for White pawns).
    Bitboard later = 0;
    // In this order the more advanced pawns come later, and on one rank those further right. Each
    // pair is thus found once, from its rear or left pawn.
    for (Bitboard r = set; r;) {
      int q = PopLowest(r);
      if (Rel<C>(q) > Rel<C>(s)) later |= SquareBB(q);
    }
    const Bitboard side_by_side = kPawnMasks.beside[s] & later;
    if (side_by_side) {
      for (Bitboard q = SquareBB(s) | side_by_side; q;) {
        const int x = PopLowest(q);
        // One escaping pawn of the pair is enough. A rook still holds pawns on the sixth rank if
        // it stands behind them: against Black pawns on d3 and e3, a White rook on d8 prevents the
        // penalty here, one on a2 does not.
        if (escapes(x) && (knight || RelRank<O>(x) == 7 || RelRank<O>(piece) >= RelRank<O>(x)))
          return kSign<C> * -8500;
      }
    }
    // The defended partner is one rank ahead, so this case arises with s on the sixth rank and the
    // partner on the seventh. The kind of piece makes no difference here.
    const Bitboard defended = pawn_captures[O][s] & later;
    if (defended) {
      for (Bitboard q = SquareBB(s) | defended; q;) {
        if (escapes(PopLowest(q))) return kSign<C> * -8500;
      }
    }
  }
  return 0;
}
template Score SinglePieceTerm<WHITE>(const Position&, Color);
template Score SinglePieceTerm<BLACK>(const Position&, Color);

// Unlike KingExposure, a queen in the quadrant doubles the weight without a test of the attack
// index, and distant men still cost something: each man adds w * (distance - 9), so with w = 3 it
// is -21 at distance 2 and -6 at distance 7.
template <Color C> Score EndgameKingSafety(const Position& p) {
  constexpr Color O = Opponent(C);
  const EvalScratch& es = ThisThread().eval_scratch;
  const int k = p.king_sq[C];
  const Bitboard quadrant = QuadrantOf(k);
  int w = std::max(3, es.attacks_on_king[C]);
  if (p.piece_bb[QUEEN][O] & quadrant) w *= 2;
  int v = 0;
  Bitboard men = (p.piece_bb[PAWN][O] & quadrant) | p.officers_bb[O] | p.piece_bb[KING][O];
  while (men) v += w * (distance[k][PopLowest(men)] - 9);
  if (RelRank<C>(k) == 1) {
    // Back-rank check: a second-rank square is an exit if no own man stands on it and the enemy
    // does not attack it. It reads the working attack sets, so they must be filled first.
    const Bitboard exits = king_attacks[k] & RelRankBB<C>(2) & ~p.men_bb[C] & ~es.attacks[O];
    if (!exits) v += int(-75.0f * ScaleTable4[es.material_index[C]]);
  }
  return kSign<C> * v;
}
template Score EndgameKingSafety<WHITE>(const Position&);
template Score EndgameKingSafety<BLACK>(const Position&);

// These overloads pick the colour at run time and work on the calling thread's position and
// scratch, which must belong together.
Score KingSafety(Color c, int ply) {
  return c == WHITE ? KingSafety<WHITE>(ThisThread().pos, ply) : KingSafety<BLACK>(ThisThread().pos, ply);
}
Score KingExposure(Color c) { return c == WHITE ? KingExposure<WHITE>(ThisThread().pos) : KingExposure<BLACK>(ThisThread().pos); }
Score PawnStormTerm() { return PawnStormTerm(ThisThread().pos); }
Score KingCentralisationTerm() { return KingCentralisationTerm(ThisThread().pos); }
Score OppositionTerm(Color side) { return OppositionTerm(ThisThread().pos, side); }
Score PassedPawnKingTerm() { return PassedPawnKingTerm(ThisThread().pos); }
Score SinglePieceTerm(Color c, Color side) {
  return c == WHITE ? SinglePieceTerm<WHITE>(ThisThread().pos, side) : SinglePieceTerm<BLACK>(ThisThread().pos, side);
}
Score KingSquareTerm() { return KingSquareTerm(ThisThread().pos); }
Score EndgameKingSafety(Color c) {
  return c == WHITE ? EndgameKingSafety<WHITE>(ThisThread().pos) : EndgameKingSafety<BLACK>(ThisThread().pos);
}
