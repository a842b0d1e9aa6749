// Chess960 start positions by their number, 0 to 959, in the usual
// numbering (518 is the start of normal chess).
#pragma once

#include <string>

#include "fen.h"

constexpr int kChess960Starts = 960;

// The White back rank of start `number` from a1 to h1 ("BBQNNRKR" for 0),
// or "" for a number outside 0..959.
std::string Chess960BackRank(int number);
// The FEN of start `number` with White to move and all four rights, written
// as `style` asks; "" for a number outside 0..959.
std::string Chess960Fen(int number, CastlingField style = CastlingField::kXFen);
