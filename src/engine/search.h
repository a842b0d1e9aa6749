// The search entry for the game driver, analysis and the test runner:
// iterative deepening over the root search, with its result record.
#pragma once

#include "position.h"
#include "types.h"

// Status of a search result.
constexpr int STATUS_SEARCHED = 1;
constexpr int STATUS_BOOK = 3;
constexpr int STATUS_FORCED = 4;
constexpr int STATUS_TABLEBASE = 5;

struct SearchResult {
  Move best_move = 0;
  Score score = 0;  // White's point of view
  int32_t nodes = 0;
  int32_t qnodes = 0;
  int32_t time = 0;  // centiseconds
  double branching = 0.0;
  int32_t depth = 0;
  int32_t pv_end = 0;
  int32_t finished = 0;  // 1 when the search ended on its own
  int32_t status = 0;
};

// Searches the game-record entry. The caller advances the search age and
// fills the repetition table first. `analysis`: no time limit and mates do not
// end it; `test`: test-suite mode.
void Think(SearchResult& result, const GamePosition& entry, bool analysis, bool test);
