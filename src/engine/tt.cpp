// Main transposition table: allocation and alignment, probe and store with
// the mate-score conversion and the age-based replacement rule, the search
// age, the "hash" command and the table's line of the size report.
#include "tt.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "../base/numbers.h"
#include "../base/output.h"
#include "engine.h"
#include "move.h"
#include "table_memory.h"

namespace {

// Layout of packed: the move under kMoveMask, the side in bit 22, the bound in bits 23 to 26, the
// age in bits 27 to 30 and the threat flag in bit 31.
constexpr uint32_t kSideShift = 22;
constexpr uint32_t kBoundShift = 23;
constexpr uint32_t kAgeShift = 27;
constexpr uint32_t kAgeField = 15u << kAgeShift;
constexpr uint32_t kThreatBit = 1u << 31;
// Entries allocated behind the last index. The mask clears bit 1, so a
// bucket (index, +1, +2) always stays inside one 64-byte group of four.
constexpr uint32_t kSpareEntries = 5;
// Largest magnitude a stored mate score may have.
constexpr Score kStoredMateLimit = 999998;

// KeyMid and KeyTop keep key bits 16 to 63 in the entry; the low 16 bits count only through the
// bucket index.
uint32_t KeyMid(HashKey key) { return uint32_t(key >> 16); }
uint16_t KeyTop(HashKey key) { return uint16_t(key >> 48); }

bool Matches(const TTFields& e, HashKey key, Color side) {
  return e.key_mid == KeyMid(key) && e.key_top == KeyTop(key) &&
         ((e.packed >> kSideShift) & 1) == uint32_t(side);
}

uint32_t EntryAge(const TTFields& e) { return (e.packed >> kAgeShift) & 15; }

// Relaxed atomics keep each word whole but set no order between an entry's two words; the XOR in
// Save and Load covers that.
uint64_t LoadWord(const uint64_t& w) { return std::atomic_ref<const uint64_t>(w).load(std::memory_order_relaxed); }
void StoreWord(uint64_t& w, uint64_t v) { std::atomic_ref<uint64_t>(w).store(v, std::memory_order_relaxed); }

// Root-relative score from a score relative to the stored node.
Score ScoreFromTable(Score stored, int ply) {
  // Undoes Store's shift: a mate score of 999980 stored at ply 6 becomes 999986, and read at ply 4
  // it gives 999982.
  if (!IsMateScore(stored)) return stored;
  return stored >= 1 ? stored - ply : stored + ply;
}

}  // namespace

// XOR with data recovers the key and draft. If the two words come from different saves, the key
// comes out garbled and Matches almost surely rejects the entry.
TTFields TTEntry::Load() const {
  const uint64_t d = LoadWord(data);
  const uint64_t c = LoadWord(check) ^ d;
  return TTFields{uint32_t(c), uint16_t(c >> 32), int16_t(uint16_t(c >> 48)), int32_t(uint32_t(d)),
                  uint32_t(d >> 32)};
}

void TTEntry::Save(const TTFields& f) {
  // The casts to unsigned stop a negative score, and below a negative draft, from spreading sign
  // bits over the neighbouring fields.
  const uint64_t d = uint64_t(uint32_t(f.score)) | (uint64_t(f.packed) << 32);
  const uint64_t c = uint64_t(f.key_mid) | (uint64_t(f.key_top) << 32) | (uint64_t(uint16_t(f.draft)) << 48);
  StoreWord(data, d);
  StoreWord(check, c ^ d);
}

TranspositionTable::TranspositionTable(int exponent) {
  if (exponent < kTTMinExponent) exponent = kTTMinExponent;
  count = uint32_t(1) << exponent;
  // With 16 entries the mask is 13, so low key bits 6 select index 4 and the bucket 4, 5, 6. The
  // exponent must stay below 32 for the shift above.
  mask = (count - 1) & ~uint32_t(2);
  size_t bytes = size_t(count + kSpareEntries) * sizeof(TTEntry);
  raw = static_cast<unsigned char*>(AllocateTable(bytes));
  if (raw == nullptr) InternalError(5, __FILE__, __LINE__);
  entries = reinterpret_cast<TTEntry*>(raw);
  Clear();
}

TranspositionTable::~TranspositionTable() { FreeTable(raw); }

// Plain, non-atomic writes, so no search may be using the table meanwhile.
void TranspositionTable::Clear() {
  std::memset(static_cast<void*>(entries), 0, size_t(count + kSpareEntries) * sizeof(TTEntry));
}

int TranspositionTable::UsePermille(uint8_t age) const {
  const uint32_t sample = count < 1000 ? count : 1000;
  if (sample == 0) return 0;
  uint32_t used = 0;
  for (uint32_t i = 0; i < sample; ++i) {
    const TTFields e = entries[i].Load();
    // The non-zero test keeps cleared entries from counting as used when the current age is 0.
    if ((e.key_mid | e.key_top | e.packed) != 0 && EntryAge(e) == (age & 15u)) ++used;
  }
  return int(used * 1000 / sample);
}

