// Static exchange evaluation: the material outcome of the capture sequence on
// one square, both sides recapturing with their least valuable man and either
// side free to stop. Works on the Position without changing it; scores are
// millipawns from the point of view of the side that starts the exchange.
#pragma once

#include "move.h"
#include "position.h"
#include "types.h"

// Exchange value of the man with each board code; EMPTY and unused codes 0.
inline constexpr int kExchangeValue[16] = {100000, 9500, 5375, 3250, 3250, 1000, 0, 0,
                                           100000, 9500, 5375, 3250, 3250, 1000, 0, 0};

// The exchange started by move m of `side`. Only NORMAL, PAWN_JUMP and CAPTURE
// moves are evaluated; castling, en passant and promotions give 0.
Score See(const Position& p, Color side, Move m);
// The same answer as See, given AttackedSquares(p, Opponent(side)): a move
// whose target the opponent does not attack, with no slider of the
// opponent's behind the mover on the line, is answered from the map without
// looking up the target's attackers. A node that scores many moves computes
// the map once for all of them.
Score SeeAgainst(const Position& p, Color side, Move m, Bitboard their_attacks);
// An upper bound of See(p, side, m) known without the exchange: the value of
// the man on the target, which the first capture gains and every later step
// can only lower. For the moves See does not evaluate the bound is See's
// answer itself (0), and *exact is set.
inline Score SeeUpperBound(const Position& p, Move m, bool* exact) {
  const MoveType type = TypeOf(m);
  *exact = type != NORMAL && type != PAWN_JUMP && type != CAPTURE;
  return *exact ? 0 : kExchangeValue[p.board[ToSq(m)]];
}
// The same answer as See, always through the full exchange loop and the
// attack function tables: the reference the tests hold See's shortcuts to.
Score SeeByExchange(const Position& p, Color side, Move m);

// The exchange started on `sq` by the side's least valuable attacker; 0 when
// the side does not attack the square.
Score SeeSquare(const Position& p, Color side, int sq);
