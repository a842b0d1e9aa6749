// Evaluation driver: the game phase, the flags byte and the evaluation hash,
// the scratch state shared by all terms, the endgame recognisers, material,
// the scaled pawn terms, the castling-loss penalty, the middlegame and endgame
// term sequences, the drawish-ending scaling and the draw bounds. Also the
// scale tables, the root preparation and the start-up CPU-speed estimate.
#include "eval.h"

#include <algorithm>
#include <cstdlib>

#include "../base/clock.h"
#include "../base/output.h"
#include "../base/settings.h"
#include "eval_internal.h"
#include "evalhash.h"
#include "rephash.h"
#include "tt.h"


// value[i] = round(top - (top - 1) * i / 31, 2).
// clang-format off
const float ScaleTable2[32] = {
  2.00f, 1.97f, 1.94f, 1.90f, 1.87f, 1.84f, 1.81f, 1.77f, 1.74f, 1.71f, 1.68f, 1.65f, 1.61f,
  1.58f, 1.55f, 1.52f, 1.48f, 1.45f, 1.42f, 1.39f, 1.35f, 1.32f, 1.29f, 1.26f, 1.23f, 1.19f,
  1.16f, 1.13f, 1.10f, 1.06f, 1.03f, 1.00f};
// Indexed by the opponent's material index, 0 to 31, to weight the hidden passers: the factor
// falls from 3.00 against no pieces to 1.00 at the cap, so index 10 gives 3 - 2 * 10 / 31 = 2.35.
const float ScaleTable3[32] = {
  3.00f, 2.94f, 2.87f, 2.81f, 2.74f, 2.68f, 2.61f, 2.55f, 2.48f, 2.42f, 2.35f, 2.29f, 2.23f,
  2.16f, 2.10f, 2.03f, 1.97f, 1.90f, 1.84f, 1.77f, 1.71f, 1.65f, 1.58f, 1.52f, 1.45f, 1.39f,
  1.32f, 1.26f, 1.19f, 1.13f, 1.06f, 1.00f};
// The steepest table, used for the passed-pawn score: a passer counts four times as much against
// an opponent without pieces as against full material.
const float ScaleTable4[32] = {
  4.00f, 3.90f, 3.81f, 3.71f, 3.61f, 3.52f, 3.42f, 3.32f, 3.23f, 3.13f, 3.03f, 2.94f, 2.84f,
  2.74f, 2.65f, 2.55f, 2.45f, 2.35f, 2.26f, 2.16f, 2.06f, 1.97f, 1.87f, 1.77f, 1.68f, 1.58f,
  1.48f, 1.39f, 1.29f, 1.19f, 1.10f, 1.00f};
// value[i] = round(1 + i / 31, 2).
const float ScaleTableUp[32] = {
  1.00f, 1.03f, 1.06f, 1.10f, 1.13f, 1.16f, 1.19f, 1.23f, 1.26f, 1.29f, 1.32f, 1.35f, 1.39f,
  1.42f, 1.45f, 1.48f, 1.52f, 1.55f, 1.58f, 1.61f, 1.65f, 1.68f, 1.71f, 1.74f, 1.77f, 1.81f,
  1.84f, 1.87f, 1.90f, 1.94f, 1.97f, 2.00f};
// clang-format on

