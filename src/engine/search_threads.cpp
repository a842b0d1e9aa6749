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
    for (const Helper& h : helpers)
      if (h.record.get() != &t && h.record->searching_depth.load(std::memory_order_relaxed) >= d) ++at_or_deeper;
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
  current_thread = t;
  pthread_setname_np(pthread_self(), kHelperThreadName);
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

void StartHelpers(Color side, int max_iteration) {
  main_finished.store(0, std::memory_order_relaxed);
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
    t.searching_depth.store(0, std::memory_order_relaxed);
    t.finished = FinishedLine{};
    h.thread = std::thread(HelperSearch, &t, side, max_iteration);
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
  for (const Helper& h : helpers) lines.push_back(&h.record->finished);
  return ChooseDeeperLine(lines.data(), int(lines.size()), main_depth, main_score);
}

ProbeCounts TableProbeCounts() {
  ProbeCounts c{main_thread.state.tt_probes, main_thread.state.tt_hits};
  for (const Helper& h : helpers) {
    c.probes += h.record->state.tt_probes;
    c.hits += h.record->state.tt_hits;
  }
  return c;
}

void ForgetHelperNodes() {
  for (Helper& h : helpers) h.record->published_nodes.store(0, std::memory_order_relaxed);
}
