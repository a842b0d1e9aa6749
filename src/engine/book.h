// The opening book: the binary file of move records keyed by position, the
// in-memory table it is loaded into (merged, with play percentages), the
// choice of a book move by style, the text listing of a position's book
// moves, building the binary file from a text book and writing the table
// back out as text lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "position.h"
#include "types.h"

// The file starts with these 16 bytes; 17-byte records follow back to back.
constexpr unsigned char kBookSignature[16] = {0xd5, 0xc9, 0xb7, 0x56, 0x9b, 0x60, 0x21, 0x38,
                                              0x66, 0x60, 0xb7, 0x13, 0x98, 0x24, 0x15, 0xc6};
constexpr int kBookRecordSize = 17;

// Flag bits of a record and of a book move.
constexpr uint8_t kBookHasValue = 1;
constexpr uint8_t kBookPreferred = 2;  // "!"
constexpr uint8_t kBookAvoided = 4;    // "?"
constexpr uint8_t kBookMarks = kBookPreferred | kBookAvoided;

// Annotation values are clamped to this range when a text book is built.
constexpr int32_t kBookValueLimit = 6000;

// Book styles (engine.book_style).
constexpr int BOOK_SOLID = 1;
constexpr int BOOK_FREQ = 2;
constexpr int BOOK_RANDOM = 3;
constexpr int BOOK_FIRST = 4;

struct BookRecord {
  HashKey key;  // position before the move (no side to move in it)
  Move move;
  int32_t value;
  uint8_t flags;
};

// Little-endian file form of one record.
void EncodeBookRecord(const BookRecord& r, unsigned char out[kBookRecordSize]);
BookRecord DecodeBookRecord(const unsigned char in[kBookRecordSize]);

struct BookMoveEntry {
  Move move;
  uint16_t count;  // records seen while loading; the percentage afterwards
  int32_t value;
  uint8_t flags;
};

struct BookPositionEntry {
  HashKey key;
  std::vector<BookMoveEntry> moves;
  int32_t next;  // index of the next entry of the bucket's chain, -1 at the end
};

struct BookTable {
  static constexpr int kBuckets = 16384;

  BookTable() : heads(kBuckets, -1) {}

  static int Bucket(HashKey key) { return int(uint32_t(key) & (kBuckets - 1)); }
  const BookPositionEntry* Find(HashKey key) const;
  BookPositionEntry* Find(HashKey key);
  // The entry of the key, appended to its chain when new.
  BookPositionEntry& Insert(HashKey key);
  // Buckets whose chain is not empty.
  int UsedBuckets() const;

  std::vector<int32_t> heads;  // first entry of each bucket's chain
  std::vector<BookPositionEntry> entries;
};

// Adds one record to the table with the loader's merging rules.
void MergeBookRecord(BookTable& table, const BookRecord& r);
// After the last record: "?" moves count 0, moves sorted by count (stable),
// counts replaced by percentages.
void FinishBookTable(BookTable& table);

// Loads the file into engine.book and sets engine.book_loaded. The file is
// read whole and checked (signature, whole records, each record as the
// builder writes it) before it replaces the loaded book: every failure prints
// its message and leaves the book loaded before, if any, in place.
// LoadBookFrom reads an open stream (not closed here) and names it `file` in
// the messages.
bool LoadBook(const char* file);
bool LoadBookFrom(std::FILE* in, const char* file);
// Frees the table; the engine has no book afterwards.
void ReleaseBook();
// The load report: file, style, bucket use.
void PrintBookInfo(const char* file);
const char* BookStyleName(int style);

// A book move for `side` in `p` (the position at ply 0, key computed from
// the board). Found only when the book is loaded, the position is in it and
// the chosen move is a legal move of `side`; the style decides among the
// moves not marked "?" unless one of them is marked "!".
bool BookMove(const Position& p, Color side, Move* out);

// Is m (a word from the book, possibly of the other colour or foreign to the
// position) a legal move of `side` in p? The generated word is left in *out.
bool IsLegalBookMove(const Position& p, Color side, Move m, Move* out);

// The book moves of the position as "SAN marks pct% " pieces, or
// "<< ERROR- >> No book match found".
std::string BookMovesText(const Position& p, Color side);

// Converts a text book into the binary file (records not merged).
bool BuildBook(const char* input_file, const char* output_file);
// Writes every line of the loaded book as text, one book line per text line.
bool WriteBook(const char* output_file, bool verbose);