namespace {

// clang-format off
constexpr int kMateEdgeTable[64] = {
  45, 40, 35,   0,   0, 35, 40, 45,
  40, 30, 15,   0,   0, 15, 30, 40,
  35, 15,  0,  -4,  -4,  0, 15, 35,
   0,  0, -4, -10, -10, -4,  0,  0,
   0,  0, -4, -10, -10, -4,  0,  0,
  35, 15,  0,  -4,  -4,  0, 15, 35,
  40, 30, 15,   0,   0, 15, 30, 40,
  45, 40, 35,   0,   0, 35, 40, 45,
};

// [0] dark-square bishop, [1] light-square bishop.
constexpr int kBishopCornerLight[64] = {
  50, 25, 15,   7,   3,   1,  0,  0,
  25, 10,  5,   3,   1,   0,  0,  0,
  15,  5, -5, -10, -10,  -5,  0,  1,
   7,  3, -10, -25, -25, -10, 1,  3,
   3,  1, -10, -25, -25, -10, 3,  7,
   1,  0, -5, -10, -10,  -5,  5, 15,
   0,  0,  0,   1,   3,   5, 10, 25,
   0,  0,  1,   3,   7,  15, 25, 50,
};
// clang-format on

struct CornerTables {
  // First index is the bishop's square colour as in the table above (1 = light), second the bare
  // king's square.
  int value[2][64];
};
// Only the light table is written out. The dark one is its mirror image by file: s ^ 7 turns a8
// (0) into h8 (7), so the 50-point corners a8 and h1 become h8 and a1. Filled at compile time.
constexpr CornerTables BuildCornerTables() {
  CornerTables t{};
  for (int s = 0; s < 64; ++s) {
    t.value[1][s] = kBishopCornerLight[s];
    t.value[0][s] = kBishopCornerLight[s ^ 7];
  }
  return t;
}
constexpr CornerTables kBishopCornerTable = BuildCornerTables();

// Indexed by the number of minors still at home, 0 to 4, so the caller must cap its count.
constexpr int kUndevelopedPenalty[5] = {0, 125, 300, 450, 500};

// c3-f3 to c6-f6.
constexpr Bitboard kCentre16 = 0x00003C3C3C3C0000ULL;

// Recogniser answers.
enum Recognised { kNoAnswer = 0, kAnswerStore = 1, kAnswerNoStore = 2 };

// A side that cannot force mate: no pawns, rooks or queens, and either no
// bishop or a lone bishop without knights.
bool CannotWin(const Position& p, Color c) {
  // Knights alone count as unable to win whatever their number, while two bishops, or a bishop
  // with a knight, pass as able to.
  return !p.count[PAWN][c] && !p.count[ROOK][c] && !p.count[QUEEN][c] &&
         (!p.count[BISHOP][c] || (p.count[BISHOP][c] == 1 && !p.count[KNIGHT][c]));
}

// The other side has nothing but its king.
template <Color Strong> Recognised BareKing(const Position& p, Color side, Score draw, Score* out) {
  constexpr Color Weak = Opponent(Strong);
  // Applies only if the weak side has neither officers nor pawns. The result in *out is from
  // White's point of view, and *out is written only when an answer is returned.
  if (p.officer_count[Weak] || p.count[PAWN][Weak]) return kNoAnswer;
  const int wk = p.king_sq[Weak], sk = p.king_sq[Strong];
  // Stalemate is tested before the pawn check below, so it is also found when the strong side has
  // pawns. Every square next to the king must be attacked. As the king is not in check, no line
  // piece is aiming through it, so leaving it on the board during the test hides no attacked
  // square.
  if (side == Weak && !InCheck(p, Weak)) {
    bool stalemate = true;
    for (Bitboard b = king_attacks[wk]; b && stalemate;)
      stalemate = IsAttacked(p, Strong, PopLowest(b));
    if (stalemate) {
      *out = draw;
      return kAnswerStore;
    }
  }
  // With pawns on the board the full evaluation has to judge the win, so the mating scores below
  // are for pieces only.
  if (p.count[PAWN][Strong]) return kNoAnswer;
  // The score grows as the bare king nears the edge and the strong king approaches. A king in the
  // corner with the other two steps away gets 45 + 72 - 8 * 2 = 101 on top of the material.
  if (p.count[ROOK][Strong] || p.count[QUEEN][Strong] || p.count[BISHOP][Strong] >= 2) {
    *out = p.material + kSign<Strong> * (kMateEdgeTable[wk] + 72 - 8 * distance[sk][wk]);
    return kAnswerStore;
  }
  // Bishop and knight mate in a corner of the bishop's colour, so the corner table replaces the
  // plain edge table. A light bishop, the bare king on a8, and king and knight each two steps away
  // give 54 - 12 + 18 - 4 + 50 = 106.
  if (p.count[BISHOP][Strong] == 1 && p.count[KNIGHT][Strong] == 1) {
    const int knight = LowestSquare(p.piece_bb[KNIGHT][Strong]);
    const int bishop = LowestSquare(p.piece_bb[BISHOP][Strong]);
    const int light = Has(kLightSquares, bishop) ? 1 : 0;
    *out = p.material + kSign<Strong> * (54 - 6 * distance[sk][wk] + 18 - 2 * distance[knight][wk] +
                                         kBishopCornerTable.value[light][wk]);
    return kAnswerStore;
  }
  return kNoAnswer;
}

// Tries to settle an ending without running the terms. It relies on PrepareScratch having set both
// can_win flags to 1. Flags it clears stay cleared even when it returns kNoAnswer, and
// EvaluateImpl later uses them to bound the total at the draw score.
Recognised RecogniseEnding(const Position& p, Color side, Score* out) {
  EvalScratch& es = ThisThread().eval_scratch;
  const Score draw = DrawScore(WHITE);
  if (CannotWin(p, WHITE)) es.can_win[WHITE] = 0;
  if (CannotWin(p, BLACK)) es.can_win[BLACK] = 0;
  // Neither side can mate, so the draw is certain and may be stored. Past this point at least one
  // side has mating material, which BareKing relies on when it looks at the strong side.
  if (!es.can_win[WHITE] && !es.can_win[BLACK]) {
    *out = draw;
    return kAnswerStore;
  }
  Recognised r = BareKing<WHITE>(p, side, draw, out);
  if (r != kNoAnswer) return r;
  r = BareKing<BLACK>(p, side, draw, out);
  if (r != kNoAnswer) return r;
  // Without pawns, a lead of exactly 2 in piece material is not counted as enough to win. Only the
  // leader's flag is cleared here; the other side keeps whatever CannotWin decided.
  for (Color c : {WHITE, BLACK})
    if (!p.count[PAWN][c] && p.piece_material[c] - p.piece_material[Opponent(c)] == 2) es.can_win[c] = 0;
  if (!es.can_win[WHITE] && !es.can_win[BLACK]) {
    *out = draw;
    return kAnswerStore;
  }
  if (p.pawn_count) return kNoAnswer;
  // One extra officer, and that officer a minor, as with rook and bishop against rook: a draw
  // while the defending king stands on the central 16 squares. Once it is driven off them, the
  // normal terms score the position.
  if (p.men_count == 5) {
    for (Color c : {WHITE, BLACK}) {
      const Color o = Opponent(c);
      if (p.officer_count[c] - p.officer_count[o] == 1 && p.minor_count[c] - p.minor_count[o] == 1 &&
          Has(kCentre16, p.king_sq[o])) {
        *out = draw;
        // EvaluateImpl returns this answer without putting it in the evaluation hash, so it is
        // worked out again on each visit.
        return kAnswerNoStore;
      }
    }
  }
  return kNoAnswer;
}

// Corrects plain material for the number of pawns of both colours. With t running from -8 (16
// pawns) to 8 (none), a knight is worth +64 down to -64, a rook -64 up to +64, and the bishop pair
// 372 up to 628. At 8 pawns the knight and rook corrections vanish.
Score MaterialTerm(const Position& p) {
  const int t = 8 - p.pawn_count;
  Score m = p.material + 8 * (p.pawn_count - 8) * (p.count[KNIGHT][WHITE] - p.count[KNIGHT][BLACK]);
  if (p.count[BISHOP][WHITE] >= 2) m += 500 + 16 * t;
  if (p.count[BISHOP][BLACK] >= 2) m -= 500 + 16 * t;
  m += 8 * t * (p.count[ROOK][WHITE] - p.count[ROOK][BLACK]);
  return m;
}

// Knights and bishops still on the first rank.
template <Color C> Score UndevelopedTerm(const Position& p) {
  int n = PopCount(p.minors_bb[C] & RelRankBB<C>(1));
  if (n > 4) n = 4;  // only reachable with promoted minors
  // In the normal starting position both sides have four minors at home, so the two 500-point
  // penalties cancel.
  return -kSign<C> * kUndevelopedPenalty[n];
}

// A piece in front of the own centre pawn on its second rank.
template <Color C> Score BlockedCentreTerm(const Position& p) {
  // The blocker may be of either colour. The 350 points are charged once, even when both centre
  // pawns are blocked.
  const Bitboard pieces = p.officers_bb[WHITE] | p.officers_bb[BLACK];
  const Bitboard pawns = p.piece_bb[PAWN][C];
  if ((Has(pieces, Rel<C>(E3)) && Has(pawns, Rel<C>(E2))) ||
      (Has(pieces, Rel<C>(D3)) && Has(pawns, Rel<C>(D2))))
    return -kSign<C> * 350;
  return 0;
}

// The c- and f-pawn levers that a pawn chain needs.
template <Color C> Score LeverTerm(const Position& p) {
  const Bitboard pawns = p.piece_bb[PAWN][C];
  const Bitboard occupied = p.occupied;
  const int king_file = FileOf(p.king_sq[C]);
  Score v = 0;
  // The king stands on files e to h with a d4-e3 chain, and the c-pawn that should support it is
  // still on c2 with c3 or c4 occupied by any man. The second test mirrors this for a king on
  // files a to d; as the king is on one side only, a colour loses at most 85.
  if (king_file >= 4 && Has(pawns, Rel<C>(D4)) && Has(pawns, Rel<C>(E3)) && Has(pawns, Rel<C>(C2)) &&
      (Has(occupied, Rel<C>(C3)) || Has(occupied, Rel<C>(C4))))
    v -= 85;
  if (king_file <= 3 && Has(pawns, Rel<C>(E4)) && Has(pawns, Rel<C>(D3)) && Has(pawns, Rel<C>(F2)) &&
      (Has(occupied, Rel<C>(F3)) || Has(occupied, Rel<C>(F4))))
    v -= 85;
  return kSign<C> * v;
}

// Charges a side for rights it held at the root and has lost since without castling. Losing only
// the long right while the short one remains costs 75, the reverse 175. It costs 225 when no right
// is left, including the case where the other one was already gone at the root.
template <Color C> Score CastleLossPart(const Position& p, int ply, uint32_t flags) {
  constexpr int kShort = C == WHITE ? CASTLE_WK : CASTLE_BK;
  constexpr int kLong = C == WHITE ? CASTLE_WQ : CASTLE_BQ;
  if (p.castled[C]) return 0;
  const int lost = int(flags) & (kShort | kLong);
  if (!lost) return 0;
  const int held = p.castle_rights[ply];
  int v = -225;
  if (lost == kLong && (held & kShort))
    v = -75;
  else if (lost == kShort && (held & kLong))
    v = -175;
  return kSign<C> * v;
}

// The one-piece endings: a lone bishop (against a knight, a wrong rook pawn,
// against a rook), seen from the bishop's side.
template <Color C> Score LoneBishopTerm(const Position& p) {
  constexpr Color O = Opponent(C);
  int v = 0;
  if (p.count[KNIGHT][O]) {
    // Pawns split between files a-c and f-h, far apart: the bishop's range
    // outdoes the knight.
    const Bitboard wings = FileBB(0) | FileBB(1) | FileBB(2) | FileBB(5) | FileBB(6) | FileBB(7);
    const uint8_t files = FilesOf(p.pawns_bb);
    // The pawns of both colours are taken together: none may stand on the d- or e-file, and each
    // wing needs at least one.
    if (!(p.pawns_bb & ~wings) && (files & 0x07) && (files & 0xE0)) {
      // Counts the empty files between the wings. Pawns on b and g give 6 - 1 - 1 = 4, worth 120.
      // The gap runs from 2 (c and f) to 6 (a and h).
      const int gap = LowestSquare(files & 0xE0) - HighestSquare(files & 0x07) - 1;
      if (gap >= 2) v += 30 * gap;
    }
  }
  const Bitboard own = p.piece_bb[PAWN][C];
  const int bishop = LowestSquare(p.piece_bb[BISHOP][C]);
  const bool light = Has(kLightSquares, bishop);
  // Wrong rook pawn: all own pawns are on the a-file and the bishop does not control the promotion
  // square. White's a8 is light, so a dark bishop loses 145. The test of own itself is needed
  // because an empty pawn set would also pass the file test.
  if (own && !(own & ~FileBB(0))) {
    if (light != Has(kLightSquares, RelSquare<C>(0, 8))) v -= 145;
  } else if (own && !(own & ~FileBB(7))) {
    if (light != Has(kLightSquares, RelSquare<C>(7, 8))) v -= 145;
  }
  if (p.count[ROOK][O]) v += 300;
  return kSign<C> * v;
}

// Meant for positions where each side has exactly one officer, as its caller checks. Bishop
// against bishop adds both bishop terms. In rook against rook the side with more pawns gives up
// 300, since such endings are hard to win.
Score OnePieceTerm(const Position& p) {
  Score v = 0;
  if (p.count[BISHOP][WHITE]) v += LoneBishopTerm<WHITE>(p);
  if (p.count[BISHOP][BLACK]) v += LoneBishopTerm<BLACK>(p);
  if (p.count[ROOK][WHITE] && p.count[ROOK][BLACK]) {
    if (p.count[PAWN][WHITE] > p.count[PAWN][BLACK]) v -= 300;
    if (p.count[PAWN][BLACK] > p.count[PAWN][WHITE]) v += 300;
  }
  return v;
}

// Picks the endings whose score EvaluateImpl cuts to 60 percent. It reads the passed pawns from
// the scratch state, so the pawn record must be in place first.
bool IsDrawishEnding(const Position& p) {
  const EvalScratch& es = ThisThread().eval_scratch;
  if (p.officer_count[WHITE] != 1 || p.officer_count[BLACK] != 1) return false;
  const int pawn_gap = std::abs(p.count[PAWN][WHITE] - p.count[PAWN][BLACK]);
  if (p.count[BISHOP][WHITE] == 1 && p.count[BISHOP][BLACK] == 1) {
    const bool wl = Has(kLightSquares, LowestSquare(p.piece_bb[BISHOP][WHITE]));
    const bool bl = Has(kLightSquares, LowestSquare(p.piece_bb[BISHOP][BLACK]));
    // Opposite-coloured bishops count as drawish with a pawn difference of at most one, passed
    // pawns or not.
    return wl != bl && pawn_gap < 2;
  }
  if (p.count[ROOK][WHITE] == 1 && p.count[ROOK][BLACK] == 1) {
    // Rook endings are held to a stricter test: no passed pawn, at most one pawn more, and all
    // pawns and both kings on the same wing.
    if (es.pawns.side[WHITE].passed || es.pawns.side[BLACK].passed || pawn_gap > 1) return false;
    const Bitboard kings = p.piece_bb[KING][WHITE] | p.piece_bb[KING][BLACK];
    const Bitboard men = p.pawns_bb | kings;
    return !(men & kQueenWing) || !(men & kKingWing);
  }
  return false;
}

// Compiles to nothing without tracing, which is why the untraced paths can pass a null trace.
template <bool Trace> inline void Record(EvalTrace* trace, EvalTerm term, Score v) {
  if constexpr (Trace) trace->value[term] = v;
}

template <bool Trace>
Score RunMiddlegameTerms(Position& p, Color side, int ply, EvalTrace* tr) {
  // Needs PrepareScratch and the pawn record to have run first, because the terms read both from
  // the scratch state. All terms are from White's point of view, so Black's values arrive already
  // signed and are simply added.
  EvalScratch& es = ThisThread().eval_scratch;
  Score v = 0, t;
  t = es.pawns.square_score;
  Record<Trace>(tr, kTermPawnSquares, t);
  v += t;
  t = UndevelopedTerm<WHITE>(p) + UndevelopedTerm<BLACK>(p);
  Record<Trace>(tr, kTermUndeveloped, t);
  v += t;
  t = BlockedCentreTerm<WHITE>(p) + BlockedCentreTerm<BLACK>(p);
  Record<Trace>(tr, kTermBlockedCentre, t);
  v += t;
  t = LeverTerm<WHITE>(p) + LeverTerm<BLACK>(p);
  Record<Trace>(tr, kTermLevers, t);
  v += t;

  // Runs before the attack-table and king terms, which come after it in both phases.
  const PieceTermValues pieces = RunPieceTerms(p, side);
  if constexpr (Trace) {
    tr->value[kTermKnightsWhite] = pieces.knights[WHITE];
    tr->value[kTermKnightsBlack] = pieces.knights[BLACK];
    tr->value[kTermBishopsWhite] = pieces.bishops[WHITE];
    tr->value[kTermBishopsBlack] = pieces.bishops[BLACK];
    tr->value[kTermRooksWhite] = pieces.rooks[WHITE];
    tr->value[kTermRooksBlack] = pieces.rooks[BLACK];
    tr->value[kTermQueensWhite] = pieces.queens[WHITE];
    tr->value[kTermQueensBlack] = pieces.queens[BLACK];
  }
  v += pieces.knights[WHITE] + pieces.knights[BLACK] + pieces.bishops[WHITE] + pieces.bishops[BLACK] +
       pieces.rooks[WHITE] + pieces.rooks[BLACK] + pieces.queens[WHITE] + pieces.queens[BLACK];

  // The attack sets are overwritten with the squares around each king before the king terms, so
  // what the pawn set-up and the piece terms left in them is gone from here on. The pawns' own
  // attacks remain in es.pawn_attacks.
  es.attacks[WHITE] = es.king_zone[WHITE];
  es.attacks[BLACK] = es.king_zone[BLACK];
  t = AttackTableTerm();
  Record<Trace>(tr, kTermAttackTable, t);
  v += t;
  t = KingSquareTerm(p);
  Record<Trace>(tr, kTermKingSquares, t);
  v += t;
  t = KingSafety<WHITE>(p, ply);
  Record<Trace>(tr, kTermKingSafetyWhite, t);
  v += t;
  t = KingSafety<BLACK>(p, ply);
  Record<Trace>(tr, kTermKingSafetyBlack, t);
  v += t;
  // The two sides are added before scaling, so the cut towards zero happens once: -10 at the
  // default 1.25 gives -12.5, kept as -12.
  t = int(float(KingExposure<WHITE>(p) + KingExposure<BLACK>(p)) * engine.king_safety_scale);
  Record<Trace>(tr, kTermKingExposure, t);
  v += t;
  return v;
}

template <bool Trace>
Score RunEndgameTerms(Position& p, Color side, int ply, EvalTrace* tr) {
  // Has the same preconditions as the middlegame sequence, but several terms run only for matching
  // material, and a traced term that is skipped keeps the value it had in the trace.
  EvalScratch& es = ThisThread().eval_scratch;
  Score v = 0, t;
  t = KingCentralisationTerm(p);
  Record<Trace>(tr, kTermKingCentre, t);
  v += t;
  if (!p.count[QUEEN][WHITE] && !p.count[QUEEN][BLACK]) {
    t = OppositionTerm(p, side);
    Record<Trace>(tr, kTermOpposition, t);
    v += t;
  }
  if (es.pawns.side[WHITE].passed | es.pawns.side[BLACK].passed) {
    t = PassedPawnKingTerm(p);
    Record<Trace>(tr, kTermPassedPawnKings, t);
    v += t;
  }
  // With only kings and pawns left there are no pieces to score, so the piece and attack-table
  // terms are skipped by returning here.
  if (!p.officer_count[WHITE] && !p.officer_count[BLACK]) {
    t = PawnEndingTerm(p, side, ply);
    Record<Trace>(tr, kTermPawnEnding, t);
    return v + t;
  }
  if (p.officer_count[WHITE] == 1 && p.officer_count[BLACK] == 1) {
    t = OnePieceTerm(p);
    Record<Trace>(tr, kTermOnePiece, t);
    v += t;
  }
  const PieceTermValues pieces = RunPieceTerms(p, side);
  if constexpr (Trace) {
    tr->value[kTermKnightsWhite] = pieces.knights[WHITE];
    tr->value[kTermKnightsBlack] = pieces.knights[BLACK];
    tr->value[kTermBishopsWhite] = pieces.bishops[WHITE];
    tr->value[kTermBishopsBlack] = pieces.bishops[BLACK];
    tr->value[kTermRooksWhite] = pieces.rooks[WHITE];
    tr->value[kTermRooksBlack] = pieces.rooks[BLACK];
    tr->value[kTermQueensWhite] = pieces.queens[WHITE];
    tr->value[kTermQueensBlack] = pieces.queens[BLACK];
  }
  v += pieces.knights[WHITE] + pieces.knights[BLACK] + pieces.bishops[WHITE] + pieces.bishops[BLACK] +
       pieces.rooks[WHITE] + pieces.rooks[BLACK] + pieces.queens[WHITE] + pieces.queens[BLACK];
  // Tested for each colour separately, so it also applies when only one side is down to a single
  // officer.
  if (p.officer_count[BLACK] == 1) {
    t = SinglePieceTerm<BLACK>(p, side);
    Record<Trace>(tr, kTermSinglePieceBlack, t);
    v += t;
  }
  if (p.officer_count[WHITE] == 1) {
    t = SinglePieceTerm<WHITE>(p, side);
    Record<Trace>(tr, kTermSinglePieceWhite, t);
    v += t;
  }
  t = AttackTableTerm();
  Record<Trace>(tr, kTermAttackTable, t);
  return v + t;
}

// Evaluates the calling thread's own position and returns White's view whichever side is to move.
// The order is fixed: hash probe, phase, scratch set-up, recognisers, pawn record, terms, scaling,
// draw bounds. Each step reads what the earlier ones left in the position or the scratch state.
template <bool Trace> Score EvaluateImpl(Color side, int ply, EvalTrace* tr) {
  SearchThread& th = ThisThread();
  Position& p = th.pos;
  EvalScratch& es = th.eval_scratch;
  if constexpr (Trace) *tr = EvalTrace{};

  // The flags are part of the hash lookup because the score depends on the side to move and on
  // rights lost since the root, so the same position can score differently under another root.
  const uint32_t flags = EvalFlags(p, side, ply);
  const HashKey key = th.key;
  // A traced run skips both probe and store, since a stored total could not fill in the single
  // terms. After a hit, p.endgame and the scratch state still belong to an earlier evaluation.
  if constexpr (!Trace) {
    Score stored;
    if (th.eval_hash->Probe(key, flags, &stored)) return stored;
  }
  // The phase, read by the terms only (so after the probe).
  p.endgame = (p.forced_endgame || IsEndgamePhase(p)) ? 1 : 0;
  if constexpr (Trace) tr->endgame = p.endgame;

  // Must precede the recognisers: it sets can_win back to 1, and they clear it.
  PrepareScratch(p);

  if (p.endgame) {
    Score answer = 0;
    const Recognised r = RecogniseEnding(p, side, &answer);
    if (r != kNoAnswer) {
      if constexpr (Trace) {
        tr->recognised = true;
        tr->value[kTermRecogniser] = answer;
        tr->value[kTermTotal] = answer;
      } else {
        if (r == kAnswerStore) th.eval_hash->Store(key, flags, answer);
      }
      return answer;
    }
  }

  // Material stays apart from the positional sum s until the end, so that both can be scaled and
  // traced separately.
  Score m = MaterialTerm(p);
  Record<Trace>(tr, kTermMaterial, m);

  // Hit or miss, the record ends up copied in es.pawns, where the terms read it. The pawn hash is
  // used in traced runs too.
  if (const PawnRecord* cached = th.pawn_hash->Probe(th.pawn_key)) {
    es.pawns = *cached;
  } else {
    es.pawns = ComputePawnRecord(p, nullptr);
    th.pawn_hash->Store(th.pawn_key, es.pawns);
  }

  // Each advantage is scaled by the opponent's material: White's structure plus counts double when
  // Black has no pieces (index 0, factor 2.00) and once at index 31. A zero score leaves t at 0.
  const int wmi = es.material_index[WHITE], bmi = es.material_index[BLACK];
  Score s = 0, t = 0;
  const int s0 = es.pawns.structure_score;
  if (s0 > 0) t = Scaled(s0, ScaleTable2[bmi]);
  if (s0 < 0) t = Scaled(s0, ScaleTable2[wmi]);
  Record<Trace>(tr, kTermPawnStructure, t);
  s += t;
  const int s1 = es.pawns.passed_score;
  // Cleared because neither test below may hold; t would otherwise still carry the structure score
  // and count it twice. The passed score counts only for a side with at least as many officers as
  // its opponent.
  t = 0;
  if (s1 > 0 && p.officer_count[WHITE] >= p.officer_count[BLACK]) t = Scaled(s1, ScaleTable4[bmi]);
  if (s1 < 0 && p.officer_count[BLACK] >= p.officer_count[WHITE]) t = Scaled(s1, ScaleTable4[wmi]);
  Record<Trace>(tr, kTermPassedPawns, t);
  s += t;
  if (es.pawns.side[WHITE].passed) {
    t = Scaled(PassedPawnTerm<WHITE>(p, side), ScaleTable2[bmi]);
    Record<Trace>(tr, kTermPassedDynamicWhite, t);
    s += t;
  }
  if (es.pawns.side[BLACK].passed) {
    t = Scaled(PassedPawnTerm<BLACK>(p, side), ScaleTable2[wmi]);
    Record<Trace>(tr, kTermPassedDynamicBlack, t);
    s += t;
  }
  // Reset for the same reason as above. Hidden passers count only for the side to move, at 50
  // each: two of them against an opponent without pieces give 100 * 3.00 = 300.
  t = 0;
  if (side == WHITE && es.pawns.side[WHITE].hidden)
    t = Scaled(50 * PopCount(es.pawns.side[WHITE].hidden), ScaleTable3[bmi]);
  if (side == BLACK && es.pawns.side[BLACK].hidden)
    t = -Scaled(50 * PopCount(es.pawns.side[BLACK].hidden), ScaleTable3[wmi]);
  Record<Trace>(tr, kTermHiddenPassers, t);
  s += t;

  // Pawn storms matter when the kings live on opposite wings, each still in its own half of the
  // board.
  if (!p.endgame) {
    const int wk = p.king_sq[WHITE], bk = p.king_sq[BLACK];
    const bool white_king_side = FileOf(wk) >= 4 && RankOf(wk) <= 4;
    const bool white_queen_side = FileOf(wk) <= 3 && RankOf(wk) <= 4;
    const bool black_king_side = FileOf(bk) >= 4 && RankOf(bk) >= 5;
    const bool black_queen_side = FileOf(bk) <= 3 && RankOf(bk) >= 5;
    if ((white_king_side && black_queen_side) || (black_king_side && white_queen_side)) {
      t = PawnStormTerm(p);
      Record<Trace>(tr, kTermPawnStorm, t);
      s += t;
    }
  }

  // The low four bits are the lost castling rights; when none is lost the penalty would be zero
  // anyway.
  if (flags & 0x0F) {
    t = CastleLossPenalty(p, ply, flags);
    Record<Trace>(tr, kTermCastleLoss, t);
    s += t;
  }

  s += p.endgame ? RunEndgameTerms<Trace>(p, side, ply, tr) : RunMiddlegameTerms<Trace>(p, side, ply, tr);

  // The cheap material test comes first and spares most positions the ending test. Both parts
  // shrink alike, so 100 becomes 60 and the sign is kept.
  if (wmi <= 5 && bmi <= 5 && IsDrawishEnding(p)) {
    m = int(float(m) * 0.6f);
    s = int(float(s) * 0.6f);
  }
  Record<Trace>(tr, kTermScaledMaterial, m);
  Record<Trace>(tr, kTermScaledPositional, s);

  Score total = s + m;
  // Applied last, after all terms and scaling: a side that cannot win may not score better than a
  // draw. If White cannot win, a total above the draw score is cut down to it, while a total in
  // Black's favour stands.
  if (p.endgame) {
    const Score d = DrawScore(WHITE);
    if (!es.can_win[WHITE] && !es.can_win[BLACK])
      total = d;
    else if (!es.can_win[WHITE])
      total = std::min(total, d);
    else if (!es.can_win[BLACK])
      total = std::max(total, d);
  }
  Record<Trace>(tr, kTermTotal, total);
  if constexpr (!Trace) th.eval_hash->Store(key, flags, total);
  return total;
}

}  // namespace

