// Attack tables and queries: step and ray tables, between/direction/distance,
// the sliding-attack tables (indexed by multiplication, or by bit extraction
// with TORVO_PEXT), the rotated tables they replaced (kept as the tests'
// reference) and the per-signature attacker functions.
//
// Everything outside this module asks attack questions through the functions
// below. Sliding attacks come from one table lookup per piece on the plain
// occupancy; the rotated occupancies of the Position are still kept by the
// man primitives of makemove but no query reads them.
#pragma once

#if defined(TORVO_PEXT)
#if !defined(__BMI2__)
#error "TORVO_PEXT needs a target with the BMI2 instructions"
#endif
#include <immintrin.h>
#endif

#include "bitboard.h"
#include "position.h"
#include "types.h"

// Direction codes: 0 NW (-9), 1 NE (-7), 2 SW (+7), 3 SE (+9), 4 N (-8),
// 5 W (-1), 6 E (+1), 7 S (+8). Codes 0..3 are diagonals, 4..7 orthogonal.
constexpr int kDirStep[8] = {-9, -7, 7, 9, -8, -1, 1, 8};

extern Bitboard king_attacks[64];
extern Bitboard knight_attacks[64];
extern Bitboard rook_rays[64];     // empty-board rook reach
extern Bitboard bishop_rays[64];   // empty-board bishop reach
extern Bitboard pawn_captures[2][64];  // squares a pawn of the colour on s attacks
extern Bitboard ray[8][64];            // from s (exclusive) to the edge
extern Bitboard between[64][64];       // squares after a up to and including b
extern int32_t direction[64][64];      // direction code of b seen from a, or -1
extern uint8_t distance[64][64];       // king distance
extern uint8_t knight_move_count[64];

// Rotation maps: the bit of each square in the rotated occupancies.
extern const uint8_t rot_a1h8[64];
extern const uint8_t rot_a8h1[64];
extern const uint8_t rot_files[64];
// Single-bit masks of each square in the four orientations, and complements.
extern Bitboard set_mask[64], set_mask_a1h8[64], set_mask_a8h1[64], set_mask_files[64];
extern Bitboard clear_mask[64], clear_mask_a1h8[64], clear_mask_a8h1[64], clear_mask_files[64];

// Rotated attack tables [square][6-bit inner occupancy]. The queries below
// no longer read them; they stay as the reference the sliding lookups are
// tested against (see the rotated namespace).
extern Bitboard rank_attacks[64][64];
extern Bitboard file_attacks[64][64];
extern Bitboard a1h8_attacks[64][64];
extern Bitboard a8h1_attacks[64][64];

// The full line through each square (the square itself excluded): rank, file
// and the two diagonals.
extern Bitboard rank_line[64];
extern Bitboard file_line[64];
extern Bitboard a1h8_line[64];
extern Bitboard a8h1_line[64];

// One square's entry of a sliding-attack table: the relevant occupancy (the
// lines without their edge squares), the multiplier that maps each subset of
// it to a distinct index, the index's shift and the square's attack sets.
struct SliderEntry {
  const Bitboard* attacks;
  Bitboard mask;
  Bitboard magic;
  uint32_t shift;
};
extern SliderEntry rook_table[64];
extern SliderEntry bishop_table[64];

void InitAttackTables();

// Fills attack_fn, ray_fn, attackers_fn, is_attacked_fn and bb_index.
void FillFunctionTables(Position& p);

// Index of an occupancy in a square's attack sets. With TORVO_PEXT the
// relevant bits are gathered by one bit-extract instruction; otherwise the
// multiply-and-shift gathers them into a collision-free index (the
// multipliers were found by a random search and are checked when the tables
// are built).
inline uint32_t SliderIndex(const SliderEntry& e, Bitboard occupied) {
#if defined(TORVO_PEXT)
  return uint32_t(_pext_u64(occupied, e.mask));
#else
  return uint32_t(((occupied & e.mask) * e.magic) >> e.shift);
#endif
}

