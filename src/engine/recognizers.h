// Endgame recognizers: small rules that give a certain result for a few
// endings with at most five men, and the registry through which the search
// finds the one for a pair of material signatures.
#pragma once

#include <cstdint>

#include "position.h"
#include "types.h"

struct RecognizerResult {
  Score score;    // White's point of view
  uint8_t bound;  // EXACT, LOWER or UPPER
  uint8_t valid;  // 0: no answer
};

using RecognizerFn = RecognizerResult (*)(const Position&, Color side_to_move);

// Indexed by the presence masks of Position::present (bit 0 queen, 1 rook,
// 2 bishop, 3 knight, 4 pawn). A registration covers both colour
// assignments of its two masks.
struct RecognizerRegistry {
  uint32_t sets[32] = {};          // set W holds bit B when (W, B) is known
  RecognizerFn slots[64] = {};     // slot (W | B) + 32 * (W and B both non-zero)

  void Clear();
  void Register(RecognizerFn fn, uint8_t one_side, uint8_t other_side);
  // The recognizer for (White's mask, Black's mask), or nullptr.
  RecognizerFn Lookup(uint8_t white, uint8_t black) const;
};

// Lower bound for a won king-and-pawn-against-king ending, from the winner's
// side: the queen the pawn becomes. A won pawn ending is not a mate, so the
// bound stays out of the mate band (a mate score there made the search report
// a mate in 500 moves and stop deepening).
constexpr Score kKpkWinScore = kMaterialValue[QUEEN];

// Presence-mask bits.
constexpr uint8_t kHasQueen = 1, kHasRook = 2, kHasBishop = 4, kHasKnight = 8, kHasPawn = 16;

// Squares of files e-f (c-d) in rows r - 1 .. r + 1 that are on the board.
extern const Bitboard ShutInEF[8];
extern const Bitboard ShutInCD[8];

// Knight squares that stop a lone rook pawn, before the move along its file:
// [0] White a-pawn, [1] White h-pawn, [2] Black a-pawn, [3] Black h-pawn.
extern const Bitboard KnightRookPawnPattern[4];

RecognizerResult BareKings(const Position& p, Color side_to_move);
RecognizerResult PawnsVsKing(const Position& p, Color side_to_move);
RecognizerResult BishopVsKing(const Position& p, Color side_to_move);
RecognizerResult KnightVsKing(const Position& p, Color side_to_move);
RecognizerResult KnightVsPawn(const Position& p, Color side_to_move);
RecognizerResult BishopPawnsVsKing(const Position& p, Color side_to_move);

// Builds the king-and-pawn table, clears the engine's registry and registers
// the six recognizers. Called once during engine initialisation.
void InitRecognizers();
