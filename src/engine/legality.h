// Legality of pseudo-legal moves without making them, for a side whose king
// is not in check: the answer equals making the move and asking whether the
// mover's king is attacked, at the cost of a few bit operations.
//
// Out of check a move can expose the king only by taking a man off a line
// between the king and an enemy slider (a pin), by the king stepping onto an
// attacked square, or by en passant removing two men from one rank. Pins,
// king steps and castling are answered here; en passant (rare) is made and
// tested.
#pragma once

#include "attacks.h"
#include "bitboard.h"
#include "makemove.h"
#include "move.h"
#include "position.h"
#include "types.h"

// Men of colour C that stand alone between C's king and an enemy rook, bishop
// or queen on a line the slider moves along.
template <Color C>
inline Bitboard PinnedMenT(const Position& p) {
  constexpr Color O = Opponent(C);
  const int k = p.king_sq[C];
  Bitboard snipers = (rook_rays[k] & p.rooks_queens_bb[O]) | (bishop_rays[k] & p.bishops_queens_bb[O]);
  Bitboard pinned = 0;
  while (snipers) {
    const int s = PopLowest(snipers);
    const Bitboard inside = between[k][s] & ~SquareBB(s) & p.occupied;
    if (inside && !(inside & (inside - 1))) pinned |= inside & p.men_bb[C];
  }
  return pinned;
}

// Is square `to` free of attacks by the opponent of C once C's king has left
// `from`: the king's own square no longer blocks a slider's line to `to`.
template <Color C>
inline bool KingStepIsSafeT(const Position& p, int from, int to) {
  constexpr Color O = Opponent(C);
  const Bitboard occupied = p.occupied ^ SquareBB(from);
  const Bitboard rq = p.rooks_queens_bb[O];
  if ((rook_rays[to] & rq) && (RookAttacksOn(to, occupied) & rq)) return false;
  const Bitboard bq = p.bishops_queens_bb[O];
  if ((bishop_rays[to] & bq) && (BishopAttacksOn(to, occupied) & bq)) return false;
  if (knight_attacks[to] & p.piece_bb[KNIGHT][O]) return false;
  if (pawn_captures[C][to] & p.piece_bb[PAWN][O]) return false;
  return (king_attacks[to] & p.piece_bb[KING][O]) == 0;
}

// Makes m, asks whether C's king is attacked and unmakes it: the rare cases,
// kept out of line so that the common test stays small enough to inline.
template <Color C>
[[gnu::noinline]] bool MakesNoCheckT(Position& p, int ply, Move m) {
  MakeT<C>(p, ply, m);
  const bool legal = !InCheckT<C>(p);
  UnmakeT<C>(p, ply, m);
  return legal;
}

// Does the pseudo-legal move m keep C's king unattacked. C must not be in
// check and `pinned` must be PinnedMenT<C>(p). A pinned man stays legal when
// it moves along its pin line (towards the king or onto the pinner).
template <Color C>
[[gnu::always_inline]] inline bool IsLegalOutOfCheckT(Position& p, int ply, Move m, Bitboard pinned) {
  const int from = FromSq(m), to = ToSq(m);
  const MoveType type = TypeOf(m);
  if (PieceOf(m) == KING && (type == NORMAL || type == CAPTURE)) return KingStepIsSafeT<C>(p, from, to);
  // Castling is generated only when fully legal: the king's path is not
  // attacked, and no line the rook's move opens reaches the king's new
  // square (in normal chess the squares it leaves lie beyond the board's
  // edge from there; from other starts the generator tests the rank).
  if (type == CASTLED_KS || type == CASTLED_QS) return true;
  if (type == ENPASSANT) [[unlikely]]
    return MakesNoCheckT<C>(p, ply, m);
  const int k = p.king_sq[C];
  return !Has(pinned, from) || direction[k][to] == direction[k][from];
}
