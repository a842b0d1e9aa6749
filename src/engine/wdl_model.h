// Win/draw/loss expectations per mille for the side to move: the model of
// Torvo's own score-to-result curve (fitted to its self-play games by
// scripts/fit_wdl.py, constants in wdl_model.cpp) and the per-mille form of
// a tablebase result. Pure functions; the search does not use them.
#pragma once

#include "position.h"

struct WdlPerMille {
  int win = 0;
  int draw = 0;
  int loss = 0;
};

// The curve at one phase: W(s) = 1 / (1 + exp((a - s) / b)),
// L(s) = 1 / (1 + exp((a + s) / b)), D = 1 - W - L; a and b in centipawns.
struct WdlCurve {
  double a = 0;
  double b = 0;
};

// The phase the model reads: the move number of the game (GamePosition's
// fullmove) and the material on the board.
struct WdlPhase {
  int move = 1;
  int material = 78;
};

// The material in pawns, both sides (pawn 1, knight and bishop 3, rook 5,
// queen 9; 78 in the initial position).
int WdlMaterial(const Position& p);

// The curve at a phase (each measure clamped to the range the games covered).
WdlCurve WdlCurveAt(WdlPhase phase);

// The expected result of a score in centipawns from the side to move's view;
// the three sum to 1000, and negating the score swaps win and loss exactly.
WdlPerMille WdlFromScore(int centipawns, WdlPhase phase);

// A Syzygy result for the side to move (syzygy_kit::kLoss .. kWin): wins and
// losses that the fifty-move rule turns into draws are draws when the rule
// counts, wins and losses when it does not. False for kFailed or any other
// code.
bool WdlFromTablebase(int syzygy_result, bool fifty_move_rule, WdlPerMille* out);
