// The exchange evaluator's shortcuts for moves the opponent cannot answer on
// the target square (found from the target's attackers, or from the
// opponent's attack map), held to the full exchange loop on every move of
// positions reached by random games and on x-ray cases chosen for them.
#include "board_test_util.h"
#include "engine/attacks.h"
#include "engine/see.h"

using namespace board_test;

namespace {

void ExpectSeeMatchesExchange(const Position& p, Color side, const char* what) {
  const Bitboard their_attacks = AttackedSquares(p, Opponent(side));
  for (const Move m : All(p, side)) {
    const Score exchange = SeeByExchange(p, side, m);
    ASSERT_EQ(See(p, side, m), exchange)
        << what << ": from " << FromSq(m) << " to " << ToSq(m) << " type " << TypeOf(m);
    ASSERT_EQ(SeeAgainst(p, side, m, their_attacks), exchange)
        << what << " (attack map): from " << FromSq(m) << " to " << ToSq(m) << " type " << TypeOf(m);
  }
}

// The attack map holds exactly the squares that have an attacker of the colour.
void ExpectMapMatchesAttackers(const Position& p, Color c) {
  const Bitboard map = AttackedSquares(p, c);
  for (int s = 0; s < 64; ++s)
    ASSERT_EQ(Has(map, s), Attackers(p, c, s) != 0) << "colour " << c << " square " << s;
}

TEST(SeeShortcut, AgreesWithTheExchangeLoopOnRandomGames) {
  const auto positions = RandomPositions(TestFens(), 6, 40, 4242);
  ASSERT_GT(positions.size(), 500u);
  for (const auto& [p, side] : positions) {
    ExpectSeeMatchesExchange(p, side, "side to move");
    ExpectSeeMatchesExchange(p, Opponent(side), "other side");
    ExpectMapMatchesAttackers(p, WHITE);
    ExpectMapMatchesAttackers(p, BLACK);
  }
}

TEST(SeeShortcut, XRaysBehindTheMoverStillCount) {
  struct Case {
    const char* fen;
    Color side;
    const char* from;
    const char* to;
    Score expected;
  };
  // The reply comes only through the mover's own square: a queen behind the
  // capturing rook on the file, a bishop behind the capturing queen on the
  // diagonal; a slider behind on the wrong kind of line gives no reply.
  const Case cases[] = {
      {"k7/4p3/8/8/8/8/4R3/4qK2 w - - 0 1", WHITE, "e2", "e7", 1000 - 5375},
      {"k7/8/8/3p4/8/8/6Q1/K6b w - - 0 1", WHITE, "g2", "d5", 1000 - 9500},
      {"k7/4p3/8/8/8/8/4R3/4bK2 w - - 0 1", WHITE, "e2", "e7", 1000},
  };
  for (const Case& c : cases) {
    const Position p = Pos(c.fen);
    const Move m = Find(p, c.side, c.from, c.to);
    ASSERT_NE(m, 0u) << c.fen;
    EXPECT_EQ(See(p, c.side, m), c.expected) << c.fen;
    EXPECT_EQ(SeeByExchange(p, c.side, m), c.expected) << c.fen;
    EXPECT_EQ(SeeAgainst(p, c.side, m, AttackedSquares(p, Opponent(c.side))), c.expected) << c.fen;
  }
}

}  // namespace
