// Shared by the evaluation's term files only: colour-relative helpers, the
// pawn masks, the term templates (one per colour, Black mirroring White and
// returning its value negated) and the pieces of the driver that the
// diagnostics reuse.
#pragma once

#include <cstdint>

#include "attacks.h"
#include "bitboard.h"
#include "engine.h"
#include "eval.h"
#include "position.h"
#include "types.h"

// ---------------------------------------------------------------------------
// Colour-relative geometry. Tables are written from White's side; Black reads
// them at the square mirrored top to bottom.

template <Color C> constexpr int Rel(int sq) { return C == WHITE ? sq : sq ^ 56; }
template <Color C> constexpr int RelRank(int sq) { return C == WHITE ? RankOf(sq) : 9 - RankOf(sq); }
template <Color C> constexpr int Forward(int sq) { return C == WHITE ? sq - 8 : sq + 8; }
template <Color C> constexpr int kSign = C == WHITE ? 1 : -1;
// The square on `file` at the colour's relative rank (1..8).
template <Color C> constexpr int RelSquare(int file, int rel_rank) {
  return C == WHITE ? MakeSquare(file, 8 - rel_rank) : MakeSquare(file, rel_rank - 1);
}
template <Color C> constexpr Bitboard RelRankBB(int rel_rank) {
  return RankBB(C == WHITE ? rel_rank : 9 - rel_rank);
}
// Direction codes towards the colour's promotion rank and back.
template <Color C> constexpr int kForwardDir = C == WHITE ? 4 : 7;
template <Color C> constexpr int kBackwardDir = C == WHITE ? 7 : 4;

// Which of the two attack index bytes belongs to the colour's attackers.
template <Color C> inline uint8_t& AttkIndex() {
  if constexpr (C == WHITE)
    return ThisThread().eval_scratch.WAttk_index;
  else
    return ThisThread().eval_scratch.BAttk_index;
}

// The file mask (bit f = file f) of the files a square set touches.
constexpr uint8_t FilesOf(Bitboard b) {
  b |= b >> 32;
  b |= b >> 16;
  b |= b >> 8;
  return uint8_t(b);
}

// Single-precision product truncated towards zero.
inline int Scaled(int term, float factor) { return int(float(term) * factor); }

constexpr Bitboard kQueenWing = 0x0F0F0F0F0F0F0F0FULL;  // files a-d
constexpr Bitboard kKingWing = ~kQueenWing;              // files e-h

// The quadrant of the board (files a-d or e-h by ranks 1-4 or 5-8) holding sq.
constexpr Bitboard QuadrantOf(int sq) {
  Bitboard files = FileOf(sq) < 4 ? kQueenWing : kKingWing;
  Bitboard ranks = RowOf(sq) < 4 ? 0x00000000FFFFFFFFULL : 0xFFFFFFFF00000000ULL;
  return files & ranks;
}

// ---------------------------------------------------------------------------
// Pawn masks per colour and square.

struct PawnMaskTables {
  Bitboard passed[2][64];          // in front on the file and both adjacent files
  Bitboard support[2][64];         // adjacent files, same rank or behind
  Bitboard front_adjacent[2][64];  // adjacent files, in front
  Bitboard front[2][64];           // in front on the own file
  Bitboard file_others[64];        // the file without the square
  Bitboard adjacent_files[64];
  Bitboard beside[64];             // same rank, adjacent files
  Bitboard square_rule[2][64];     // the pawn's "square" towards promotion
};

constexpr PawnMaskTables BuildPawnMaskTables() {
  PawnMaskTables t{};
  for (int s = 0; s < 64; ++s) {
    int f = FileOf(s), r = RowOf(s);
    for (int q = 0; q < 64; ++q) {
      int fq = FileOf(q), rq = RowOf(q);
      int df = fq > f ? fq - f : f - fq;
      Bitboard bit = Bitboard(1) << q;
      if (df <= 1 && rq < r) t.passed[WHITE][s] |= bit;
      if (df <= 1 && rq > r) t.passed[BLACK][s] |= bit;
      if (df == 1 && rq >= r) t.support[WHITE][s] |= bit;
      if (df == 1 && rq <= r) t.support[BLACK][s] |= bit;
      if (df == 1 && rq < r) t.front_adjacent[WHITE][s] |= bit;
      if (df == 1 && rq > r) t.front_adjacent[BLACK][s] |= bit;
      if (df == 0 && rq < r) t.front[WHITE][s] |= bit;
      if (df == 0 && rq > r) t.front[BLACK][s] |= bit;
      if (df == 0 && q != s) t.file_others[s] |= bit;
      if (df == 1) t.adjacent_files[s] |= bit;
      if (df == 1 && rq == r) t.beside[s] |= bit;
      // White pawn: from its rank (rank 3 for a pawn on rank 2) to rank 8,
      // files within 8 - that rank.
      int rank = 8 - r;
      if (rank < 3) rank = 3;
      int d = 8 - rank;
      if (8 - rq >= rank && df <= d) t.square_rule[WHITE][s] |= bit;
    }
  }
  for (int s = 0; s < 64; ++s) {
    Bitboard m = t.square_rule[WHITE][s ^ 56], b = 0;
    for (int q = 0; q < 64; ++q)
      if ((m >> q) & 1) b |= Bitboard(1) << (q ^ 56);
    t.square_rule[BLACK][s] = b;
  }
  return t;
}