// The endgame starts as soon as one side's piece material is 13 or less, queens or not. Above that
// a queen on either side keeps the middlegame; without queens it takes at most three officers
// each, or no minors at all.
bool IsEndgamePhase(const Position& p) {
  if (p.piece_material[WHITE] <= 13 || p.piece_material[BLACK] <= 13) return true;
  if (p.count[QUEEN][WHITE] || p.count[QUEEN][BLACK]) return false;
  return (p.officer_count[WHITE] <= 3 && p.officer_count[BLACK] <= 3) ||
         (!p.minor_count[WHITE] && !p.minor_count[BLACK]);
}

// The XOR with the root's rights leaves the rights lost on the way. If all four were held at the
// root and White has lost both of his, 15 ^ 3 = 0x0C; Black to move makes it 0x1C, and White
// having castled 0x3C. At ply 0 the castling bits are zero.
uint32_t EvalFlags(const Position& p, Color side, int ply) {
  uint32_t f = uint32_t(p.castle_rights[0] ^ p.castle_rights[ply]) & 0x0F;
  if (side == BLACK) f |= 0x10;
  // Whether a side has castled matters only to the loss penalty, so without a lost right these
  // bits stay clear and such positions can share one entry.
  if (f & 0x0F) {
    if (p.castled[WHITE]) f |= 0x20;
    if (p.castled[BLACK]) f |= 0x40;
  }
  return f;
}

