// Static exchange evaluation (See, SeeSquare). Both forms share the capture
// loop below: the attacker set is computed once, x-ray attackers behind each
// capturer are added with one ray lookup, and the least valuable attacker is
// picked by bitboard intersections guarded by the material counters. The gain
// list lives on the caller's stack, so search threads may ask at once.
#include "see.h"

#include "attacks.h"
#include "bitboard.h"
#include "move.h"

namespace {

constexpr int kMaxGain = 32;
constexpr const int (&kCodeValue)[16] = kExchangeValue;

// Lowest square of the least valuable attacker of colour c in `attackers`,
// or -1 when there is none.
int LeastValuableAttacker(const Position& p, Color c, Bitboard attackers) {
  Bitboard mine = attackers & p.men_bb[c];
  if (!mine) return -1;
  Bitboard b = mine & p.piece_bb[PAWN][c];
  if (b) return LowestSquare(b);
  if (p.minor_count[c]) {
    b = mine & p.piece_bb[KNIGHT][c];
    if (b) return LowestSquare(b);
    b = mine & p.piece_bb[BISHOP][c];
    if (b) return LowestSquare(b);
  }
  if (p.count[ROOK][c]) {
    b = mine & p.piece_bb[ROOK][c];
    if (b) return LowestSquare(b);
  }
  if (p.count[QUEEN][c]) {
    b = mine & p.piece_bb[QUEEN][c];
    if (b) return LowestSquare(b);
  }
  b = mine & p.piece_bb[KING][c];
  if (b) return LowestSquare(b);
  return -1;
}

// Runs the exchange on `target` whose first capture is made by `side` from
// `from` (gain[0] already holds the value of the man on the target) and
// resolves the gain list backwards.
int RunExchange(const Position& p, int target, Color side, int from, Bitboard attackers,
                int* gain) {
  int n = 1;
  while (true) {
    attackers &= ~SquareBB(from);
    gain[n] = kCodeValue[p.board[from]] - gain[n - 1];
    int d = direction[target][from];
    if (d >= 0) {
      Bitboard behind = DirectRayAttacks(p, d, from);
      if (d < 4)
        attackers |= behind & (p.bishops_queens_bb[WHITE] | p.bishops_queens_bb[BLACK]);
      else
        attackers |= behind & (p.rooks_queens_bb[WHITE] | p.rooks_queens_bb[BLACK]);
    }
    ++n;
    if (n >= kMaxGain) break;
    side = Opponent(side);
    from = LeastValuableAttacker(p, side, attackers);
    if (from < 0) break;
  }
  for (int k = n - 2; k >= 1; --k)
    if (gain[k] > -gain[k - 1]) gain[k - 1] = -gain[k];
  return gain[0];
}

}  // namespace

namespace {

// Is there a slider of colour o behind `from`, on the empty board, on the
// line from `target` through it (which the move would uncover).
bool SliderBehind(const Position& p, Color o, int target, int from) {
  const int d = direction[target][from];
  if (d < 0) return false;
  const Bitboard sliders = d < 4 ? p.bishops_queens_bb[o] : p.rooks_queens_bb[o];
  return (ray[d][from] & sliders) != 0;
}

// Most moves the search asks about end the exchange at once: the opponent
// attacks the target neither directly nor through the mover (no slider of
// the line's kind behind the from-square on the empty board). The exchange
// loop would then stop after the first capture with the captured value, so
// that value is returned without running it.
bool NoReplyPossible(const Position& p, Color side, int target, int from, Bitboard attackers) {
  const Color o = Opponent(side);
  return !(attackers & p.men_bb[o]) && !SliderBehind(p, o, target, from);
}

// The exchange of a move See evaluates, from the target's attackers on.
Score SeeOfMove(const Position& p, Color side, int from, int target) {
  const Bitboard attackers = AttackersOfBoth(p, target) | SquareBB(from);
  int gain[kMaxGain];
  gain[0] = kCodeValue[p.board[target]];
  if (NoReplyPossible(p, side, target, from, attackers)) return gain[0];
  return RunExchange(p, target, side, from, attackers, gain);
}

bool EvaluatedBySee(Move m) {
  const MoveType type = TypeOf(m);
  return type == NORMAL || type == PAWN_JUMP || type == CAPTURE;
}

}  // namespace

Score See(const Position& p, Color side, Move m) {
  if (!EvaluatedBySee(m)) return 0;
  return SeeOfMove(p, side, FromSq(m), ToSq(m));
}

Score SeeAgainst(const Position& p, Color side, Move m, Bitboard their_attacks) {
  if (!EvaluatedBySee(m)) return 0;
  const int target = ToSq(m), from = FromSq(m);
  if (!Has(their_attacks, target) && !SliderBehind(p, Opponent(side), target, from))
    return kCodeValue[p.board[target]];
  return SeeOfMove(p, side, from, target);
}

Score SeeByExchange(const Position& p, Color side, Move m) {
  MoveType type = TypeOf(m);
  if (type != NORMAL && type != PAWN_JUMP && type != CAPTURE) return 0;
  int target = ToSq(m);
  int from = FromSq(m);
  Bitboard attackers = Attackers(p, WHITE, target) | Attackers(p, BLACK, target) | SquareBB(from);
  int gain[kMaxGain];
  gain[0] = kCodeValue[p.board[target]];
  return RunExchange(p, target, side, from, attackers, gain);
}

Score SeeSquare(const Position& p, Color side, int sq) {
  const Bitboard attackers = AttackersOfBoth(p, sq);
  if (!(attackers & p.men_bb[side])) return 0;
  int gain[kMaxGain];
  gain[0] = kCodeValue[p.board[sq]];
  int from = LeastValuableAttacker(p, side, attackers);
  return RunExchange(p, sq, side, from, attackers, gain);
}
