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
  // The first entry of the key's bucket (for prefetching).
  const uint64_t* Bucket(HashKey key) const { return &entry[uint32_t(key) & kMask]; }
  void Add(Color side, HashKey key);
  void Remove(Color side, HashKey key);
  void Clear();
};
static_assert(sizeof(uint64_t) == 8, "repetition entries are 8 bytes");

// The lookups are inline: the search adds, counts and removes a position at
// every node.
namespace rep_detail {

inline constexpr uint64_t kKeyBits = (uint64_t(1) << 56) - 1;
inline constexpr int kCountShift = 56;
inline constexpr uint64_t kCountField = uint64_t(127) << kCountShift;
inline constexpr uint64_t kSideBit = uint64_t(1) << 63;
inline constexpr uint64_t kMaxCount = 127;

inline uint64_t NewEntry(Color side, HashKey key) {
  return (key >> 8) | (uint64_t(1) << kCountShift) | (side == BLACK ? kSideBit : 0);
}

inline bool Matches(uint64_t e, Color side, HashKey key) {
  return e != 0 && (e & kKeyBits) == (key >> 8) && ((e & kSideBit) != 0) == (side == BLACK);
}

inline int CountOf(uint64_t e) { return int((e & kCountField) >> kCountShift); }

// One more occurrence; the count saturates instead of running into the
// side bit.
inline void Increment(uint64_t& e) {
  if (uint64_t(CountOf(e)) < kMaxCount) e += uint64_t(1) << kCountShift;
}

}  // namespace rep_detail

inline int RepetitionTable::Count(Color side, HashKey key) const {
  using namespace rep_detail;
  const uint32_t i = uint32_t(key) & kMask;
  if (Matches(entry[i], side, key)) return CountOf(entry[i]);
  if (Matches(entry[i + 1], side, key)) return CountOf(entry[i + 1]);
  return 0;
}

inline void RepetitionTable::Add(Color side, HashKey key) {
  using namespace rep_detail;
  const uint32_t i = uint32_t(key) & kMask;
  uint64_t& a = entry[i];
  uint64_t& b = entry[i + 1];
  if (a == 0) {
    if (Matches(b, side, key))
      Increment(b);
    else
      a = NewEntry(side, key);
  } else if (Matches(a, side, key)) {
    Increment(a);
  } else if (b == 0) {
    b = NewEntry(side, key);
  } else if (Matches(b, side, key)) {
    Increment(b);
  }
  // Otherwise the bucket is full and the occurrence goes unrecorded.
}

inline void RepetitionTable::Remove(Color side, HashKey key) {
  using namespace rep_detail;
  const uint32_t i = uint32_t(key) & kMask;
  uint64_t* e = nullptr;
  if (Matches(entry[i], side, key))
    e = &entry[i];
  else if (Matches(entry[i + 1], side, key))
    e = &entry[i + 1];
  if (e == nullptr) return;
  if (CountOf(*e) <= 1)
    *e = 0;
  else
    *e -= uint64_t(1) << kCountShift;
}

// Rebuilds the engine's repetition table from the game record.
void FillRepetitionsFromGame();

// The repetition table's line of the start-up size report.
void PrintRepHashSize();

// The draw value for a side: contempt for White, -contempt for Black.
Score DrawScore(Color side);
// contempt from the engine's and the opponent's rating.
void SetContempt(int engine_rating, int opponent_rating);
