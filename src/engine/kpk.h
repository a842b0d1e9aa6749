// King and pawn against king: a win/draw bit table built by retrograde
// analysis at start-up, and its probe.
//
// The table is laid out for a pawn that moves towards higher square numbers
// (a Black pawn in this board numbering), on files a-d and rows 1..6:
//   index = attacker king * 3072 + defender king * 48 + 2 * PawnIndex(pawn) + mover
// where mover is 0 when the pawn's side is to move. A set bit means the side
// with the pawn wins. Bit i lives in word i >> 5 at position i & 31.
#pragma once

#include <cstdint>

#include "types.h"

constexpr int kKpkBits = 64 * 3072;  // 196,608
constexpr int kKpkWords = kKpkBits / 32;

extern uint32_t KpkTable[kKpkWords];

// Rows 1..6, files a-d (a file e-h square counts as its mirror image).
constexpr int PawnIndex(int sq) {
  const int file = FileOf(sq);
  return (RowOf(sq) - 1) * 4 + (file < 7 - file ? file : 7 - file);
}

constexpr int KpkIndex(int mover, int attacker_king, int pawn, int defender_king) {
  return attacker_king * 3072 + defender_king * 48 + 2 * PawnIndex(pawn) + mover;
}

// Fills KpkTable by retrograde analysis (about a millisecond; run once at
// start-up).
void BuildKpkTable();

// True when the side with the pawn wins. mover: 0 when the pawn's side is to
// move, 1 otherwise. Squares in the table's orientation (the pawn moves
// towards higher square numbers, rows 1..6); files e-h are mirrored.
bool ProbeKpk(int mover, int attacker_king, int pawn, int defender_king);
