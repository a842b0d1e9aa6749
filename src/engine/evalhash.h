// The evaluation hash table: the final score of every evaluated position,
// identified by the full hash key together with the evaluation flags byte
// (castling rights lost since the root, side to move, castled flags), which
// the key does not cover. Also the eval line of the start-up size report.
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

struct EvalHashTable {
  explicit EvalHashTable(int exponent);
  ~EvalHashTable();
  EvalHashTable(const EvalHashTable&) = delete;
  EvalHashTable& operator=(const EvalHashTable&) = delete;

  // True and the stored score when key and flags match an entry of the bucket.
  bool Probe(HashKey key, uint32_t flags, Score* score) const {
    const EvalHashEntry* b = entries + (uint32_t(key) & mask);
    if (b[0].key == key && b[0].flags == flags) {
      *score = b[0].score;
      return true;
    }
    if (b[1].key == key && b[1].flags == flags) {
      *score = b[1].score;
      return true;
    }
    return false;
  }
  // Into the bucket's first entry while it is empty, else over the second.
  void Store(HashKey key, uint32_t flags, Score score) {
    EvalHashEntry* b = entries + (uint32_t(key) & mask);
    EvalHashEntry& e = b[0].key == 0 ? b[0] : b[1];
    e.key = key;
    e.score = score;
    e.flags = flags;
  }
  // Empties the entry addressed by the key (the first of its bucket).
  void ClearEntry(HashKey key) { entries[uint32_t(key) & mask] = EvalHashEntry{}; }
  // Empties every entry of the key's bucket that holds this key.
  void Forget(HashKey key);
  void Clear();
  // Replaces the entries by an empty table of 2^exponent (raised to the
  // minimum); false, with the table unchanged, when memory is short.
  bool Resize(int exponent);

  uint32_t EntryCount() const { return count; }

  EvalHashEntry* entries = nullptr;  // count + 5 entries
  uint32_t count = 0;                // 2^exponent
  uint32_t mask = 0;                 // count - 1
};

// "\nEval hash: ..." line of the start-up size report.
void PrintEvalHashSize();
