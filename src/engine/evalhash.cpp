// Evaluation hash table storage: power-of-two entries plus five spare, zero
// filled when built or cleared.
#include "evalhash.h"

#include <memory>

#include "../base/output.h"
#include "engine.h"
#include "table_memory.h"

namespace {

// Zero-filled entries: the empty table.
EvalHashEntry* AllocateEntries(uint32_t count) {
  // The count is widened before the multiplication because 2^28 entries of 16 bytes already come
  // to 2^32, more than 32 bits hold.
  void* block = AllocateTable((size_t(count) + 5) * sizeof(EvalHashEntry));
  if (!block) return nullptr;
  EvalHashEntry* entries = static_cast<EvalHashEntry*>(block);
  // The block is raw memory; this starts the entries' lifetimes and zeroes them, and a zero key
  // marks an empty entry.
  std::uninitialized_value_construct_n(entries, size_t(count) + 5);
  return entries;
}

}  // namespace

EvalHashTable::EvalHashTable(int exponent) {
  if (exponent < kEvalHashMinExponent) exponent = kEvalHashMinExponent;
  count = uint32_t(1) << exponent;
  mask = count - 1;
  entries = AllocateEntries(count);
  if (!entries) {
    Print("\nERROR- Unable to allocate the evaluation hash table.");
    InternalError(5, __FILE__, __LINE__);
  }
}

EvalHashTable::~EvalHashTable() { FreeTable(entries); }

void EvalHashTable::Forget(HashKey key) {
  EvalHashEntry* b = Bucket(key);
  // The loop goes on after a match because the same key can be stored several times with different
  // flags.
  for (uint32_t i = 0; i < kEvalBucketEntries; ++i)
    if (b[i].key == key) b[i] = EvalHashEntry{};
}

void EvalHashTable::Clear() {
  for (uint32_t i = 0; i < count + 5; ++i) entries[i] = EvalHashEntry{};
}

bool EvalHashTable::Resize(int exponent) {
  if (exponent < kEvalHashMinExponent) exponent = kEvalHashMinExponent;
  uint32_t new_count = uint32_t(1) << exponent;
  // The new table is obtained before the old one is freed, so both exist for a moment and a
  // failure loses nothing.
  EvalHashEntry* fresh = AllocateEntries(new_count);
  if (!fresh) return false;
  FreeTable(entries);
  entries = fresh;
  count = new_count;
  mask = count - 1;
  return true;
}

void PrintEvalHashSize() {
  // The size comes from the configured exponent: 20 gives 1048576 entries and 16 Mbytes.
  uint32_t n = uint32_t(1) << engine.eval_exponent;
  Print("\nEval hash: %8d entries, size of each entry= %3d (%g Mbytes)", int(n),
        int(sizeof(EvalHashEntry)), double(n) * sizeof(EvalHashEntry) / 1048576.0);
}
