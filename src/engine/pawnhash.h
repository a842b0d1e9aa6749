// The pawn-structure record (PawnRecord), the pawn hash table that keeps one
// record per pawn structure, the `phash` command and the pawn line of the
// start-up size report.
#pragma once

#include <cstdint>

#include "types.h"

// Ten file masks per colour (bit f = file f, bit 0 = file a).
struct PawnMasks {
  uint8_t passed;
  uint8_t candidate;
  uint8_t hidden;
  uint8_t isolated;
  uint8_t backward;
  uint8_t doubled;
  uint8_t weak;
  uint8_t ks_shelter;  // bits 0-2: f, g, h on the third rank; 3-5 on the second
  uint8_t qs_shelter;  // the same for files c, b, a
  uint8_t files;
};
static_assert(sizeof(PawnMasks) == 10, "ten mask bytes per colour");

// What the pawns alone decide. Scores are White minus Black.
struct PawnRecord {
  int32_t structure_score;  // doubled, isolated and weak pawns
  int32_t passed_score;     // passed and candidate pawns
  int32_t square_score;     // pawn square values (middlegame only)
  PawnMasks side[2];        // White's masks, then Black's
  uint8_t rammed;           // files where a White pawn stands right below a Black one
  uint8_t outside;          // outside-passer flag (display only)
  uint8_t majority;         // wing majority bits
  uint8_t open_files;       // files without any pawn
  uint8_t unused[4];        // zero; keeps the record free of padding bytes
  Bitboard passers;         // the passed pawns of both colours
};

// A cleared record: everything zero except the open files.
constexpr PawnRecord kEmptyPawnRecord = {0, 0, 0, {}, 0, 0, 0, 0xFF, {}, 0};

struct PawnHashEntry {
  HashKey key;  // 0 = empty
  PawnRecord record;
  uint8_t spare[64 - sizeof(HashKey) - sizeof(PawnRecord)];
};
static_assert(sizeof(PawnHashEntry) == 64, "pawn hash entries are 64 bytes");

constexpr int kPawnHashMinExponent = 8;

struct PawnHashTable {

  explicit PawnHashTable(int exponent);
  ~PawnHashTable();
  PawnHashTable(const PawnHashTable&) = delete;
  PawnHashTable& operator=(const PawnHashTable&) = delete;

  // The key's bucket: two entries, two cache lines.
  const PawnHashEntry* Bucket(HashKey k) const { return entries + (uint32_t(k) & mask); }
  // The record stored for pawn key k (first entry of the bucket, then the
  // second), or nullptr.
  const PawnRecord* Probe(HashKey k) const;
  // Into the bucket's first entry while it is empty, else over the second.
  void Store(HashKey k, const PawnRecord& r);
  void Clear();
  // Replaces the entries by an empty table of 2^exponent (raised to the
  // minimum); false, with the table unchanged, when memory is short.
  bool Resize(int exponent);

  uint32_t EntryCount() const { return count; }

  PawnHashEntry* entries = nullptr;  // count + 5 entries
  uint32_t count = 0;                // 2^exponent
  uint32_t mask = 0;                 // count - 1
};

// "\nPawn hash: ..." line of the start-up size report.
void PrintPawnHashSize();

// `phash <size>`: rebuilds the pawn table with a new size. Returns ST_IDLE.
int CmdPhash(int argc, char** argv);
// The line after its refusal of a size.
constexpr char kPawnHashNotAltered[] = "\n       Pawn hash table size not altered.";
