// Move ordering: the staged picker of the main search, killer slots, the
// history table, the tried list, the stable sort and the SEE and history
// orderings of a range of the shared move stack.
#pragma once

#include <cstdint>

#include "move.h"
#include "types.h"

struct Position;

// Stable sort of move_stack[first, last) with move_order alongside, highest
// score first: a backward pass that carries the maximum to the front, then
// an insertion sort that moves an element only past strictly smaller scores.
void StableSortByScore(int first, int last);

// Scores the range by SEE for `side` and sorts it; returns the position (from
// `first`) of the first move with a negative score, or the range's length.
// A range of fewer than two moves is not scored and counts as non-negative.
int OrderBySEE(Color side, int first, int last);
// The same with SeeAgainst and the opponent's AttackedSquares.
int OrderBySEEAgainst(Color side, int first, int last, Bitboard their_attacks);

// The order StableSortByScore gives a range scored by SEE, with the first
// move often found before the others are scored: a quiescence node that
// cuts off on its first move then runs one exchange instead of one per
// move. The move with the highest SEE upper bound (SeeUpperBound; the
// earliest among equals) comes first when its exchange score beats every
// other bound (or equals the next one, held by a later move); otherwise,
// and for the second move on, the whole range is scored and sorted.
class SeeOrder {
 public:
  void Start(const Position& p, Color side, int first, int last);
  // The SEE score of move_stack[i], the range's next move in that order,
  // also left in move_order[i]; i runs from `first` up, one at a time.
  Score Take(int i) { return sorted_ ? scores_[i] : TakeUnsorted(i); }
  // A guess at the move Take(i) will place, without running an exchange
  // (0 past the range): before the first Take, the move with the highest
  // bound.
  Move Guess(int i) const {
    return i >= last_ ? 0 : sorted_ ? moves_[i] : i == first_ ? moves_[top_] : runner_up_;
  }

 private:
  Score TakeUnsorted(int i);
  // Scores [i, last) (the score of a move already known is kept in place)
  // and sorts it.
  void ScoreAndSort(int i, int known);

  const Position* p_ = nullptr;
  Move* moves_ = nullptr;     // the thread's move stack
  int32_t* scores_ = nullptr; // and its ordering scores
  Color side_ = WHITE;
  int first_ = 0, last_ = 0;
  bool sorted_ = false;  // [first, last) holds the final order
  // Of the bounds: the highest (the earliest among equals) and the highest
  // of the others, found by Start.
  int top_ = 0, next_ = -1;
  Score top_bound_ = 0, next_bound_ = 0;
  bool top_exact_ = false;
  Move runner_up_ = 0;  // after the first Take: the move of next_
};

// Scores the range by the history counters of `side` and sorts it (ranges of
// two or more moves).
void OrderByHistory(Color side, int first, int last);

// Killer slots of a ply: a move equal to slot A or B gains a count (B climbs
// into A once it counts more); any other move replaces B.
void UpdateKillers(int ply, Move m, bool mate);

// History bonus (depth / 4)^2; a counter reaching 1048576 halves its own
// (side, piece class) sub-table.
void UpdateHistory(Color side, int depth, Move m);

// History sub-table of the moving piece: king 3, queen 1, pawn 2, the others 0.
constexpr int HistoryClass(PieceType t) {
  return t == KING ? 3 : t == QUEEN ? 1 : t == PAWN ? 2 : 0;
}
constexpr int FromToIndex(Move m) { return int((m >> 3) & 4095); }
constexpr int32_t kHistoryLimit = 1048576;

// One batch of moves: move_stack[first, last), the stage that produced it and
// the extension base (64 a single evasion, 32 a double check, else 0).
struct MoveBatch {
  int first;
  int last;
  int stage;
  int extension_base;
};

// The staged picker of one node. It writes its moves from `list_index`
// upwards; `top` is the first free slot, where the node's children start.
class MovePicker {
 public:
  static constexpr int kTriedCapacity = 16;

  // probe_result: 1 or 2 when the table gave `hash_move`, else 0.
  MovePicker(Color side, int ply, int node_type, bool in_check, int probe_result, Move hash_move,
             int list_index);

  // The next non-empty batch (the evasion batch even when empty); false when
  // every stage has run. Counts the batches it produces.
  bool Next(MoveBatch& batch);

  bool Tried(Move m) const {
    for (int i = 0; i < tried_count_; ++i)
      if (tried_[i] == m) return true;
    return false;
  }
  int top() const { return top_; }
  int stage() const { return stage_; }

 private:
  bool Offer(Move m);  // a table or killer move for stages 1, 2, 5
  // OrderBySEE of a batch; the opponent's attack map, computed at the first
  // batch long enough to repay it, serves every later batch of the node
  // (the position is the same whenever the picker runs).
  int OrderBatchBySEE(int first, int last);
  void AddTried(Move m) {
    if (tried_count_ < kTriedCapacity) tried_[tried_count_++] = m;
  }

  Color side_;
  int ply_;
  int node_type_;
  bool in_check_;
  int probe_result_;
  Move hash_move_;
  int stage_;  // the next stage to run
  int top_;
  int losing_first_ = 0, losing_last_ = 0;    // stage 8, kept from stage 3
  int unsafe_first_ = 0, unsafe_last_ = 0;    // stage 9, kept from stage 7
  Move tried_[kTriedCapacity];
  int tried_count_ = 0;
  Bitboard their_attacks_ = 0;
  bool their_attacks_known_ = false;
};