Score CastleLossPenalty(const Position& p, int ply, uint32_t flags) {
  return CastleLossPart<WHITE>(p, ply, flags) + CastleLossPart<BLACK>(p, ply, flags);
}

// Must run before the recognisers and the terms of each evaluation. It resets all it sets up from
// the position alone, but leaves es.pawns to the caller.
void PrepareScratch(const Position& p) {
  EvalScratch& es = ThisThread().eval_scratch;
  es.can_win[WHITE] = es.can_win[BLACK] = 1;
  es.king_zone[WHITE] = king_attacks[p.king_sq[WHITE]];
  es.king_zone[BLACK] = king_attacks[p.king_sq[BLACK]];
  es.pawn_attacks[WHITE] = PawnAttackSet<WHITE>(p.piece_bb[PAWN][WHITE]);
  es.pawn_attacks[BLACK] = PawnAttackSet<BLACK>(p.piece_bb[PAWN][BLACK]);
  es.attacks[WHITE] = es.saved_attacks[WHITE] = es.pawn_attacks[WHITE];
  es.attacks[BLACK] = es.saved_attacks[BLACK] = es.pawn_attacks[BLACK];
  es.WAttk_index = es.BAttk_index = 0;
  es.attacks_on_king[WHITE] = es.attacks_on_king[BLACK] = 0;
  // The attack index belongs to the attacker, the count to the king under attack: black pawns set
  // BAttk_index but raise attacks_on_king[WHITE]. The count is of attacked squares around the
  // king, not of pawns.
  if (const Bitboard hit = es.pawn_attacks[BLACK] & es.king_zone[WHITE]) {
    es.BAttk_index |= kAttkPawns;
    es.attacks_on_king[WHITE] += PopCount(hit);
  }
  if (const Bitboard hit = es.pawn_attacks[WHITE] & es.king_zone[BLACK]) {
    es.WAttk_index |= kAttkPawns;
    es.attacks_on_king[BLACK] += PopCount(hit);
  }
  // Capped at 31, the last index of the scale tables, which promoted pieces could otherwise
  // exceed.
  es.material_index[WHITE] = p.piece_material[WHITE] < 31 ? p.piece_material[WHITE] : 31;
  es.material_index[BLACK] = p.piece_material[BLACK] < 31 ? p.piece_material[BLACK] : 31;
}

