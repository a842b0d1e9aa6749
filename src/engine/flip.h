// Mirror images of a position, worked on its FEN text: top to bottom (the
// colours exchanged), left to right, and both; and the operations that
// replace the engine's current position by one of them.
#pragma once

#include <string>

// Ranks in reverse order, every man's colour exchanged, the side to move,
// castling rights and en passant square moved to the other colour. False
// when the placement is not eight ranks or the text has more than six fields.
bool FlipTopBottom(const char* in, std::string& out);

// Every rank reversed (files a and h exchanged), castling rights dropped,
// the en passant file mirrored. False on an empty rank, a text that ends
// inside the placement, no castling field, or an en passant file outside
// a..h.
bool FlipLeftRight(const char* in, std::string& out);

// Replace the current position by its mirror image; false (and nothing
// changed) when a transformation failed.
bool FlipBoardTopBottom();
bool FlipBoardLeftRight();
bool FlipBoardBoth();  // top to bottom, then left to right