inline constexpr PawnMaskTables kPawnMasks = BuildPawnMaskTables();
inline constexpr const Bitboard (&PawnSquareMask)[2][64] = kPawnMasks.square_rule;

// Is the colour's pawn on s passed (no enemy pawn in its passed mask, no own
// pawn in front of it).
template <Color C> inline bool IsPassedPawn(Bitboard own, Bitboard enemy, int s) {
  return !(kPawnMasks.passed[C][s] & enemy) && !(kPawnMasks.front[C][s] & own);
}
// The colour's pawns defending s / enemy pawns attacking s.
template <Color C> inline Bitboard PawnDefenders(Bitboard own, int s) {
  return pawn_captures[Opponent(C)][s] & own;
}
template <Color C> inline Bitboard EnemyPawnAttackers(Bitboard enemy, int s) {
  return pawn_captures[C][s] & enemy;
}
// Squares that are safe for the colour's king in pawn endings: not attacked by
// enemy pawns, not next to the enemy king (from the scratch king zones) and not
// holding one of its own pawns.
template <Color C> inline Bitboard SafeKingSquares(const Position& p) {
  constexpr Color O = Opponent(C);
  return ~(PawnAttackSet<O>(p.piece_bb[PAWN][O]) | ThisThread().eval_scratch.king_zone[O] | p.piece_bb[PAWN][C]);
}

// ---------------------------------------------------------------------------
// Term templates, each instantiated for WHITE and BLACK in its own file.

// Per-category pawn sums kept for the pawn display (each side's own view).
struct PawnSums {
  int32_t passed[2];
  int32_t candidate[2];
  int32_t doubled[2];
  int32_t backward[2];
  int32_t weak[2];
};
PawnRecord ComputePawnRecord(const Position& p, PawnSums* sums);

template <Color C> Score PassedPawnTerm(Position& p, Color side);
template <Color S> Score SquareRuleTerm(Position& p, int ply);
template <Color C> Score DistantPassersTerm(Position& p, Color side, int ply);
template <Color C> Score SinglePasserTerm(const Position& p, Color side, int sq);
int OppositionOwner(const Position& p, Color side);
Score PawnEndingTerm(Position& p, Color side, int ply);

template <Color C> Score KnightTerm(const Position& p);
template <Color C> Score BishopTerm(const Position& p, Color side);
template <Color C> Score RookTerm(const Position& p);
template <Color C> Score QueenTerm(const Position& p);

template <Color C> Score KingSafety(const Position& p, int ply);
template <Color C> Score KingExposure(const Position& p);
template <Color C> Score SinglePieceTerm(const Position& p, Color side);
template <Color C> Score EndgameKingSafety(const Position& p);
Score PawnStormTerm(const Position& p);
Score KingCentralisationTerm(const Position& p);
Score OppositionTerm(const Position& p, Color side);
Score PassedPawnKingTerm(const Position& p);
Score KingSquareTerm(const Position& p);
Score AttackTableTerm();

// ---------------------------------------------------------------------------
// Driver pieces reused by the diagnostics.

// The phase rule applied on top of forced_endgame.
bool IsEndgamePhase(const Position& p);
// Scratch preparation of an evaluation (king zones, pawn attacks, indices,
// counts, material indices, can-win flags); the pawn record is left alone.
void PrepareScratch(const Position& p);

// Values of the four piece families for both colours, in evaluation order
// (knights, bishops, saving the attack sets, rooks, queens); 0 for a type the
// colour does not have.
struct PieceTermValues {
  Score knights[2];
  Score bishops[2];
  Score rooks[2];
  Score queens[2];
};
PieceTermValues RunPieceTerms(Position& p, Color side);

// Sum of the middlegame or endgame terms (the pawn-record and scratch state
// must be prepared), optionally recording each in a trace.
Score MiddlegameTerms(Position& p, Color side, int ply, EvalTrace* trace);
Score EndgameTerms(Position& p, Color side, int ply, EvalTrace* trace);
