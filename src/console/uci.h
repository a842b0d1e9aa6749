// The UCI protocol: the mode switch with its handshake and option table, the
// reader of UCI commands (position, go, stop, ponderhit, setoption, ...), the
// poll a search calls in UCI mode, and the info and bestmove lines.
#pragma once

#include "engine/search.h"
#include "engine/types.h"
#include "output.h"

// In UCI mode, what is printed while a UciReport lives (the report of a book
// or of the tablebases being loaded) is sent on as "info string" lines, one
// per line of text, when it ends. Outside UCI mode it changes nothing.
class UciReport {
 public:
  UciReport() = default;
  ~UciReport();
  UciReport(const UciReport&) = delete;
  UciReport& operator=(const UciReport&) = delete;

 private:
  PrintCapture capture_;
};

// "uci" at the console: UCI mode for the rest of the run, then the handshake.
int UciCommand(int argc, char** argv);

// Takes the next UCI line (waiting for input when none is queued) and runs
// it; quit and the end of input set quit_requested.
void UciStep();

// The search's poll in UCI mode: clocks and node limits, then the lines
// that arrived ("isready" answered at once, "stop", "ponderhit", "quit");
// true means the search must stop now.
bool UciPollInput();

// One "info" line for an iteration result of kind OUTPUT_* (score from
// White's view, `side` to move at the root).
void UciSearchInfo(Color side, int depth, int seldepth, const SearchResult& result, int kind,
                   int plies_to_mate);

// The move in UCI's long algebraic form: e2e4, e1g1, e7e8q.
const char* UciMoveText(Move m);
