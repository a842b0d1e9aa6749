// Shared by the search files only: the state of the running search (counters,
// per-ply arrays, the root window), the node and quiescence procedures, and
// the small helpers they share (poll, key checks, PV rows).
#pragma once

#include <cstdint>

#include "../base/output.h"
#include "engine.h"
#include "evalhash.h"
#include "move.h"
#include "pawnhash.h"
#include "position.h"
#include "search_report.h"
#include "search_thread.h"
#include "search_threads.h"
#include "tt.h"
#include "types.h"

// What a node returns: its score (side to move's view) and the ply at which
// the principal variation reported from it ends.
struct NodeResult {
  Score score;
  int pv_end;
};

// Picker stage numbers; kStageEvasions also marks an in-check node.
constexpr int kStageEvasions = 0;
constexpr int kStageHashMove = 1;
constexpr int kStageMateKillers = 2;
constexpr int kStageGoodCaptures = 3;
constexpr int kStageQueenPromotions = 4;
constexpr int kStageKillers = 5;
constexpr int kStageCastling = 6;
constexpr int kStageSafeQuiet = 7;
constexpr int kStageLosingCaptures = 8;
constexpr int kStageUnsafeQuiet = 9;
constexpr int kStageUnderPromotions = 10;
constexpr int kStageDone = 999;

// The main thread's search state (what the tests and the console read).
inline SearchState& search_state = main_thread.state;

// The report of the running search (Think sets it for its duration).
extern SearchReport* active_report;

// Counts down the poll interval; when it expires, publishes the node count
// and asks the search's report whether the search must stop.
inline bool PollDue(SearchThread& th) {
  SearchState& st = th.state;
  if (--st.poll_countdown > 0) return false;
  st.poll_countdown = int32_t(engine.poll_interval ? engine.poll_interval : 1);
  ++st.poll_count;
  if (!th.IsMain()) {
    th.published_nodes.store(st.nodes, std::memory_order_relaxed);
    if (MainFinishedIteration(st.iteration)) th.left_iteration = true;
    return !engine.searching || th.left_iteration;
  }
  search_progress.nodes = st.nodes + HelperNodes();
  return active_report->MustStop(search_progress);
}

// Is the thread's iteration still running: the search was not stopped and
// (helpers only) the iteration was not left to the main thread.
inline bool Running(const SearchThread& th) { return engine.searching && !th.left_iteration; }

// Counts a main-table probe and whether it found an entry to use (`probe`
// as the table's Probe returned it).
inline void CountProbe(SearchState& st, int probe) {
  ++st.tt_probes;
  st.tt_hits += probe != 0;
}

// The en passant part of the main key for one state byte (the same rule as
// the key module's), needed when a null move removes the right.
inline HashKey EnPassantKey(int ep) {
  HashKey k = 0;
  if (ep & 0x0F) k ^= zobrist_ep[ep & 7];
  if (ep >= 16) k ^= zobrist_ep[(ep >> 4) & 15];
  return k;
}

// The main and pawn keys of a position, saved before a move's keys are
// applied and put back when the move is taken back.
struct SavedKeys {
  HashKey key;
  HashKey pawn_key;
};

inline SavedKeys SaveKeys(const SearchThread& th) { return {th.key, th.pawn_key}; }

inline void RestoreKeys(SearchThread& th, SavedKeys saved) {
  th.key = saved.key;
  th.pawn_key = saved.pawn_key;
}

// Saves the keys, then applies the move just made to them.
inline SavedKeys ApplyMoveKeys(SearchThread& th, const Position& p, int ply, Move m) {
  const SavedKeys saved = SaveKeys(th);
  UpdateKeysForMove(p, ply, m, th.key, th.pawn_key);
  return saved;
}
// The child's keys as far as they are known before the make: the main key
// guessed by GuessKeyAfterT, the pawn key exact.
struct ChildKeys {
  HashKey guess;
  HashKey pawn_key;
};

// The same for a move whose keys were worked out before the make
// (PrefetchBeforeMakeT).
inline SavedKeys ApplyGuessedMoveKeys(SearchThread& th, const Position& p, int ply, const ChildKeys& child) {
  const SavedKeys saved = SaveKeys(th);
  th.key = KeyFromGuess(p, ply, child.guess);
  th.pawn_key = child.pawn_key;
  return saved;
}

