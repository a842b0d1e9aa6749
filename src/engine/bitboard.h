// Bit tricks on 64-bit square sets: single-square masks, counting and scanning.
#pragma once

#include <bit>

#include "types.h"

constexpr Bitboard SquareBB(int sq) { return Bitboard(1) << sq; }
constexpr bool Has(Bitboard b, int sq) { return (b >> sq) & 1; }
constexpr int PopCount(Bitboard b) { return std::popcount(b); }
constexpr int LowestSquare(Bitboard b) { return std::countr_zero(b); }
constexpr int HighestSquare(Bitboard b) { return 63 - std::countl_zero(b); }

// Removes and returns the lowest square of a non-empty set.
inline int PopLowest(Bitboard& b) {
  int sq = std::countr_zero(b);
  b &= b - 1;
  return sq;
}

constexpr Bitboard kFileA = 0x0101010101010101ULL;
constexpr Bitboard kFileH = kFileA << 7;
constexpr Bitboard kRank8 = 0xFFULL;         // row 0
constexpr Bitboard kRank1 = kRank8 << 56;    // row 7
constexpr Bitboard RankBB(int rank) { return kRank8 << (8 * (8 - rank)); }  // rank 1..8
constexpr Bitboard FileBB(int file) { return kFileA << file; }
constexpr Bitboard kLightSquares = 0xAA55AA55AA55AA55ULL;  // a8 is light
constexpr Bitboard kDarkSquares = ~kLightSquares;
