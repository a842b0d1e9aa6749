// Move notation: SAN writing with disambiguation, the coordinate form, and the
// move reader that matches typed text against every legal move's forms.
#pragma once

#include "position.h"
#include "types.h"

// The writers return text in a static buffer; copy it before the next call.
// The position must be the one the move is played in (it is made and unmade
// to test for check, so the argument is not const). That trial make uses the
// scratch ply kScratchPly, so the per-ply entries of the caller's plies stay
// untouched.
const char* MoveToSan(Position& p, Move m);
const char* SanPrefix(Position& p, Move m);
// Castling goes from the king's square to its target in normal chess
// (e1-g1) and to its own rook's square from another start (e1-h1).
const char* MoveToCoordinate(Move m);
// SAN without a check mark (used when reading text books).
const char* MoveToSanNoCheck(Position& p, Move m);

// Rewrites text in place into the comparison form.
void NormalizeMoveText(char* text);

// Does the comparison-form text `typed` name move m of position p in any
// accepted form (SAN, long form, long form without origin rank or file,
// coordinates; a Chess960 castling also by the king's own squares when it
// goes two files or more)? Used by the move reader and by the text-book
// reader.
bool MoveMatchesText(Position& p, Move m, const char* typed);

// Reads a move typed for game position g with `side` to move; true and the
// move when it names a legal move.
bool ParseMove(const GamePosition& g, Color side, const char* text, Move* out);