// Returns 1 for a match deep enough, 2 for a shallower one that still supplies a move, 0
// otherwise. Bound, draft and score are written on any match, even when 0 is returned; threat is
// written only with 1.
int TranspositionTable::Probe(HashKey key, Color side, int ply, int depth, Score* score, int* bound,
                              Move* move, int* draft, bool* threat) {
  TTEntry* bucket = entries + (uint32_t(key) & mask);
  const uint32_t age = engine.search_age & 15;
  const int16_t wanted = int16_t(depth);
  int result = 0;
  for (int i = 0; i < 3; ++i) {
    TTFields e = bucket[i].Load();
    if (!Matches(e, key, side)) continue;
    // A hit keeps the entry alive for the rest of this search.
    const uint32_t refreshed = (e.packed & ~kAgeField) | (age << kAgeShift);
    if (refreshed != e.packed) {
      e.packed = refreshed;
      bucket[i].Save(e);
    }
    const int entry_bound = int((e.packed >> kBoundShift) & 15);
    *bound = entry_bound;
    *draft = e.draft;
    *score = ScoreFromTable(e.score, ply);
    // Only the draft is tested here; whether the bound settles the node is left to the caller.
    if (wanted <= e.draft) {
      *threat = (e.packed & kThreatBit) != 0;
      *move = e.packed & kMoveMask;
      return 1;
    }
    // An upper bound means no move raised the score, so its move is not offered. The loop goes on,
    // since a later slot may hold the same position with enough draft.
    if (entry_bound == EXACT || entry_bound == LOWER) {
      *move = e.packed & kMoveMask;
      result = 2;
    }
  }
  return result;
}

void TranspositionTable::Store(HashKey key, Color side, Score score, int ply, int depth, int bound,
                               Move move, bool threat) {
  // A node whose best move captures en passant is not stored.
  if (TypeOf(move) == ENPASSANT) return;
  // Mate scores are stored relative to this node, so that the entry holds at any ply. One pushed
  // past the limit is dropped, not clamped: 999990 at ply 10 would become 1000000.
  if (IsMateScore(score)) {
    if (score > 0) {
      score += ply;
      if (score > kStoredMateLimit) return;
    } else {
      score -= ply;
      if (score < -kStoredMateLimit) return;
    }
  }
  TTEntry* bucket = entries + (uint32_t(key) & mask);
  const uint32_t age = engine.search_age & 15;
  const int16_t new_draft = int16_t(depth);
  // Only a strictly deeper entry of the current age is spared: against draft 8, a new 7 moves on
  // but a new 8 replaces it. An older age gives no protection, whatever the draft.
  auto is_protected = [&](const TTFields& e) { return EntryAge(e) == age && new_draft < e.draft; };

  // The first two entries move down to the third when replaced, so the
  // bucket keeps what it held last.
  TTEntry* slot;
  if (const TTFields first = bucket[0].Load(); !is_protected(first)) {
    bucket[2].Save(first);
    slot = &bucket[0];
  } else if (const TTFields second = bucket[1].Load(); !is_protected(second)) {
    bucket[2].Save(second);
    slot = &bucket[1];
  } else {
    // The third slot is overwritten without a depth test, so a new position always finds a place.
    slot = &bucket[2];
  }
  slot->Save(TTFields{KeyMid(key), KeyTop(key), new_draft, score,
                      (move & kMoveMask) | (uint32_t(side & 1) << kSideShift) | (uint32_t(bound & 15) << kBoundShift) |
                          (age << kAgeShift) | (threat ? kThreatBit : 0u)});
}

long MaxHashMegabytes() {
  constexpr uint64_t kLargestTable = (uint64_t(1) << 31) * kTTEntrySize;
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 when it cannot tell; the table's own ceiling then applies.
  const uint64_t memory = pages > 0 && page_size > 0 ? uint64_t(pages) * uint64_t(page_size) : kLargestTable;
  // Subtracting one byte before the shift keeps the result below the largest table: with 16-byte
  // entries, 32767 rather than 32768.
  return long(std::min(memory, kLargestTable - 1) >> 20);
}

void ResizeTranspositionTable(int exponent) {
  // The old table goes first, so the two never occupy memory together. Its contents are lost, and
  // no search may still hold the pointer.
  delete engine.tt;
  engine.tt = nullptr;
  engine.tt = new TranspositionTable(exponent);
  engine.tt_exponent = uint8_t(exponent < kTTMinExponent ? kTTMinExponent : exponent);
}

// Store protects entries of the current age only, so changing the age opens those of earlier
// searches to replacement.
void AdvanceSearchAge() { engine.search_age = NextSearchAge(engine.search_age); }
void StepBackSearchAge() { engine.search_age = PreviousSearchAge(engine.search_age); }

namespace {

void PrintHashSyntax() {
  Print("\n<< ERROR >>-");
  Print("\n\nThis syntax for this command is");
  Print("hash [ 524288 | 1024kb | 1M ]\n");
  Print("\nThe example command sets the hashtable size to 524288");
  Print("bytes,");
  Print("\n1024 kilobytes and 1 megabyte (1048576 bytes)\n");
}

void PrintHashNotAltered(const char* reason) {
  Print("%s", reason);
  Print("%s", kHashNotAltered);
}

}  // namespace

int CmdHash(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[0], "hash") != 0) {
    PrintHashSyntax();
    return 0;
  }
  const TableSize size = ReadTableSize(argv[1], kTTEntrySize, kTTMinExponent);
  if (size.error) {
    PrintHashNotAltered(size.error);
    return 0;
  }
  // The exponent is read only after the error check above has passed.
  const int e = *size.exponent;
  ResizeTranspositionTable(e);
  uint32_t entries = uint32_t(1) << e;
  Print("\n  New hash table size: %d entries", int(entries));
  Print("\n     Memory requested: %d KB", int((size.bytes + 1023) / 1024));
  // Rounded up to whole kilobytes; the spare entries behind the last index are not counted.
  Print("\n     Memroy allocated: %d KB", int((uint64_t(entries) * kTTEntrySize + 1023) / 1024));
  Print("\n");
  return 0;
}

void PrintMainHashSize() {
  uint32_t entries = engine.tt ? engine.tt->EntryCount() : 0;
  Print("\nMain hash: %8d entries, size of each entry= %3d (%g Mbytes)", int(entries),
        int(kTTEntrySize), double(entries) * kTTEntrySize / 1048576.0);
}