Score MiddlegameTerms(Position& p, Color side, int ply, EvalTrace* trace) {
  return trace ? RunMiddlegameTerms<true>(p, side, ply, trace) : RunMiddlegameTerms<false>(p, side, ply, nullptr);
}

Score EndgameTerms(Position& p, Color side, int ply, EvalTrace* trace) {
  return trace ? RunEndgameTerms<true>(p, side, ply, trace) : RunEndgameTerms<false>(p, side, ply, nullptr);
}

Score Evaluate(Color side, int ply) { return EvaluateImpl<false>(side, ply, nullptr); }

// The trace must not be null: it is cleared at once and then filled term by term.
Score EvaluateTraced(Color side, int ply, EvalTrace* trace) { return EvaluateImpl<true>(side, ply, trace); }

// The names stand in the order of the EvalTerm values, so a new term needs its name at the same
// position. Numbers outside the range give "?".
const char* EvalTermName(int term) {
  static const char* const kNames[kTermCount] = {
      "recogniser",          "material",           "pawn structure",     "passed pawns",
      "passed (white)",      "passed (black)",     "hidden passers",     "pawn storm",
      "castle loss",         "pawn squares",       "undeveloped",        "blocked centre",
      "levers",              "knights (white)",    "knights (black)",    "bishops (white)",
      "bishops (black)",     "rooks (white)",      "rooks (black)",      "queens (white)",
      "queens (black)",      "attack table",       "king squares",       "king safety (white)",
      "king safety (black)", "king exposure",      "king centre",        "opposition",
      "passed-pawn kings",   "pawn ending",        "one piece",          "single piece (white)",
      "single piece (black)", "scaled material",   "scaled positional",  "total",
  };
  return term >= 0 && term < kTermCount ? kNames[term] : "?";
}

