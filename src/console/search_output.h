// The search's output at the console and to the Xboard interface: one line
// per iteration result for the console, the interface and a chess server
// (kibitz or whisper), the statistics after a search, and the report
// through which a search started at the console or under Xboard polls the
// input and prints them.
#pragma once

#include "engine/engine.h"
#include "engine/search.h"
#include "engine/search_report.h"
#include "engine/types.h"

// Prints one line of kind OUTPUT_* for the search result (score White's view)
// with the root side `side`; `plies_to_mate` only for OUTPUT_MATE. Nothing is
// printed while posting is off. `to_server` false keeps the line from a
// chess server's observers (the further lines of a several-line search).
void Output(bool test, Color side, int depth, const SearchResult& result, int kind, int plies_to_mate,
            bool to_server = true);

// Statistics after a search (outside analysis mode). `timed` says the
// search ran against the clock at its end (its own move or a ponder hit),
// which is when its time is checked against the time per move.
void PrintStatistics(const SearchResult& result, bool timed);

// Sends text to a chess server's observers ("tellall " kibitz, "tellothers "
// whisper) in Xboard mode with a server connection; otherwise nothing.
void Kibitz(const char* text);

// The White-view score as the "pov-display" setting shows it; without the
// setting, White's view at the console and the side to move's in Xboard mode.
Score DisplayedScore(Score white_score, Color root_side);

// Scores of the interface's thinking lines: centipawns, and for a mate in N
// moves kInterfaceMate + N (negative when the side shown is mated).
constexpr int kInterfaceMate = 100000;

// The displayed score `shown` as the interface reads it; `plies_to_mate` is
// the distance of a mate score in plies (0: not a mate).
int InterfaceScore(Score shown, int plies_to_mate);

// The searches of the console and the Xboard interface (and of the test
// suites and the bench run from them): the poll is the console's
// (PollInput), the lines are those above, a book move is announced.
class ConsoleSearchReport : public SearchReport {
 public:
  bool MustStop(const SearchProgress& progress) override;
  void Iteration(const IterationReport& line) override;
  void BookMove(const Position& root, Color side, Move move, bool analysis) override;
  void Finished(const SearchResult& result, bool timed) override;
};