// Sliding attacks from s on an arbitrary occupancy.
inline Bitboard RookAttacksOn(int s, Bitboard occupied) {
  const SliderEntry& e = rook_table[s];
  return e.attacks[SliderIndex(e, occupied)];
}
inline Bitboard BishopAttacksOn(int s, Bitboard occupied) {
  const SliderEntry& e = bishop_table[s];
  return e.attacks[SliderIndex(e, occupied)];
}

// Attacks from s in direction d up to the first man of `occupied`: the ray
// is cut behind its nearest blocker, which is the lowest square for the
// directions that step to higher squares and the highest otherwise.
inline Bitboard RayAttacksOn(int d, int s, Bitboard occupied) {
  const Bitboard r = ray[d][s];
  const Bitboard blockers = r & occupied;
  if (!blockers) return r;
  return r ^ ray[d][kDirStep[d] > 0 ? LowestSquare(blockers) : HighestSquare(blockers)];
}

// Sliding attacks from s on the position's current occupancy.
inline Bitboard RankAttacks(const Position& p, int s) { return RookAttacksOn(s, p.occupied) & rank_line[s]; }
inline Bitboard FileAttacks(const Position& p, int s) { return RookAttacksOn(s, p.occupied) & file_line[s]; }
inline Bitboard A1H8Attacks(const Position& p, int s) { return BishopAttacksOn(s, p.occupied) & a1h8_line[s]; }
inline Bitboard A8H1Attacks(const Position& p, int s) { return BishopAttacksOn(s, p.occupied) & a8h1_line[s]; }

// The rotated lookups the queries above replaced, kept for the tests.
namespace rotated {
inline Bitboard RankAttacks(const Position& p, int s) {
  return rank_attacks[s][(p.occupied >> (8 * RowOf(s) + 1)) & 63];
}
inline Bitboard FileAttacks(const Position& p, int s) {
  return file_attacks[s][(p.occupied_files >> (8 * FileOf(s))) & 63];
}
inline Bitboard A1H8Attacks(const Position& p, int s) {
  return a1h8_attacks[s][(p.occupied_a1h8 >> (8 * ((FileOf(s) + RowOf(s)) & 7))) & 63];
}
inline Bitboard A8H1Attacks(const Position& p, int s) {
  return a8h1_attacks[s][(p.occupied_a8h1 >> (8 * ((RowOf(s) - FileOf(s)) & 7))) & 63];
}
}  // namespace rotated

inline Bitboard RookAttacks(const Position& p, int s) { return RookAttacksOn(s, p.occupied); }
inline Bitboard BishopAttacks(const Position& p, int s) { return BishopAttacksOn(s, p.occupied); }
inline Bitboard QueenAttacks(const Position& p, int s) { return RookAttacks(p, s) | BishopAttacks(p, s); }

inline Bitboard AttackSet(const Position& p, Color c, PieceType t, int s) {
  return p.attack_fn[c][t](p, s);
}
inline Bitboard RayAttacks(const Position& p, int d, int s) { return p.ray_fn[d](p, s); }
inline Bitboard Attackers(const Position& p, Color c, int s) {
  return p.attackers_fn[p.present[c] + 32 * c](p, s);
}
// Men of both colours attacking s: the same set as Attackers(p, WHITE, s) |
// Attackers(p, BLACK, s), with each line looked up once and no calls through
// the function tables (the exchange evaluator asks this for every capture).
inline Bitboard AttackersOfBoth(const Position& p, int s) {
  const Bitboard rq = p.rooks_queens_bb[WHITE] | p.rooks_queens_bb[BLACK];
  const Bitboard bq = p.bishops_queens_bb[WHITE] | p.bishops_queens_bb[BLACK];
  Bitboard a = (king_attacks[s] & (p.piece_bb[KING][WHITE] | p.piece_bb[KING][BLACK])) |
               (knight_attacks[s] & (p.piece_bb[KNIGHT][WHITE] | p.piece_bb[KNIGHT][BLACK])) |
               (pawn_captures[BLACK][s] & p.piece_bb[PAWN][WHITE]) |
               (pawn_captures[WHITE][s] & p.piece_bb[PAWN][BLACK]);
  if (rook_rays[s] & rq) a |= RookAttacks(p, s) & rq;
  if (bishop_rays[s] & bq) a |= BishopAttacks(p, s) & bq;
  return a;
}
// The attacks from s in direction d up to the first man: the same set as
// RayAttacks(p, d, s), computed inline instead of through the function table.
inline Bitboard DirectRayAttacks(const Position& p, int d, int s) { return RayAttacksOn(d, s, p.occupied); }
// Squares the colour's pawns attack.
template <Color C> constexpr Bitboard PawnAttackSet(Bitboard pawns) {
  if constexpr (C == WHITE)
    return ((pawns & ~kFileH) >> 7) | ((pawns & ~kFileA) >> 9);
  else
    return ((pawns & ~kFileH) << 9) | ((pawns & ~kFileA) << 7);
}