// Clears only the calling thread's scratch state, so each search thread has to call it for itself.
void PrepareEvaluation() {
  EvalScratch& es = ThisThread().eval_scratch;
  es = EvalScratch{};
  es.pawns = kEmptyPawnRecord;
}

void EstimateCpuSpeed() {
  Print("\nCalculating CPU speed- ");
  const uint32_t start = NowCentiseconds();
  PrepareEvaluation();
  // An empty game record has no current entry to read, so White is taken as the side to move.
  const Color side = engine.game.empty() ? WHITE : Color(engine.Current().side & 1);
  uint64_t n = 0;
  uint32_t elapsed = 0;
  while ((elapsed = NowCentiseconds() - start) <= uint32_t(speed_test_centiseconds)) {
    // Without dropping the entry, each pass after the first would time a hash hit instead of an
    // evaluation. The pawn record does stay cached, much as in a search.
    main_thread.eval_hash->Forget(main_thread.key);
    Evaluate(side, 0);
    ++n;
  }
  // A search node costs about two evaluations; the first search polls about
  // every hundredth of a second of such nodes.
  const uint64_t nps = (100 * n / elapsed) / 2;
  // For example, 200000 evaluations in 50 centiseconds are 400000 a second, hence 200000 nodes a
  // second and a poll every 2000 nodes. The loop ends only once elapsed exceeds the limit, so it
  // is at least 1 and the division above is defined.
  uint64_t interval = nps / kPollsPerSecond;
  if (interval == 0) interval = 1;  // the search needs a positive poll interval
  engine.poll_interval = uint32_t(interval);
  Print("time: %g, estimated NPS: %d", elapsed / 100.0, int(nps));
}
