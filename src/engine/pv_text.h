// The text of a principal variation: the line of the principal-variation
// array in SAN with move numbers from the root position, with the marks of
// the lines the tablebases gave.
#pragma once

#include "position.h"
#include "search_thread.h"
#include "types.h"

// The line of `row` from the root position (engine.pos, engine.root_side to
// move) up to pv_end, in SAN with move numbers from first_move_number; at
// the console (not in Xboard mode) a new line every seven moves. Text in a
// static buffer, valid until the next call.
const char* PVText(int first_move_number, int pv_end, PvEntry* row);

// Can `m` be played by `side` at `ply` of `p`? (Made and taken back.)
bool IsLegalAtPly(Position& p, Color side, int ply, Move m);
