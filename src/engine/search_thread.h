// The record of one search thread: everything a search writes while it runs
// (its position and incremental keys, counters and per-ply arrays, killers,
// history, principal variation, repetition path, move stack, evaluation
// scratch state) and its own pawn and evaluation tables. Threads share only
// the transposition table and the read-only settings of the engine record.
//
// The main thread's record is also the console's: engine.pos, engine.pv and
// the other per-search members of the engine record refer into it, so a
// search on one thread works exactly on what the commands see.
#pragma once

#include <atomic>
#include <cstdint>

#include "eval.h"
#include "move.h"
#include "position.h"
#include "rephash.h"
#include "types.h"

struct PawnHashTable;
struct EvalHashTable;

struct KillerSlot {
  int32_t count;
  Move move;
  uint8_t mate;
};

struct PvEntry {
  uint8_t mark;  // 0 searched, 1 from the table, 3 tablebase move, 4 tablebase line
  Move move;
};

// A finished iteration of a helper: its depth, score (side to move's view)
// and validated line.
struct FinishedLine {
  int depth = 0;
  Score score = 0;
  int pv_end = 0;
  PvEntry pv[MAX_PLY] = {};
};

// Counters and per-ply state of the running search.
struct SearchState {
  // Totals of the whole search.
  int64_t nodes = 0;
  int64_t qnodes = 0;
  int64_t moves_made = 0;
  int64_t batches = 0;
  int64_t poll_count = 0;
  int32_t poll_countdown = 0;
  int max_ply = 0;  // deepest ply reached

  // Per ply: the move being searched (0 while a null move is searched), the
  // reduction applied to it, the null-move threat move.
  Move current[MAX_PLY] = {};
  int reduction[MAX_PLY] = {};
  Move threat[MAX_PLY] = {};
  // Per quiescence ply: was that node treated as in check.
  uint8_t q_in_check[MAX_PLY] = {};

  // The root's current window (internal iterative deepening compares with it).
  Score root_alpha = -MATE_SCORE;
  Score root_beta = MATE_SCORE;
  int iteration = 0;
  Move previous_best = 0;  // best move of the last iteration that did not fail low
  int root_move_number = 1;  // full-move number of the root position

  // Null-move attempts by node type (index type + 1) and by ply; read by the
  // tests, cheap enough to keep in every build.
  int64_t null_tries_by_type[3] = {};
  int64_t null_tries_by_ply[MAX_PLY] = {};
  // Tablebase probes of the main search, and those of this search that
  // answered.
  int64_t tb_probes = 0;
  int64_t tb_hits = 0;
  // Main-table probes of the search and those that found an entry with a
  // move or a usable draft (the hit share the benchmark reports).
  int64_t tt_probes = 0;
  int64_t tt_hits = 0;
};

struct SearchThread {
  Position pos;
  HashKey key = 0;       // main key of pos, kept incrementally
  HashKey pawn_key = 0;  // pawn key of pos
  SearchState state;
  KillerSlot killers[MAX_PLY][2] = {};
  int32_t history[2][4][4096] = {};
  PvEntry pv[MAX_PLY][MAX_PLY] = {};
  RepetitionTable rep;
  Move move_stack[kMoveStackSize] = {};
  int32_t move_order[kMoveStackSize] = {};  // ordering scores beside the stack
  EvalScratch eval_scratch = {};
  PawnHashTable* pawn_hash = nullptr;
  EvalHashTable* eval_hash = nullptr;
  // 0 for the main thread, which alone polls input, keeps the clock, prints
  // and decides the move; helpers count from 1.
  int id = 0;
  // The helper's node count as of its last poll, read by the main thread.
  std::atomic<int64_t> published_nodes{0};
  // The iteration a helper is searching (0 when none), read by the other
  // helpers when they choose theirs.
  std::atomic<int> searching_depth{0};
  // Set by a helper's own poll when the main thread finished the iteration
  // the helper is searching: the helper leaves it as if stopped.
  bool left_iteration = false;
  // A helper's last finished iteration (depth 0: none yet), read by the
  // main thread once the helpers are joined.
  FinishedLine finished;

  bool IsMain() const { return id == 0; }
  // Empties the killers, the history and the principal variation, which
  // every search starts without.
  void ClearSearchMemory();
  // Carries the killers and history over to the next search, weighed down,
  // and empties the principal variation (what a helper starts a search with).
  void AgeSearchMemory(Color root_side);
};

extern SearchThread main_thread;

// The record of the calling thread: the main thread's unless a helper set
// its own when it started.
extern constinit thread_local SearchThread* current_thread;
inline SearchThread& ThisThread() { return *current_thread; }

// The main thread's evaluation scratch state (what the displays and tests read).
inline EvalScratch& eval_scratch = main_thread.eval_scratch;
