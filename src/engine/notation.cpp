// TEMPORARY: stands in for the move-notation module until it lands; the real
// notation.cpp replaces this file. Until then no typed word reads as a move.
#include "notation.h"

bool ParseMove(const GamePosition&, Color, const char*, Move*) { return false; }
