// Pawn hash table: power-of-two entries plus five spare so that the second
// entry of the last bucket stays inside the array; two-entry buckets whose
// first entry, once filled, is never replaced. Also the `phash` command.
#include "pawnhash.h"

#include <cstring>
#include <memory>

#include "../console/numbers.h"
#include "../console/output.h"
#include "engine.h"
#include "table_memory.h"

namespace {

// Entries still to be cleared.
PawnHashEntry* AllocateEntries(uint32_t count) {
  // Widening count first keeps the addition and the multiplication out of 32-bit arithmetic.
  void* block = AllocateTable((size_t(count) + 5) * sizeof(PawnHashEntry));
  if (!block) return nullptr;
  PawnHashEntry* entries = static_cast<PawnHashEntry*>(block);
  std::uninitialized_default_construct_n(entries, size_t(count) + 5);
  return entries;
}

void ClearEntries(PawnHashEntry* entries, uint32_t count) {
  // The spare entries are cleared too, since Probe can read the first of them as the second half
  // of the last bucket. Key 0 marks an entry as free for Store.
  for (uint32_t i = 0; i < count + 5; ++i) {
    entries[i].key = 0;
    entries[i].record = kEmptyPawnRecord;
    std::memset(entries[i].spare, 0, sizeof entries[i].spare);
  }
}

void PrintPhashSyntax() {
  Print("\n<< ERROR >>-");
  Print("\n\nThis syntax for this command is");
  Print("phash [ 524288 | 1024kb | 1M ]\n");
  Print("\nThe example command sets the pawn hashtable size to");
  Print("524288 bytes,");
  Print("\n1024 kilobytes and 1 megabyte (1048576 bytes)\n");
}

}  // namespace

PawnHashTable::PawnHashTable(int exponent) {
  if (exponent < kPawnHashMinExponent) exponent = kPawnHashMinExponent;
  count = uint32_t(1) << exponent;
  // The mask replaces a modulo and works only because count is a power of two: with 1024 entries
  // it is 1023, and a key whose low bits are all ones uses entries 1023 and 1024.
  mask = count - 1;
  entries = AllocateEntries(count);
  if (!entries) {
    Print("\nERROR- Unable to allocate the pawn hash table.");
    InternalError(5, __FILE__, __LINE__);
  }
  ClearEntries(entries, count);
}

PawnHashTable::~PawnHashTable() { FreeTable(entries); }

const PawnRecord* PawnHashTable::Probe(HashKey k) const {
  // Neighbouring buckets overlap: low bits 5 select entries 5 and 6, low bits 6 select 6 and 7.
  // Comparing the full key tells apart the positions that share an entry. The returned pointer
  // leads into the table, so a later Store can change the record and Resize frees it.
  const PawnHashEntry* bucket = entries + (uint32_t(k) & mask);
  if (bucket[0].key == k) return &bucket[0].record;
  if (bucket[1].key == k) return &bucket[1].record;
  return nullptr;
}

void PawnHashTable::Store(HashKey k, const PawnRecord& r) {
  PawnHashEntry* bucket = entries + (uint32_t(k) & mask);
  PawnHashEntry& e = bucket[0].key == 0 ? bucket[0] : bucket[1];
  e.key = k;
  e.record = r;
}

void PawnHashTable::Clear() { ClearEntries(entries, count); }

bool PawnHashTable::Resize(int exponent) {
  if (exponent < kPawnHashMinExponent) exponent = kPawnHashMinExponent;
  uint32_t new_count = uint32_t(1) << exponent;
  // The new table is obtained before the old one is freed, so a failed allocation leaves the old
  // table in use. Both exist for a moment, and the old records are not carried over.
  PawnHashEntry* fresh = AllocateEntries(new_count);
  if (!fresh) return false;
  ClearEntries(fresh, new_count);
  FreeTable(entries);
  entries = fresh;
  count = new_count;
  mask = count - 1;
  return true;
}

void PrintPawnHashSize() {
  uint32_t n = uint32_t(1) << engine.pawn_exponent;
  Print("\nPawn hash: %8d entries, size of each entry= %3d (%g Mbytes)", int(n),
        int(sizeof(PawnHashEntry)), double(n) * sizeof(PawnHashEntry) / 1048576.0);
}

int CmdPhash(int argc, char** argv) {
  constexpr int kStIdle = 0;
  if (argc < 2 || std::strcmp(argv[0], "phash") != 0) {
    PrintPhashSyntax();
    return kStIdle;
  }
  const TableSize size = ReadTableSize(argv[1], sizeof(PawnHashEntry), kPawnHashMinExponent);
  // The error must be tested before the exponent is dereferenced below.
  if (size.error) {
    Print("%s", size.error);
    Print("%s", kPawnHashNotAltered);
    return kStIdle;
  }
  const int e = *size.exponent;
  if (engine.pawn_hash) {
    if (!engine.pawn_hash->Resize(e)) {
      Print("\nERROR- Unable to allocate the requested memory.");
      Print("%s", kPawnHashNotAltered);
      return kStIdle;
    }
  } else {
    engine.pawn_hash = new PawnHashTable(e);
  }
  // Set only after the table has its new size, because PrintPawnHashSize computes its figures from
  // this exponent and not from the table.
  engine.pawn_exponent = uint8_t(e);
  uint32_t n = uint32_t(1) << e;
  Print("\n  New pawn hash table size: %d entries", int(n));
  // Adding 1023 rounds up to whole kilobytes, so 1025 bytes print as 2 KB.
  Print("\n          Memory requested: %d KB", int((size.bytes + 1023) / 1024));
  Print("\n          Memroy allocated: %d KB", int((uint64_t(n) * 64 + 1023) / 1024));
  Print("\n");
  return kStIdle;
}
