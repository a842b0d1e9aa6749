// Static exchange evaluation: the material outcome of the capture sequence on
// one square, both sides recapturing with their least valuable man and either
// side free to stop. Works on the Position without changing it; scores are
// millipawns from the point of view of the side that starts the exchange.
#pragma once

#include "position.h"
#include "types.h"

// The exchange started by move m of `side`. Only NORMAL, PAWN_JUMP and CAPTURE
// moves are evaluated; castling, en passant and promotions give 0.
Score See(const Position& p, Color side, Move m);
// The same answer as See, always through the full exchange loop and the
// attack function tables: the reference the tests hold See's shortcuts to.
Score SeeByExchange(const Position& p, Color side, Move m);

// The exchange started on `sq` by the side's least valuable attacker; 0 when
// the side does not attack the square.
Score SeeSquare(const Position& p, Color side, int sq);
