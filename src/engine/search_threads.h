// Helper threads of the parallel search: the records of engine.threads - 1
// helpers with their own pawn and evaluation tables, started on the root of
// each search and stopped through the searching flag when the main thread
// is done. With one thread nothing here runs.
#pragma once

#include <cstdint>

#include "search_thread.h"
#include "types.h"

// The name helper threads carry (what a process listing shows).
constexpr const char* kHelperThreadName = "torvo helper";

// The most search threads a user may ask for: the machine's cores.
int MaxSearchThreads();

// Sets the number of search threads (1 .. MaxSearchThreads()); makes or
// frees the helper records and their tables. Not while searching.
void SetSearchThreads(int n);

// Starts the helpers on the main thread's root position (its position,
// keys and repetition path as the search set them up), `side` to move.
void StartHelpers(Color side);

// Waits until every helper has ended; the caller has cleared the searching
// flag first. Returns at once when no helper runs.
void JoinHelpers();

// Nodes the running helpers had searched at their last poll.
int64_t HelperNodes();

// Zeroes the helpers' node counts of the last search, for a search that
// runs without them.
void ForgetHelperNodes();
