// The main thread's search record and the helper threads of the parallel
// search. Helpers search the same root as the main thread and share only
// the transposition table; they choose iterations the main thread has not
// finished. Only the main thread polls input, keeps the clock, prints and
// chooses the move.
//
// The helpers are a pool: each thread is started when the thread count is
// set and waits, asleep, between searches, and its record (with its pawn
// and evaluation tables) carries over from one search to the next. A
// smaller count or the end of the program ends the threads.
#include "search_threads.h"

#include <pthread.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <memory>
#include <mutex>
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

// What the pool's threads wait on: the number of the latest search handed
// to them (a helper searches each number once), its root's side and depth
// limit, how many helpers still search it. Declared before the helpers, so
// that it outlives them at exit.
struct Pool {
  std::mutex mutex;
  std::condition_variable wake;  // a new search or the end of a helper
  std::condition_variable done;  // the last helper finished its search
  uint64_t search = 0;
  Color side = WHITE;
  int max_iteration = 0;
  int busy = 0;
};
Pool pool;

struct Helper;
void HelperLoop(Helper* h);

// Whether a helper starts each search with the killers and history of its
// last, aged (AgeSearchMemory), rather than empty ones as the main thread
// does. Off: in self-play (2 threads each, 40 moves in 15 s) it scored
// +2.6 Elo (-31 to +36) over 266 games, so nothing shows that it gains.
constexpr bool kHelpersKeepSearchMemory = false;

// A helper's record and its thread, which lives as long as the helper.
struct Helper {
  std::unique_ptr<SearchThread> record = std::make_unique<SearchThread>();
  uint64_t searched = 0;  // the last search number it took (under the mutex)
  bool quit = false;      // under the mutex
  std::thread thread;

  explicit Helper(int id) {
    record->id = id;
    std::lock_guard lock(pool.mutex);
    searched = pool.search;
    thread = std::thread(HelperLoop, this);
    // Named here rather than by the thread itself, so that the name is
    // there as soon as the count is set.
    pthread_setname_np(thread.native_handle(), kHelperThreadName);
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  // Ends the thread. At the program's end a search may still run (a fatal
  // error exits from inside it): the flag stops it first.
  ~Helper() {
    {
      std::lock_guard lock(pool.mutex);
      quit = true;
      if (pool.busy > 0) engine.searching = false;
    }
    pool.wake.notify_all();
    thread.join();
    FreeTables(*record);
  }
};

std::vector<std::unique_ptr<Helper>> helpers;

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

// The last iteration the main thread finished in the running search.
std::atomic<int> main_finished{0};

// The iteration a helper searches next, after its own `last`: one the main
// thread has not finished, and the shallowest such that fewer than half of
// the threads already search it or deeper (the main thread counts as
// searching the iteration after its last finished one). So the threads
// spread over the main thread's iteration and the next, and a helper that
// the main thread overtook joins it ahead.
int NextHelperDepth(const SearchThread& t, int last, int max_iteration) {
  const int main_next = main_finished.load(std::memory_order_relaxed) + 1;
  const int enough = (engine.threads + 1) / 2;
  int d = std::max(last + 1, main_next);
  for (; d < max_iteration - 1; ++d) {
    int at_or_deeper = main_next >= d ? 1 : 0;
    for (const auto& h : helpers)
      if (h->record.get() != &t && h->record->searching_depth.load(std::memory_order_relaxed) >= d) ++at_or_deeper;
    if (at_or_deeper < enough) break;
  }
  return std::min(d, max_iteration - 1);
}

// A helper's whole search: iterations chosen by NextHelperDepth, each on an
// aspiration window around its last score as the main thread's are (from
// iteration 4; a fail high or low searches again with that side open),
// until the main thread clears the searching flag or the deepest iteration
// is done. Each finished iteration is kept for the best-line choice.
void HelperSearch(SearchThread* t, Color side, int max_iteration) {
  PrepareEvaluation();
  SearchState& st = t->state;
  int last = 1 + (t->id & 1);
  bool scored = false;
  Score last_score = 0;
  while (engine.searching && last < max_iteration - 1) {
    const int n = NextHelperDepth(*t, last, max_iteration);
    t->searching_depth.store(n, std::memory_order_relaxed);
    st.iteration = n;
    t->left_iteration = false;
    Score alpha = -MATE_SCORE, beta = MATE_SCORE;
    if (scored && n >= 4) {
      alpha = last_score - 250;
      beta = last_score + 250;
    }
    NodeResult r = SearchRoot(side, n * ONE_PLY, alpha, beta);
    if (Running(*t) && r.score >= beta) {
      st.previous_best = t->pv[0][0].move;
      alpha = r.score;
      beta = MATE_SCORE;
      r = SearchRoot(side, n * ONE_PLY, alpha, beta);
    } else if (Running(*t) && r.score <= alpha) {
      beta = r.score;
      alpha = -MATE_SCORE;
      r = SearchRoot(side, n * ONE_PLY, alpha, beta);
    }
    if (!engine.searching) break;
    if (t->left_iteration) continue;
    last = n;
    if (r.score <= alpha || r.score >= beta) continue;
    st.previous_best = t->pv[0][0].move;
    scored = true;
    last_score = r.score;
    FinishedLine& f = t->finished;
    f.pv_end = ValidatedRootLine(side, r.pv_end);
    std::copy(t->pv[0], t->pv[0] + MAX_PLY, f.pv);
    f.score = r.score;
    f.depth = n;
  }
  t->searching_depth.store(0, std::memory_order_relaxed);
  t->left_iteration = false;
  t->published_nodes.store(st.nodes, std::memory_order_relaxed);
}

// A pool thread: asleep until a search it has not taken or its end; it
// searches, then tells the main thread when it was the last one out.
void HelperLoop(Helper* h) {
  current_thread = h->record.get();
  std::unique_lock lock(pool.mutex);
  for (;;) {
    pool.wake.wait(lock, [h] { return h->quit || pool.search != h->searched; });
    if (h->quit) return;
    h->searched = pool.search;
    const Color side = pool.side;
    const int max_iteration = pool.max_iteration;
    lock.unlock();
    HelperSearch(h->record.get(), side, max_iteration);
    lock.lock();
    if (--pool.busy == 0) pool.done.notify_all();
  }
}

}  // namespace

