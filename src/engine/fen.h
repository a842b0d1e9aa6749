// FEN text: reading into a GamePosition with its error codes, the legality
// check used by the test tools, writing, and the error message printer.
#pragma once

#include <string>

#include "position.h"

// 0 when accepted; otherwise an error code 1..25 and the record is unusable.
int ReadFen(const char* text, GamePosition& g);
// 50 for a valid position, else 51..60 (60: an en passant square that no
// double step of the side not to move can have left).
int CheckGamePosition(const GamePosition& g);
// How the castling rights are written: X-FEN (KQkq, a rook's file letter
// only where another rook stands further out on its side; normal chess's
// own form) or Shredder-FEN (every right by its rook's file: HAha).
enum class CastlingField { kXFen, kShredder };
std::string WriteFen(const GamePosition& g, CastlingField style = CastlingField::kXFen);
// Prints the rejection message of a code through Print.
void PrintFenError(const char* text, int code);
