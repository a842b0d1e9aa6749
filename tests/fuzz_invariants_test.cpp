// The fuzz targets' invariant checks must pass on sound positions and fire
// on broken ones; a check that never fires would let every fuzz run pass.
#include <gtest/gtest.h>

#include "board_test_util.h"
#include "fuzz/fuzz_support.h"

using board_test::Game;

TEST(FuzzInvariants, SoundPositionsPass) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1",  // in check
      "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",   // stalemate
  };
  for (const char* fen : fens) fuzz::CheckPositionRecord(Game(fen));
}

TEST(FuzzInvariantsDeathTest, WrongKeyAborts) {
  GamePosition wrong_key = Game("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  wrong_key.key ^= 1;
  EXPECT_DEATH(fuzz::CheckPositionRecord(wrong_key), "stored key differs");
}
