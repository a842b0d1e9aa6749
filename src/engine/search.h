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
  int32_t time_ms = 0;  // the same in milliseconds
  int32_t tb_hits = 0;  // tablebase probes that answered
  double branching = 0.0;
  int32_t depth = 0;
  int32_t pv_end = 0;
  int32_t finished = 0;  // 1 when the search ended on its own
  int32_t status = 0;
};

class SearchReport;

// Searches the game-record entry. The caller advances the search age and
// fills the repetition table first. `analysis`: no time limit and mates do not
// end it; `test`: test-suite mode. The search polls and reports through
// `report` (search_report.h).
void Think(SearchResult& result, const GamePosition& entry, bool analysis, bool test, SearchReport& report);

// Kinds of search output lines.
constexpr int OUTPUT_FAIL_LOW = 1;
constexpr int OUTPUT_FAIL_HIGH = 2;
constexpr int OUTPUT_MATE = 3;
constexpr int OUTPUT_NORMAL = 4;
constexpr int OUTPUT_FORCED = 5;

// The moves a test-suite search compares its best move with, and whether the
// current test position counts as solved (set by Think in test mode from the
// move it finally chooses).
struct TestMoveEntry {
  Move move;
  uint8_t avoided;  // 0 expected move, 1 avoided move
};
struct TestMoveList {
  static constexpr int kCapacity = 64;
  TestMoveEntry entry[kCapacity] = {};
  int count = 0;

  void Clear() { count = 0; }
  // False when the list is full.
  bool Add(Move m, bool avoided) {
    if (count >= kCapacity) return false;
    entry[count++] = TestMoveEntry{m, uint8_t(avoided ? 1 : 0)};
    return true;
  }
  // Does playing m solve the test: one of the expected moves, when there are
  // any, and none of the avoided ones? An empty list is never solved.
  bool SolvedBy(Move m) const {
    if (count == 0) return false;
    bool any_expected = false, expected = false;
    for (int i = 0; i < count; ++i) {
      if (entry[i].avoided && entry[i].move == m) return false;
      if (!entry[i].avoided) {
        any_expected = true;
        expected = expected || entry[i].move == m;
      }
    }
    return !any_expected || expected;
  }
};
extern TestMoveList test_move_list;
extern bool test_solved;

// What every caller does right before Think: advance the search age and
// rebuild the repetition table from the game record.
void StartSearchFromGame();
