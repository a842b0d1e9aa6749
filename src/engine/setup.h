// Making a position the engine's current one: a FEN text becomes the whole
// game (record, engine position and keys), the per-game search state is
// reset, colours and clocks are assigned, and the hint for the side to move
// is computed.
#pragma once

// The position every new game starts from.
constexpr const char* kInitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Makes the FEN position the current one. A rejected text prints its error
// and changes nothing; returns whether the text was accepted. The hash
// tables and the search age are cleared unless `clear_tables` is false (an
// interface that sends every position of one game keeps what it learnt).
bool SetPositionFromFen(const char* fen, bool clear_tables = true);

// SetPositionFromFen of the initial position (start-up and `new`), after
// the game it replaces went into the log (WriteUnfinishedGame).
void SetInitialPosition();

// The hint for the side to move of the current game entry: the predicted
// move stays when it is a legal move of that side, else it becomes none and
// the hint text "???".
void ComputeHint();
