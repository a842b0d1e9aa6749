// The win/draw/loss model: the per-mille sum, the sign symmetry, monotony in
// the score, a level middlegame mostly drawn, the W = D points the fit
// reported, the material it reads from a position, and the tablebase results.
#include "engine/wdl_model.h"

#include <gtest/gtest.h>

#include "board_test_util.h"
#include "tablebase/syzygy_kit.h"

namespace {

// Typical phases of a game, and beyond the fitted range at both ends (a
// position set up at move 1 with promoted queens, a bare-king ending at move
// 150, material not matching the move number).
constexpr WdlPhase kPhases[] = {{1, 78}, {12, 71}, {20, 60}, {30, 42}, {40, 26}, {50, 19}, {60, 14},
                                {80, 12}, {150, 0}, {1, 96}, {80, 78}, {10, 17}};

testing::Message Describe(WdlPhase phase) {
  return testing::Message() << "move " << phase.move << ", material " << phase.material;
}

TEST(WdlModel, SumsTo1000AndNegationSwapsWinAndLoss) {
  for (WdlPhase phase : kPhases) {
    for (int cp = -3000; cp <= 3000; cp += 7) {
      const WdlPerMille x = WdlFromScore(cp, phase);
      const WdlPerMille y = WdlFromScore(-cp, phase);
      SCOPED_TRACE(Describe(phase) << ", " << cp << " cp");
      EXPECT_EQ(x.win + x.draw + x.loss, 1000);
      EXPECT_GE(x.win, 0);
      EXPECT_GE(x.draw, 0);
      EXPECT_GE(x.loss, 0);
      EXPECT_EQ(x.win, y.loss);
      EXPECT_EQ(x.loss, y.win);
      EXPECT_EQ(x.draw, y.draw);
    }
  }
}

TEST(WdlModel, WinRisesAndLossFallsWithTheScore) {
  for (WdlPhase phase : kPhases) {
    WdlPerMille last = WdlFromScore(-2000, phase);
    EXPECT_GE(last.loss, 990) << Describe(phase);
    for (int cp = -1999; cp <= 2000; ++cp) {
      const WdlPerMille x = WdlFromScore(cp, phase);
      ASSERT_GE(x.win, last.win) << Describe(phase) << ", " << cp << " cp";
      ASSERT_LE(x.loss, last.loss) << Describe(phase) << ", " << cp << " cp";
      last = x;
    }
    EXPECT_GE(last.win, 990) << Describe(phase);
  }
}

// A level score is likeliest a draw at every phase, and mostly a draw from
// the middlegame on (early on, the games between equals were decided more
// often than drawn: the fit has about 38% draws at move 12).
TEST(WdlModel, LevelScoreIsMostlyDrawn) {
  for (WdlPhase phase : kPhases) {
    const WdlPerMille x = WdlFromScore(0, phase);
    EXPECT_GT(x.draw, x.win) << Describe(phase);
    EXPECT_EQ(x.win, x.loss) << Describe(phase);
  }
  for (WdlPhase phase : {WdlPhase{30, 41}, WdlPhase{40, 26}, WdlPhase{50, 18}, WdlPhase{60, 14}}) EXPECT_GT(WdlFromScore(0, phase).draw, 500) << Describe(phase);
}

// Where scripts/fit_wdl.py put W = D at these phases (centipawns).
TEST(WdlModel, WinEqualsDrawWhereTheFitPutsIt) {
  struct Case {
    WdlPhase phase;
    int cp;
  };
  const Case cases[] = {{{12, 70}, 23}, {{30, 41}, 64}, {{50, 18}, 124}, {{80, 13}, 345}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.phase));
    const WdlPerMille below = WdlFromScore(c.cp - 3, c.phase);
    const WdlPerMille above = WdlFromScore(c.cp + 3, c.phase);
    EXPECT_LT(below.win, below.draw);
    EXPECT_GT(above.win, above.draw);
  }
}

// The curve needs a > 0 (or draws would go negative) and b > 0 everywhere
// the clamped measures reach, not only along a typical game.
TEST(WdlModel, CurveStaysValidOverEveryPhase) {
  for (int move = 1; move <= 200; ++move) {
    for (int material = 0; material <= 100; ++material) {
      const WdlCurve c = WdlCurveAt({move, material});
      ASSERT_GT(c.a, 0) << Describe({move, material});
      ASSERT_GT(c.b, 0) << Describe({move, material});
    }
  }
  const WdlCurve last = WdlCurveAt({80, 17});
  EXPECT_EQ(WdlCurveAt({150, 0}).a, last.a);
  EXPECT_EQ(WdlCurveAt({150, 0}).b, last.b);
  const WdlCurve first = WdlCurveAt({10, 78});
  EXPECT_EQ(WdlCurveAt({1, 96}).a, first.a);
  EXPECT_EQ(WdlCurveAt({1, 96}).b, first.b);
}

TEST(WdlModel, MaterialCountsBothSides) {
  struct Case {
    const char* fen;
    int material;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 78},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", 1},
      {"4k3/8/8/8/8/2n5/8/1B2K3 w - - 0 1", 6},
      {"3rk3/8/8/8/8/8/8/3QK3 w - - 0 1", 14},
      {"QQQQk3/8/8/8/8/8/8/4K3 b - - 0 1", 36},
  };
  for (const Case& c : cases) EXPECT_EQ(WdlMaterial(board_test::Pos(c.fen)), c.material) << c.fen;
}

TEST(WdlModel, TablebaseResults) {
  struct Case {
    int result;
    bool fifty_move_rule;
    WdlPerMille expected;
  };
  const Case cases[] = {
      {syzygy_kit::kWin, true, {1000, 0, 0}},         {syzygy_kit::kLoss, true, {0, 0, 1000}},
      {syzygy_kit::kDraw, true, {0, 1000, 0}},        {syzygy_kit::kCursedWin, true, {0, 1000, 0}},
      {syzygy_kit::kBlessedLoss, true, {0, 1000, 0}}, {syzygy_kit::kCursedWin, false, {1000, 0, 0}},
      {syzygy_kit::kBlessedLoss, false, {0, 0, 1000}}, {syzygy_kit::kDraw, false, {0, 1000, 0}},
  };
  for (const Case& c : cases) {
    WdlPerMille out;
    ASSERT_TRUE(WdlFromTablebase(c.result, c.fifty_move_rule, &out)) << c.result;
    EXPECT_EQ(out.win, c.expected.win) << c.result << " rule " << c.fifty_move_rule;
    EXPECT_EQ(out.draw, c.expected.draw) << c.result << " rule " << c.fifty_move_rule;
    EXPECT_EQ(out.loss, c.expected.loss) << c.result << " rule " << c.fifty_move_rule;
  }
  WdlPerMille untouched{1, 2, 3};
  EXPECT_FALSE(WdlFromTablebase(syzygy_kit::kFailed, true, &untouched));
  EXPECT_FALSE(WdlFromTablebase(7, false, &untouched));
  EXPECT_EQ(untouched.win, 1);
  EXPECT_EQ(untouched.loss, 3);
}

}  // namespace