// Every square the colour's men attack on the current occupancy: the union of
// their attack sets, so s is in it exactly when Attackers(p, c, s) is not
// empty.
inline Bitboard AttackedSquares(const Position& p, Color c) {
  const Bitboard pawns = p.piece_bb[PAWN][c];
  Bitboard a = c == WHITE ? PawnAttackSet<WHITE>(pawns) : PawnAttackSet<BLACK>(pawns);
  for (Bitboard b = p.piece_bb[KING][c]; b;) a |= king_attacks[PopLowest(b)];
  for (Bitboard b = p.piece_bb[KNIGHT][c]; b;) a |= knight_attacks[PopLowest(b)];
  for (Bitboard b = p.bishops_queens_bb[c]; b;) a |= BishopAttacks(p, PopLowest(b));
  for (Bitboard b = p.rooks_queens_bb[c]; b;) a |= RookAttacks(p, PopLowest(b));
  return a;
}
inline bool IsAttacked(const Position& p, Color c, int s) {
  return p.is_attacked_fn[p.present[c] + 32 * c](p, s);
}

// Is the king of colour C attacked. The empty-board reach of the king square
// is tested against the enemy sliders before any line lookup, so a check
// costs the sliding lookups only when a slider stands on one of the lines;
// an absent piece type has an empty bitboard and fails its pre-test at once.
// Does colour A attack square k. The same answer as IsAttacked, with the
// in-check test's cheap empty-board pre-tests in front of the line lookups;
// used where one answer is needed for a known square (castling paths).
template <Color A>
inline bool SquareAttackedT(const Position& p, int k) {
  const Bitboard rq = p.rooks_queens_bb[A];
  if ((rook_rays[k] & rq) && (RookAttacks(p, k) & rq)) return true;
  const Bitboard bq = p.bishops_queens_bb[A];
  if ((bishop_rays[k] & bq) && (BishopAttacks(p, k) & bq)) return true;
  if (knight_attacks[k] & p.piece_bb[KNIGHT][A]) return true;
  if (pawn_captures[Opponent(A)][k] & p.piece_bb[PAWN][A]) return true;
  return (king_attacks[k] & p.piece_bb[KING][A]) != 0;
}

template <Color C>
inline bool InCheckT(const Position& p) {
  constexpr Color O = Opponent(C);
  const int k = p.king_sq[C];
  const Bitboard rq = p.rooks_queens_bb[O];
  if ((rook_rays[k] & rq) && (RookAttacks(p, k) & rq)) return true;
  const Bitboard bq = p.bishops_queens_bb[O];
  if ((bishop_rays[k] & bq) && (BishopAttacks(p, k) & bq)) return true;
  if (knight_attacks[k] & p.piece_bb[KNIGHT][O]) return true;
  // The king's own pawn-capture squares are where enemy pawns attack it from.
  if (pawn_captures[C][k] & p.piece_bb[PAWN][O]) return true;
  return (king_attacks[k] & p.piece_bb[KING][O]) != 0;
}

bool InCheck(const Position& p, Color c);
