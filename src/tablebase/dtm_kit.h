// Distance-to-mate tables through the installed probing library: the few
// operations the engine's tablebase glue calls (initialise, set cache, find
// table, index, value), with every library result mapped to one 16-bit value
// for the side to move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dtm_kit {

// Squares are numbered from a1 = 0 to h8 = 63; kNoSquare ends a list and
// stands for "no en passant square".
constexpr int kNoSquare = 64;
// value(): no result for the position.
constexpr int16_t kNoResult = 32767;
// Piece kinds of the lists, the engine's order: king, queen, rook, bishop,
// knight, pawn. At most 4 men of one kind.
constexpr int kKinds = 6;
constexpr int kMaxOfKind = 4;

struct MenLists {
  int count[kKinds] = {};
  int square[kKinds][kMaxOfKind] = {};
};

// A table file left out: its path and what is wrong with it ("has a block
// index that does not fit its size").
struct RejectedFile {
  std::string path;
  std::string reason;
};

struct InitResult {
  int max_men = 0;     // largest number of men of the tables found, 0 = none
  size_t bytes = 0;    // memory taken for indices and decompression tables
  std::vector<RejectedFile> rejected;
};

// Why the library must not read this table file, or "" when its header and
// block index fit the file.
std::string CheckTableFile(const std::string& path);

// True when the directory holds tables this kit reads.
bool HoldsTables(const std::string& directory);
// Initialises the library on the directories (each must hold tables); a
// second call replaces the first. Every table file is checked first: a file
// that fails CheckTableFile is left out (the library never opens it) and
// listed in the result.
InitResult Initialise(const std::vector<std::string>& directories);
// (Re)creates the block cache of `bytes`; false when it cannot be allocated.
bool SetCache(size_t bytes);
// Releases the cache and the library's tables.
void Shutdown();

// Table for the material counts[colour][kind]: 0 when no table covers it,
// negative when the table exists with the colours exchanged.
int FindTable(const int counts[2][kKinds]);

// A position addressed in a table: the lists and the en passant square of
// the side to move. For a negative table the caller has exchanged colours;
// the index then mirrors the ranks so that the position is the true
// colour-exchanged one.
struct Index {
  MenLists men[2];
  int side = 0;
  int ep = kNoSquare;
};
Index MakeIndex(int table, int side, const MenLists men[2], int ep);

// 0 draw; 32767 - m when the side to move mates in m moves; m - 32766 when
// it is mated in m moves (m = 0: it is mated now); kNoResult when unknown.
int16_t Value(int table, int side, const Index& index);

// The path of a table file the library failed to read at a probe (a
// damaged block), once per file; "" when there is no new one.
std::string TakeReadFailure();

}  // namespace dtm_kit
