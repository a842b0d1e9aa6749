// Make and unmake: the man primitives (the only code that changes the board)
// and applying a move word forwards and backwards. No legality test and no key
// work happens here; make at ply p fills the per-ply entries p + 1.
#pragma once

#include "position.h"
#include "types.h"

void AddMan(Position& p, Color c, PieceType t, int sq);
void RemoveMan(Position& p, Color c, int sq);
void MoveMan(Position& p, Color c, int from, int to);

void Make(Position& p, int ply, Move m);
void Unmake(Position& p, int ply, Move m);
// Passing the move: only the per-ply copy step of Make.
void MakeNull(Position& p, int ply);
