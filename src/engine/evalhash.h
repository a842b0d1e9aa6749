// The evaluation hash table: the final score of every evaluated position,
// identified by the full hash key together with the evaluation flags byte
// (castling rights lost since the root, side to move, castled flags), which
// the key does not cover. Buckets of four entries fill one 64-byte cache
// line and keep the four latest stores. Also the eval line of the start-up
// size report.
#pragma once

#include <cstdint>

#include "types.h"

struct EvalHashEntry {
  HashKey key;     // 0 = empty
  int32_t score;   // White's view
  uint32_t flags;  // evaluation flags byte
};
static_assert(sizeof(EvalHashEntry) == 16, "evaluation hash entries are 16 bytes");

constexpr int kEvalHashMinExponent = 16;
constexpr uint32_t kEvalBucketEntries = 4;

struct EvalHashTable {
  explicit EvalHashTable(int exponent);
  ~EvalHashTable();
  EvalHashTable(const EvalHashTable&) = delete;
  EvalHashTable& operator=(const EvalHashTable&) = delete;

  // The key's bucket: four entries from a multiple of four, one cache line
  // of the 64-byte aligned table, so a probe loads (and the search
  // prefetches) a single line.
  EvalHashEntry* Bucket(HashKey key) const { return entries + (uint32_t(key) & mask & ~(kEvalBucketEntries - 1)); }
  // True and the stored score when key and flags match an entry of the bucket.
  bool Probe(HashKey key, uint32_t flags, Score* score) const {
    const EvalHashEntry* b = Bucket(key);
    for (uint32_t i = 0; i < kEvalBucketEntries; ++i) {
      if (b[i].key == key && b[i].flags == flags) {
        *score = b[i].score;
        return true;
      }
    }
    return false;
  }
  // Into the bucket's first entry; the others move down one place and the
  // last one's position is forgotten.
  void Store(HashKey key, uint32_t flags, Score score) {
    EvalHashEntry* b = Bucket(key);
    for (uint32_t i = kEvalBucketEntries - 1; i > 0; --i) b[i] = b[i - 1];
    b[0] = EvalHashEntry{key, score, flags};
  }
  // Empties every entry of the key's bucket that holds this key.
  void Forget(HashKey key);
  void Clear();
  // Replaces the entries by an empty table of 2^exponent (raised to the
  // minimum); false, with the table unchanged, when memory is short.
  bool Resize(int exponent);

  uint32_t EntryCount() const { return count; }

  EvalHashEntry* entries = nullptr;  // count + 5 entries (the five spare ones unused)
  uint32_t count = 0;                // 2^exponent
  uint32_t mask = 0;                 // count - 1
};

// "\nEval hash: ..." line of the start-up size report.
void PrintEvalHashSize();
