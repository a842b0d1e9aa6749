// Syzygy win/draw/loss and distance-to-zero tables through the installed
// probing library, loaded at run time: finding the table files, start-up,
// the win/draw/loss probe of the search and the root probe that ranks the
// moves by distance to zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace syzygy_kit {

// Results for the side to move.
constexpr int kLoss = 0;
constexpr int kBlessedLoss = 1;  // lost, but drawn by the fifty-move rule
constexpr int kDraw = 2;
constexpr int kCursedWin = 3;    // won, but drawn by the fifty-move rule
constexpr int kWin = 4;
constexpr int kFailed = -1;

// Squares a1 = 0 .. h8 = 63; the sets are bit n = square n.
struct Board {
  uint64_t white = 0, black = 0;
  uint64_t kings = 0, queens = 0, rooks = 0, bishops = 0, knights = 0, pawns = 0;
  unsigned rule50 = 0;
  unsigned ep = 0;  // en passant target square, 0 = none
  bool white_to_move = true;
};

// A root move with its result for the root side and the distance to zero
// of the position after it.
struct RootMove {
  int from = 0, to = 0;
  int promotes = 0;  // 0 none, 1 queen, 2 rook, 3 bishop, 4 knight
  int wdl = kFailed;
  int dtz = 0;
};
constexpr int kMaxRootMoves = 192;

// True when the directory holds Syzygy table files.
bool HoldsTables(const std::string& directory);

// A table file kept from the library: `problem` is "Incomplete" (its size
// is no table's: cut short or grown) or "Corrupt" (it does not begin as a
// table of its kind does).
struct LeftOut {
  std::string path;
  const char* problem;
};
struct InitResult {
  int largest = 0;  // the largest number of men covered, 0 = none
  std::vector<LeftOut> left_out;
};
// Loads the tables of the directories (each must hold tables), every file
// checked first; the library sees only the sound ones (largest 0 also when
// the library is not installed). A second call replaces the first.
InitResult Initialise(const std::vector<std::string>& directories);
void Shutdown();

// Win/draw/loss of the position (the fifty-move counter is taken as 0), or
// kFailed.
int ProbeWdl(const Board& board);

// The move the tables choose (shortest win, longest loss, a draw that keeps
// the draw, within the fifty-move rule) and every legal move's result.
// False when the probe failed or the side to move has no move.
bool ProbeRoot(const Board& board, RootMove* best, RootMove* moves, int* count);

}  // namespace syzygy_kit
