// The UCI protocol: the mode switch with its handshake and option table, the
// reader of UCI commands (position, go, stop, ponderhit, setoption, ...), the
// search report of its searches (the poll and the info lines), and the
// bestmove lines.
#pragma once

#include "base/output.h"
#include "engine/search.h"
#include "engine/search_report.h"
#include "engine/types.h"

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

// The search's poll in UCI mode: clocks and node limits (of `progress`),
// then the lines that arrived ("isready" answered at once, "stop",
// "ponderhit", "quit"); true means the search must stop now.
bool UciPollInput(const SearchProgress& progress);

// One "info" line for an iteration result of kind OUTPUT_* (score from
// White's view, `side` to move at the root); `multipv` is the line's number
// when the search shows several lines (0: one line, and no multipv field).
void UciSearchInfo(Color side, int depth, int seldepth, const SearchResult& result, int kind,
                   int plies_to_mate, int multipv);

// The move in UCI's long algebraic form: e2e4, e1g1, e7e8q; castling as
// the king taking its rook (e1h1) from a Chess960 start, and always with
// the option UCI_Chess960.
const char* UciMoveText(Move m);
