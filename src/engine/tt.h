// Main transposition table: 16-byte entries in buckets of three, probe and
// store with mate-score conversion and the age-based replacement rule. It is
// the one table all search threads share; the position's key comes from the
// thread that asks.
#pragma once

#include <cstdint>

#include "types.h"

// An entry's fields: key bits 16..63, the remaining depth in 1/64 ply
// (32767 = tablebase result), the score (mate scores relative to the stored
// node) and the packed data (move 0-21, side 22, bound 23-26, age 27-30,
// threat 31).
struct TTFields {
  uint32_t key_mid;  // key bits 16..47
  uint16_t key_top;  // key bits 48..63
  int16_t draft;
  int32_t score;
  uint32_t packed;
};

// One entry as stored: two 64-bit words, read and written as relaxed atomics
// so that search threads may probe and store at the same time without locks.
// The first word holds the key bits and the draft XOR the second word (score
// and packed data): an entry torn by two stores at once decodes to a key no
// position has, so it is never taken for a hit.
struct TTEntry {
  uint64_t check;  // (key_mid | key_top << 32 | draft << 48) ^ data
  uint64_t data;   // score | packed << 32

  TTFields Load() const;
  void Save(const TTFields& f);
};
static_assert(sizeof(TTEntry) == 16, "transposition entries are 16 bytes");

constexpr int16_t kTablebaseDraft = 32767;

struct TranspositionTable {
  explicit TranspositionTable(int exponent);
  ~TranspositionTable();
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;

  // 1 usable hit, 2 found but too shallow (EXACT or LOWER), 0 nothing usable.
  int Probe(HashKey key, Color side, int ply, int depth, Score* score, int* bound, Move* move,
            int* draft, bool* threat);
  void Store(HashKey key, Color side, Score score, int ply, int depth, int bound, Move move,
             bool threat);
  void Clear();

  uint32_t EntryCount() const { return count; }
  // Per mille of the first thousand entries holding a position stored at
  // search age `age` (the fill figure interfaces show).
  int UsePermille(uint8_t age) const;

  unsigned char* raw = nullptr;  // the allocation (at least 128-byte aligned)
  TTEntry* entries = nullptr;    // aligned to 128 bytes; count + 5 entries
  uint32_t mask = 0;             // (count - 1) with bit 1 cleared
  uint32_t count = 0;            // 2^exponent
};

// Entry size and smallest exponent of the main table.
constexpr uint32_t kTTEntrySize = sizeof(TTEntry);
constexpr int kTTMinExponent = 16;

// The largest main table an interface may ask for, in megabytes: the
// machine's memory, and no more than a table of 2^31 entries (the most the
// sizing rule gives).
long MaxHashMegabytes();

// Replaces the engine's main table with a new, empty one of 2^exponent
// entries (raised to the smallest exponent).
void ResizeTranspositionTable(int exponent);

// The 4-bit search age: advanced before every search, stepped back when a
// move is taken back, reset when a new position is set up.
constexpr uint8_t NextSearchAge(uint8_t age) { return uint8_t((age + 1) & 15); }
constexpr uint8_t PreviousSearchAge(uint8_t age) { return uint8_t((age + 15) & 15); }
void AdvanceSearchAge();
void StepBackSearchAge();

// "hash <size>": rebuilds the main table; returns the main-loop state 0.
int CmdHash(int argc, char** argv);
// The line after its refusal of a size.
constexpr char kHashNotAltered[] = "\n       Hash table size not altered.";

// The main table's line of the start-up size report.
void PrintMainHashSize();
