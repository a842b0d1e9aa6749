// Repetition table: how often each position (key and side to move) occurs on
// the current line, the game history plus the search path; and the draw value.
#pragma once

#include "types.h"

struct RepetitionTable {
  static constexpr uint32_t kEntries = 16384;
  static constexpr uint64_t kMask = kEntries - 1;
  // Bits 0-55 key >> 8, bits 56-62 count, bit 63 side to move; 0 = empty.
  uint64_t entry[kEntries + 2] = {};

  int Count(Color side, HashKey key) const;
  void Add(Color side, HashKey key);
  void Remove(Color side, HashKey key);
  void Clear();
};
static_assert(sizeof(uint64_t) == 8, "repetition entries are 8 bytes");

// Rebuilds the engine's repetition table from the game record.
void FillRepetitionsFromGame();

// The repetition table's line of the start-up size report.
void PrintRepHashSize();

// The draw value for a side: contempt for White, -contempt for Black.
Score DrawScore(Color side);
// contempt from the engine's and the opponent's rating.
void SetContempt(int engine_rating, int opponent_rating);
