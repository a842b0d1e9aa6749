// What the analysis shows of the root: how many lines (the best N root
// moves, each with its own exact score) and which root moves the user left
// out. The search reads both; the front ends set them through these calls.
#pragma once

#include <vector>

#include "position.h"
#include "types.h"

// Lines a search may show at once.
constexpr int kMaxMultiPv = 64;

// Sets the number of lines (engine.multi_pv). A number outside 1 to
// kMaxMultiPv is refused with an error message and changes nothing; false
// then.
bool SetMultiPv(int lines);

// The root moves left out of analysis are tied to the position they were
// chosen in: the analysis of any other position empties the list.

// Leaves `m`, legal in `root`, out of the analysis of `root`, or takes it
// back in; false when `m` is not legal there.
bool ExcludeRootMove(const GamePosition& root, Move m);
bool IncludeRootMove(const GamePosition& root, Move m);
// Leaves every legal move of `root` out, or none.
void ExcludeAllRootMoves(const GamePosition& root);
void IncludeAllRootMoves();

// The moves left out of the analysis of `root`; the list is emptied first
// when it was made for another position.
const std::vector<Move>& ExcludedRootMoves(const GamePosition& root);