// Starts loading the cache line at `address`. GCC counts __builtin_prefetch
// as free of side effects, so a function whose only work is prefetching is
// taken for one that does nothing, and its calls can be deleted before they
// are inlined (GCC 12 deleted every prefetch of this file that way). On
// x86-64 the instruction is written as a volatile asm statement, which the
// compiler must keep.
inline void PrefetchLine(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
  __builtin_prefetch(address);
#endif
}

// Starts loading the table buckets of the position just entered, so that the
// child's probes find them in the cache.
inline void PrefetchBuckets(const SearchThread& th, HashKey key) {
  PrefetchLine(engine.tt->entries + (uint32_t(key) & engine.tt->mask));
  PrefetchLine(th.eval_hash->Bucket(key));
}

// The child's table buckets are wanted right after the move is made, and a
// load from memory takes longer than making the move and testing it for
// legality. So the buckets of the guessed key start loading before the
// move is made, and so do its repetition-table bucket, which the parent
// fills right after the make (the 128 KB table is mostly out of the
// first-level cache), and, when the move changes the pawns, the pawn table
// bucket of the new structure, which the child's evaluation looks up (a
// structure seen for the first time is a load from memory). The keys are
// returned for ApplyGuessedMoveKeys to complete after the make; when the
// exact key differs from the guess (a move that changes castling rights or
// makes an en passant target) the caller prefetches again.
template <Color C>
inline ChildKeys PrefetchBeforeMakeT(const SearchThread& th, const Position& p, int ply, Move m) {
  const HashKey guess = GuessKeyAfterT<C>(p, ply, th.key, m);
  PrefetchBuckets(th, guess);
  PrefetchLine(th.rep.Bucket(guess));
  const HashKey pawn_change = key_detail::PawnMoveKey<C>(m);
  if (pawn_change) {
    const PawnHashEntry* bucket = th.pawn_hash->Bucket(th.pawn_key ^ pawn_change);
    PrefetchLine(bucket);
    PrefetchLine(bucket + 1);
  }
  return {guess, th.pawn_key ^ pawn_change};
}

// Most children near the leaves return within a few hundred nanoseconds,
// less than a load from memory takes. So while one child is searched, the
// table buckets of the next sibling start loading: when its turn comes they
// are in the cache.
template <Color C>
inline void PrefetchNextSibling(const SearchThread& th, const Position& p, int ply, const Move* list, int i,
                                int count) {
  if (i + 1 < count) PrefetchBuckets(th, GuessKeyAfterT<C>(p, ply, th.key, list[i + 1]));
}

// Test builds: the incremental keys must equal the keys computed from scratch.
void VerifyKeys(int ply);

// Row `ply` of the principal-variation array becomes m followed by the line
// of row ply + 1 up to child_end.
inline void SetPvRow(SearchThread& th, int ply, Move m, int child_end) {
  PvEntry* row = th.pv[ply];
  row[ply] = PvEntry{0, m};
  const int end = child_end < MAX_PLY ? child_end : MAX_PLY;
  const PvEntry* below = th.pv[ply + 1];
  for (int i = ply + 1; i < end; ++i) row[i] = below[i];
}

// Pawn move (not a promotion) to the mover's 6th, 7th or 8th rank that is
// passed after the move: exempt from reductions. Called after the move is made.
bool IsAdvancedPassedPawnMove(const Position& p, Move m);

template <Color C>
NodeResult Search(int ply, int depth, Score alpha, Score beta, bool in_check, int node_type,
                  bool null_allowed, int list_index);
template <Color C>
NodeResult Quiesce(int ply, int depth, int q, bool in_check, int check_limit, Score alpha, Score beta,
                   int list_index);

// The root search of one iteration on the calling thread's record.
NodeResult SearchRoot(Color side, int depth, Score alpha, Score beta);

// Cuts row 0 of the calling thread's principal-variation array at its first
// unplayable move and extends it from the table; returns the new end.
int ValidatedRootLine(Color side, int pv_end);

// Extends row `ply` of the principal-variation array from the table, starting
// with `move`; returns the ply at which the line ends.
int CompletePVFromTable(Color side, int ply, Move move);
