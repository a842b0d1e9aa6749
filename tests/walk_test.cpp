// A checked walk over the move tree of the standard test positions: at every
// node the incremental keys equal the full ones, every generated move passes
// the table-move test, unmake restores the whole position, and in check the
// evasion generator yields exactly the legal moves.
#include <cstddef>

#include "board_test_util.h"

using namespace board_test;

namespace {

struct Walker {
  uint64_t nodes = 0;
  uint64_t checks = 0;

  void Walk(Position& p, Color side, int ply, int depth, HashKey key, HashKey pawn_key) {
    ++nodes;
    ASSERT_EQ(key, PositionKey(p, ply)) << "ply " << ply;
    ASSERT_EQ(pawn_key, ComputePawnKey(p.board)) << "ply " << ply;
    const std::vector<Move> moves = All(p, side, ply);
    for (Move m : moves) ASSERT_TRUE(IsPseudoLegal(p, ply, m)) << Names({m});
    const std::vector<Move> legal = Legal(p, side, ply);
    if (InCheck(p, side)) {
      ++checks;
      Move list[kMaxMoves];
      const EvasionResult r = GenerateEvasions(p, side, ply, list);
      ASSERT_EQ(Sorted(std::vector<Move>(list, list + r.count)), Sorted(legal));
      ASSERT_EQ(r.double_check, PopCount(Attackers(p, Opponent(side), p.king_sq[side])) > 1 ? 1 : 0);
    }
    if (depth == 0) return;
    for (Move m : moves) {
      const Position before = p;
      Make(p, ply, m);
      if (!InCheck(p, side)) {
        HashKey k = key, pk = pawn_key;
        UpdateKeysForMove(p, ply, m, k, pk);
        Walk(p, Opponent(side), ply + 1, depth - 1, k, pk);
        if (testing::Test::HasFatalFailure()) return;
      }
      Unmake(p, ply, m);
      ASSERT_EQ(0, std::memcmp(&p, &before, offsetof(Position, ep_state))) << Names({m});
      for (int i = 0; i <= ply; ++i) {
        ASSERT_EQ(p.ep_state[i], before.ep_state[i]);
        ASSERT_EQ(p.fifty[i], before.fifty[i]);
        ASSERT_EQ(p.castle_rights[i], before.castle_rights[i]);
      }
      ASSERT_EQ(p.present[0], before.present[0]);
      ASSERT_EQ(p.present[1], before.present[1]);
    }
  }
};

class CheckedWalk : public testing::TestWithParam<int> {};

void WalkTree(const char* fen) {
  const GamePosition g = Game(fen);
  Position p;
  BuildPosition(g, p);
  Walker w;
  // Checked builds verify the whole position in every make and unmake, so
  // they walk one ply less.
  const int depth = kChecks ? 2 : 3;
  w.Walk(p, Color(g.side), 0, depth, g.key, ComputePawnKey(p.board));
  EXPECT_GT(w.nodes, 100u);
}

class CheckedWalk960 : public testing::TestWithParam<int> {};

}  // namespace

TEST_P(CheckedWalk, KeysRestorationTableTestAndEvasions) { WalkTree(TestFens()[GetParam()]); }

INSTANTIATE_TEST_SUITE_P(StandardPositions, CheckedWalk, testing::Range(0, 6));

TEST_P(CheckedWalk960, KeysRestorationTableTestAndEvasions) { WalkTree(Chess960TestFens()[GetParam()]); }

INSTANTIATE_TEST_SUITE_P(Chess960Positions, CheckedWalk960,
                         testing::Range(0, int(Chess960TestFens().size())));

namespace {

// Longer random lines from each position, with the same checks at every
// step; returns how many positions in check were met.
uint64_t RandomWalks(const std::vector<const char*>& fens, uint64_t seed) {
  Lcg rng(seed);
  uint64_t in_check = 0;
  for (const char* fen : fens) {
    const GamePosition g = Game(fen);
    for (int walk = 0; walk < 20; ++walk) {
      Position p;
      BuildPosition(g, p);
      Color side = Color(g.side);
      HashKey key = g.key, pawn_key = ComputePawnKey(p.board);
      for (int ply = 0; ply < 60; ++ply) {
        const std::vector<Move> legal = Legal(p, side, ply);
        if (legal.empty()) break;
        if (InCheck(p, side)) {
          ++in_check;
          Move list[kMaxMoves];
          const EvasionResult r = GenerateEvasions(p, side, ply, list);
          EXPECT_EQ(Sorted(std::vector<Move>(list, list + r.count)), Sorted(legal));
        }
        const Move m = legal[rng.Next() % legal.size()];
        EXPECT_TRUE(IsPseudoLegal(p, ply, m));
        Make(p, ply, m);
        UpdateKeysForMove(p, ply, m, key, pawn_key);
        EXPECT_TRUE(PositionIsConsistent(p));
        EXPECT_EQ(key, PositionKey(p, ply + 1));
        EXPECT_EQ(pawn_key, ComputePawnKey(p.board));
        if (testing::Test::HasFailure()) return in_check;
        side = Opponent(side);
      }
    }
  }
  return in_check;
}

}  // namespace

TEST(CheckedWalkPositions, RandomWalksReachChecksAndKeepKeys) {
  // Longer random lines through the test positions reach positions deeper
  // than the tree walk.
  EXPECT_GT(RandomWalks(TestFens(), 4242), 20u);
}

TEST(CheckedWalkPositions, RandomWalksFromChess960Positions) {
  EXPECT_GT(RandomWalks(Chess960TestFens(), 960), 20u);
}
