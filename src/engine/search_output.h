// The search's output: one line per iteration result for the console, the
// Xboard interface and a chess server (kibitz or whisper), the text of a
// principal variation, and the statistics after a search.
#pragma once

#include "engine.h"
#include "search.h"
#include "types.h"

// Prints one line of kind OUTPUT_* for the search result (score White's view)
// with the root side `side`; `plies_to_mate` only for OUTPUT_MATE. Nothing is
// printed while posting is off.
void Output(bool test, Color side, int depth, const SearchResult& result, int kind, int plies_to_mate);

// The line of `row` from the root position (engine.pos, engine.root_side to
// move) up to pv_end, in SAN with move numbers from first_move_number. Text
// in a static buffer, valid until the next call.
const char* PVText(int first_move_number, int pv_end, PvEntry* row);

// Statistics after a search (outside analysis mode); also sets the poll
// interval from the search's speed. `timed` says the search ran against the
// clock at its end (its own move or a ponder hit), which is when its time is
// checked against the time per move.
void PrintStatistics(const SearchResult& result, bool timed);

// Sets the input-poll interval from a search's rate: `nodes` in
// `centiseconds` (nothing when no time passed).
void SetPollInterval(int64_t nodes, uint32_t centiseconds);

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
