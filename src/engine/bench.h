// The bench: a fixed set of positions (openings, middlegames, endgames),
// each searched with fresh tables under the engine's current search limits.
// On one thread at a fixed depth the total node count is a signature of the
// search: two runs of the same build give the same count, and any change of
// what the search computes changes it. `torvo bench` and bench/search_bench
// both run it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "search.h"

// The positions as FEN.
const std::vector<std::string>& BenchPositions();

// The default depth of a bench run; its node total is the signature.
constexpr int kBenchDepth = 8;

// Builds the tables a bench needs (keys, attacks, recognizers, the three
// hash tables at their default sizes) and makes the search quiet.
void PrepareBench();

// Makes the FEN the game's only position, with cleared tables; false when
// the FEN cannot be read.
bool SetUpBenchPosition(const std::string& fen);

struct BenchTotals {
  int64_t nodes = 0;
  double seconds = 0;
  // Processor time of the whole process (all search threads): the time a
  // search waits for a core on a loaded machine is not in it.
  double processor_seconds = 0;
  int bad_position = -1;  // index of a FEN that could not be read, else -1
};

// Searches each position in turn with fresh tables, polling and reporting
// through `report`; `each` sees the position's index, its result and the
// seconds it took. Stops at the first position that cannot be set up.
BenchTotals RunBench(const std::vector<std::string>& positions, SearchReport& report,
                     const std::function<void(int index, const SearchResult& result, double seconds)>& each);
