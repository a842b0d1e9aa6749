// The search's line to the front end that started it, and the only way from
// the engine up to one: the progress record the search keeps, the question
// it asks every poll interval of nodes ("must I stop?"), and what it reports
// (each iteration's line, fail highs and lows included, a book move, the end
// of the search). Each front end implements SearchReport with its own
// protocol's lines; ClockReport, which keeps to the engine's clock and
// reports nothing, serves the callers that show nothing.
#pragma once

#include <cstdint>

#include "position.h"
#include "search.h"
#include "types.h"

// Figures of the running search for a status line; the search (its main
// thread) keeps them current.
struct SearchProgress {
  int64_t nodes = 0;
  int depth = 0;        // current iteration
  int moves_left = 0;   // root moves still to search in this iteration
  int moves_total = 0;  // root moves in all
  char current_move[16] = "";  // root move being searched, as text
  Move root_move = 0;          // the same move
};
extern SearchProgress search_progress;

// One iteration's result as the search reports it. The line is row 0 of
// the main thread's principal-variation array up to result.pv_end (the root
// move alone for OUTPUT_FORCED), from the root position, which is the main
// thread's position while the report runs. An iteration that shows several
// lines reports each in turn, best first, as line `multipv` of `lines`.
struct IterationReport {
  int kind;        // OUTPUT_*
  bool test;       // a test-suite search
  Color side;      // to move at the root
  int depth;       // the iteration
  int seldepth;    // the deepest ply reached
  int plies_to_mate;  // OUTPUT_MATE only
  const SearchResult& result;  // score from White's point of view
  int multipv = 1;  // the line's number, 1 for the best
  int lines = 1;    // lines the iteration shows
};

class SearchReport {
 public:
  // Asked on the main thread every poll interval of nodes, with `progress`
  // current: true stops the search at once (the implementation clears
  // engine.searching). Called from the search's inner loop: it must not
  // allocate.
  virtual bool MustStop(const SearchProgress& progress) = 0;
  // A finished iteration, a fail high or low, a mate or a forced move.
  virtual void Iteration(const IterationReport& line) = 0;
  // The opening book answered the root position `root` (`side` to move)
  // with `move`; `analysis` for an analysis search.
  virtual void BookMove(const Position& root, Color side, Move move, bool analysis) = 0;
  // A search that ran its iterations ended with `result` (not reported in
  // analysis); `timed` says it ran against the clock at its end.
  virtual void Finished(const SearchResult& result, bool timed) = 0;

 protected:
  ~SearchReport() = default;
};

// Stops the engine's own timed search once its time per move is used up
// (engine.timed_out set): nothing while pondering or analysing (an
// infinite search) nor at a fixed depth. True when the search must stop.
bool StopWhenTimeIsUp();

// Stops when engine.searching is cleared or the time is up; reports
// nothing.
class ClockReport : public SearchReport {
 public:
  bool MustStop(const SearchProgress& progress) override;
  void Iteration(const IterationReport&) override {}
  void BookMove(const Position&, Color, Move, bool) override {}
  void Finished(const SearchResult&, bool) override {}
};

// Sets the input-poll interval from a search's rate: `nodes` in
// `centiseconds` (nothing when no time passed).
void SetPollInterval(int64_t nodes, uint32_t centiseconds);
