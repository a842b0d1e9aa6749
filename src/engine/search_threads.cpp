// The main thread's search record and the helper threads of the parallel
// search. Helpers search the same root as the main thread and share only
// the transposition table; odd helpers start one iteration deeper, so that
// the threads do not all walk the same tree at the same time. Only the main
// thread polls input, keeps the clock, prints and chooses the move.
#include "search_threads.h"

#include <pthread.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <thread>
#include <vector>

#include "engine.h"
#include "evalhash.h"
#include "pawnhash.h"
#include "search.h"
#include "search_internal.h"

SearchThread main_thread;
constinit thread_local SearchThread* current_thread = &main_thread;

namespace {

void FreeTables(SearchThread& t);

// A helper's record and thread; the record's tables go with it.
struct Helper {
  std::unique_ptr<SearchThread> record;
  std::thread thread;

  Helper() = default;
  Helper(Helper&&) = default;
  Helper& operator=(Helper&&) = default;
  ~Helper() {
    if (record) FreeTables(*record);
  }
};

std::vector<Helper> helpers;
bool helpers_running = false;

// A helper's pawn and evaluation tables follow the main thread's sizes.
void MatchTableSizes(SearchThread& t) {
  const int pawn_exponent = std::countr_zero(main_thread.pawn_hash->EntryCount());
  const int eval_exponent = std::countr_zero(main_thread.eval_hash->EntryCount());
  if (t.pawn_hash == nullptr)
    t.pawn_hash = new PawnHashTable(pawn_exponent);
  else if (t.pawn_hash->EntryCount() != main_thread.pawn_hash->EntryCount())
    t.pawn_hash->Resize(pawn_exponent);
  if (t.eval_hash == nullptr)
    t.eval_hash = new EvalHashTable(eval_exponent);
  else if (t.eval_hash->EntryCount() != main_thread.eval_hash->EntryCount())
    t.eval_hash->Resize(eval_exponent);
}

void FreeTables(SearchThread& t) {
  delete t.pawn_hash;
  delete t.eval_hash;
  t.pawn_hash = nullptr;
  t.eval_hash = nullptr;
}

// A helper's whole search: iterations on the full window until the main
// thread clears the searching flag or the deepest iteration is done.
void HelperSearch(SearchThread* t, Color side) {
  current_thread = t;
  pthread_setname_np(pthread_self(), kHelperThreadName);
  PrepareEvaluation();
  const int first = 2 + (t->id & 1);
  for (int n = first; n < 32 && engine.searching; ++n) {
    t->state.iteration = n;
    SearchRoot(side, n * ONE_PLY, -MATE_SCORE, MATE_SCORE);
    if (!engine.searching) break;
    t->state.previous_best = t->pv[0][0].move;
  }
  t->published_nodes.store(t->state.nodes, std::memory_order_relaxed);
}

}  // namespace

void SearchThread::ClearSearchMemory() {
  for (auto& ply_killers : killers) ply_killers[0] = ply_killers[1] = KillerSlot{};
  for (auto& by_side : history)
    for (auto& table : by_side) std::fill(std::begin(table), std::end(table), 0);
  for (auto& row : pv) std::fill(std::begin(row), std::end(row), PvEntry{});
}

int MaxSearchThreads() { return int(std::max(1u, std::thread::hardware_concurrency())); }

void SetSearchThreads(int n) {
  n = std::clamp(n, 1, MaxSearchThreads());
  engine.threads = n;
  while (int(helpers.size()) > n - 1) helpers.pop_back();
  while (int(helpers.size()) < n - 1) {
    Helper h;
    h.record = std::make_unique<SearchThread>();
    h.record->id = int(helpers.size()) + 1;
    helpers.push_back(std::move(h));
  }
}

void StartHelpers(Color side) {
  if (helpers.empty()) return;
  for (Helper& h : helpers) {
    SearchThread& t = *h.record;
    MatchTableSizes(t);
    t.pos = main_thread.pos;
    t.key = main_thread.key;
    t.pawn_key = main_thread.pawn_key;
    t.rep = main_thread.rep;
    t.state = SearchState{};
    t.state.poll_countdown = int32_t(engine.poll_interval ? engine.poll_interval : 1);
    t.state.root_move_number = main_thread.state.root_move_number;
    t.ClearSearchMemory();
    t.published_nodes.store(0, std::memory_order_relaxed);
    h.thread = std::thread(HelperSearch, &t, side);
  }
  helpers_running = true;
}

void JoinHelpers() {
  if (!helpers_running) return;
  for (Helper& h : helpers)
    if (h.thread.joinable()) h.thread.join();
  helpers_running = false;
}

int64_t HelperNodes() {
  int64_t n = 0;
  for (const Helper& h : helpers) n += h.record->published_nodes.load(std::memory_order_relaxed);
  return n;
}

void ForgetHelperNodes() {
  for (Helper& h : helpers) h.record->published_nodes.store(0, std::memory_order_relaxed);
}
