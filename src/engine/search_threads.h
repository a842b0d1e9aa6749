// Helper threads of the parallel search: a pool of engine.threads - 1
// threads, each with its own record and pawn and evaluation tables, asleep
// between searches, handed the root of each search and stopped through the
// searching flag when the main thread is done. With one thread nothing here
// runs.
#pragma once

#include <cstdint>

#include "search_thread.h"
#include "types.h"

// The name helper threads carry (what a process listing shows).
constexpr const char* kHelperThreadName = "torvo helper";

// The most search threads a user may ask for: the machine's cores.
int MaxSearchThreads();

// Sets the number of search threads (1 .. MaxSearchThreads()); starts or
// ends pool threads with their records and tables. Not while searching.
void SetSearchThreads(int n);

// Starts the helpers on the main thread's root position (its position,
// keys and repetition path as the search set them up), `side` to move;
// they search iterations below `max_iteration`.
void StartHelpers(Color side, int max_iteration);

// The main thread finished iteration `n` (its last search of it): helpers
// still on an iteration up to `n` leave it for a deeper one.
void MainIterationDone(int n);

// Has the main thread finished iteration `n` of the running search.
bool MainFinishedIteration(int n);

// Waits until every helper has finished its search and gone back to sleep;
// the caller has cleared the searching flag first. Returns at once when no
// helper runs.
void JoinHelpers();

// Nodes the running helpers had searched at their last poll.
int64_t HelperNodes();

// After the join: the finished helper iteration deeper than the main
// thread's `main_depth` whose score (side to move's view) is at least
// `main_score`, the deepest and then the best such; nullptr when none.
const FinishedLine* DeeperHelperLine(int main_depth, Score main_score);

// The choice itself, among `count` finished lines.
const FinishedLine* ChooseDeeperLine(const FinishedLine* const* lines, int count, int main_depth, Score main_score);

// Main-table probes of the last search on every thread, and those that
// found an entry to use.
struct ProbeCounts {
  int64_t probes = 0;
  int64_t hits = 0;
};
ProbeCounts TableProbeCounts();

// Zeroes the helpers' node counts of the last search, for a search that
// runs without them.
void ForgetHelperNodes();
