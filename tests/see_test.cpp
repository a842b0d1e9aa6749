// Static exchange evaluation: single captures, recaptures, x-ray attackers,
// quiet moves onto attacked squares, the move types that are not evaluated,
// and the square form.
#include "engine/see.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eval_support.h"
#include "engine/move.h"

namespace {

using evaltest::EvalFixture;

class SeeTest : public EvalFixture {};

// One move built by hand and its score from the mover's view, so a loss is negative for Black too.
// The type and both pieces must fit the FEN, since the test encodes them as given instead of
// looking the move up.
struct MoveCase {
  const char* what;
  const char* fen;
  MoveType type;
  int from, to;
  // Rows that capture nothing put KING in captured. The promotion rows put QUEEN in piece,
  // although the man leaving b7 is a pawn.
  PieceType piece, captured;
  Score expected;
};

// Expected values add up the captures in turn. In the x-ray row Rxe7 wins 5375, Bxe7 takes back
// 5375 and Qxe7 wins 3250, which leaves 3250. A king counts 100000, so taking a defended man with
// it shows up as a huge loss. Move types that are not evaluated give 0 even when they win
// material, as bxa8 does.
TEST_F(SeeTest, ExchangesStartedByAMove) {
  const MoveCase cases[] = {
      {"pawn takes an undefended knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", CAPTURE, E4, D5, PAWN,
       KNIGHT, 3250},
      {"queen takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", CAPTURE, D1, D5,
       QUEEN, PAWN, 1000 - 9500},
      {"x-ray: the queen behind the rook joins in", "5b1k/4r3/8/8/8/8/4R3/4QK2 w - - 0 1", CAPTURE, E2,
       E7, ROOK, ROOK, 3250},
      {"rook takes a rook defended twice", "3rr2k/8/8/8/8/8/3R4/4K3 w - - 0 1", CAPTURE, D2, D8, ROOK,
       ROOK, 0},
      {"quiet knight move onto a pawn-guarded square", "4k3/8/8/2p5/8/5N2/8/4K3 w - - 0 1", NORMAL, F3,
       D4, KNIGHT, KING, -3250},
      {"quiet move onto a safe square", "4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", NORMAL, F3, D4, KNIGHT, KING, 0},
      {"king may not take a defended man", "4k3/8/8/8/8/2b5/3p4/4K3 w - - 0 1", CAPTURE, E1, D2, KING,
       PAWN, 1000 - 100000},
      {"king takes an undefended man", "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", CAPTURE, E1, D2, KING, PAWN, 1000},
      {"black bishop takes a knight defended by a pawn", "4k3/8/8/8/3b4/2N5/1P6/4K3 b - - 0 1", CAPTURE,
       D4, C3, BISHOP, KNIGHT, 0},
      {"black pawn jump onto a square a pawn attacks", "4k3/3p4/8/8/4P3/8/8/4K3 b - - 0 1", PAWN_JUMP, D7,
       D5, PAWN, KING, -1000},
      {"black pawn jump onto a square a knight attacks", "4k3/3p4/8/8/8/2N5/8/4K3 b - - 0 1", PAWN_JUMP,
       D7, D5, PAWN, KING, -1000},
      {"pawn jump defended by a pawn", "4k3/3p4/2p5/8/8/2N5/8/4K3 b - - 0 1", PAWN_JUMP, D7, D5, PAWN,
       KING, 0},
      {"castling is not evaluated", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", CASTLED_KS, E1, G1, KING, KING, 0},
      {"en passant is not evaluated", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", ENPASSANT, E5, D6, PAWN, PAWN, 0},
      {"promotion is not evaluated", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", PROMOTION, B7, B8, QUEEN, KING, 0},
      {"capture-promotion is not evaluated", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", PCAPTURE, B7, A8, QUEEN,
       ROOK, 0},
  };
  for (const MoveCase& c : cases) {
    Color side = Load(c.fen);
    // EncodeMove takes the target before the origin, the reverse of the table's order. Both are
    // plain ints, so a swap would still compile.
    Move m = EncodeMove(c.type, c.to, c.from, c.piece, c.captured, side);
    EXPECT_EQ(See(engine.pos, side, m), c.expected) << c.what;
  }
}

TEST_F(SeeTest, SeeLeavesThePositionUnchanged) {
  // Rook, bishop and queen all capture on e7 here, so the exchange runs several men deep before
  // the position is compared.
  Load("5b1k/4r3/8/8/8/8/4R3/4QK2 w - - 0 1");
  const Position before = engine.pos;
  See(engine.pos, WHITE, EncodeMove(CAPTURE, E7, E2, ROOK, ROOK, WHITE));
  SeeSquare(engine.pos, WHITE, E7);
  EXPECT_EQ(std::memcmp(&before.board, &engine.pos.board, sizeof before.board), 0);
  EXPECT_EQ(before.occupied, engine.pos.occupied);
}

// The square form names no move, so the side to start is given here and what Load returns is not
// used.
struct SquareCase {
  const char* what;
  const char* fen;
  Color side;
  int square;
  Score expected;
};

// The first move is made even when it loses, hence the negative scores. In the last row Rxd5 wins
// 3250, exd5 costs 5375 and Qxd5 regains 1000, giving -1125.
TEST_F(SeeTest, ExchangesOnASquare) {
  const SquareCase cases[] = {
      {"no attacker of the side", "4k3/8/8/3n4/8/8/8/4K3 w - - 0 1", WHITE, D5, 0},
      {"least valuable attacker first", "4k3/8/8/3n4/4P3/8/8/3QK3 w - - 0 1", WHITE, D5, 3250},
      {"defended pawn, only the queen attacks", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", WHITE, D5, -8500},
      {"defended pawn, pawn attacks too", "4k3/8/2p5/3p4/4P3/8/8/3QK3 w - - 0 1", WHITE, D5, 1000},
      {"empty square attacked by both", "4k3/8/2p5/8/8/8/8/3RK3 w - - 0 1", WHITE, D5, -5375},
      {"empty square only the side attacks", "4k3/8/8/8/8/8/8/3RK3 w - - 0 1", WHITE, D5, 0},
      {"black side exchange", "4k3/8/8/2n5/4P3/8/8/4K3 b - - 0 1", BLACK, E4, 1000},
      {"x-ray queen behind the rook recaptures", "3qk3/3r4/8/3N4/4P3/8/8/4K3 b - - 0 1", BLACK, D5, -1125},
  };
  for (const SquareCase& c : cases) {
    Load(c.fen);
    EXPECT_EQ(SeeSquare(engine.pos, c.side, c.square), c.expected) << c.what;
  }
}

}  // namespace