// Killers were found two plies nearer the last search's root, which the
// game has usually left by one move of each side: they move up two plies.
// A killer is tried wherever its piece stands on its square, so one of the
// side not to move at its ply (a root with the other side to move) is
// dropped. Old history counts weigh half as much as those the new search
// adds.
void SearchThread::AgeSearchMemory(Color root_side) {
  for (int ply = 0; ply < MAX_PLY; ++ply) {
    const Color to_move = ply % 2 == 0 ? root_side : Opponent(root_side);
    for (int slot = 0; slot < 2; ++slot) {
      const KillerSlot k = ply + 2 < MAX_PLY ? killers[ply + 2][slot] : KillerSlot{};
      killers[ply][slot] = k.move != 0 && ColorOf(k.move) == to_move ? k : KillerSlot{};
    }
  }
  for (auto& by_side : history)
    for (auto& table : by_side)
      for (int32_t& count : table) count /= 2;
  for (auto& row : pv) std::fill(std::begin(row), std::end(row), PvEntry{});
}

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
  while (int(helpers.size()) < n - 1) helpers.push_back(std::make_unique<Helper>(int(helpers.size()) + 1));
}

void StartHelpers(Color side, int max_iteration) {
  main_finished.store(0, std::memory_order_relaxed);
  if (helpers.empty()) return;
  // The helpers sleep until the search number changes, so their records
  // are the main thread's to set up until then.
  for (const auto& h : helpers) {
    SearchThread& t = *h->record;
    MatchTableSizes(t);
    t.pos = main_thread.pos;
    t.key = main_thread.key;
    t.pawn_key = main_thread.pawn_key;
    t.rep = main_thread.rep;
    t.state = SearchState{};
    t.state.poll_countdown = int32_t(engine.poll_interval ? engine.poll_interval : 1);
    t.state.root_move_number = main_thread.state.root_move_number;
    if constexpr (kHelpersKeepSearchMemory)
      t.AgeSearchMemory(side);
    else
      t.ClearSearchMemory();
    t.published_nodes.store(0, std::memory_order_relaxed);
    t.searching_depth.store(0, std::memory_order_relaxed);
    t.finished = FinishedLine{};
  }
  {
    std::lock_guard lock(pool.mutex);
    pool.side = side;
    pool.max_iteration = max_iteration;
    pool.busy = int(helpers.size());
    ++pool.search;
  }
  pool.wake.notify_all();
}

void JoinHelpers() {
  std::unique_lock lock(pool.mutex);
  pool.done.wait(lock, [] { return pool.busy == 0; });
}

int64_t HelperNodes() {
  int64_t n = 0;
  for (const auto& h : helpers) n += h->record->published_nodes.load(std::memory_order_relaxed);
  return n;
}

void MainIterationDone(int n) { main_finished.store(n, std::memory_order_relaxed); }

bool MainFinishedIteration(int n) { return main_finished.load(std::memory_order_relaxed) >= n; }

const FinishedLine* ChooseDeeperLine(const FinishedLine* const* lines, int count, int main_depth, Score main_score) {
  const FinishedLine* best = nullptr;
  for (int i = 0; i < count; ++i) {
    const FinishedLine& f = *lines[i];
    if (f.depth <= main_depth || f.score < main_score || f.pv_end < 1 || f.pv[0].move == 0 || IsMateScore(f.score))
      continue;
    if (best == nullptr || f.depth > best->depth || (f.depth == best->depth && f.score > best->score)) best = &f;
  }
  return best;
}

const FinishedLine* DeeperHelperLine(int main_depth, Score main_score) {
  std::vector<const FinishedLine*> lines;
  for (const auto& h : helpers) lines.push_back(&h->record->finished);
  return ChooseDeeperLine(lines.data(), int(lines.size()), main_depth, main_score);
}

ProbeCounts TableProbeCounts() {
  ProbeCounts c{main_thread.state.tt_probes, main_thread.state.tt_hits};
  for (const auto& h : helpers) {
    c.probes += h->record->state.tt_probes;
    c.hits += h->record->state.tt_hits;
  }
  return c;
}

void ForgetHelperNodes() {
  for (const auto& h : helpers) h->record->published_nodes.store(0, std::memory_order_relaxed);
}
