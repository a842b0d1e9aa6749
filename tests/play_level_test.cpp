// Tests of the playing levels: the weighted choice among root moves, the
// plans of the levels, and searches at a level (a legal move, a mate in one
// always played, a hanging queen taken, a spread of moves at a weak level
// against one move at the top) and with the level off or in analysis, where
// the search is node for node the full-strength one.
#include <set>

#include "engine/play_level.h"
#include "search_fixture.h"

namespace searchtest {
namespace {

using PlayLevel = SearchFixture;

// ---- The choice ---------------------------------------------------------

TEST(LevelChoice, MatesAndTheSpreadDecide) {
  const Score mate_in_one = MATE_SCORE - 1;
  const Score mated_in_two = -(MATE_SCORE - 4);
  struct Case {
    const char* what;
    std::vector<LevelCandidate> candidates;
    int spread;
    std::set<int> allowed;  // indices the choice may return
  } cases[] = {
      {"a winning mate is always played", {{1, mate_in_one}, {2, 500}, {3, 480}}, 2000, {0}},
      {"no spread plays the best", {{1, 0}, {2, 0}, {3, 0}}, 0, {0}},
      {"one move", {{1, -300}}, 1000, {0}},
      {"moves into a mate are no choice", {{1, -200}, {2, -250}, {3, mated_in_two}}, 5000, {0, 1}},
      {"every move is mated: any of them", {{1, mated_in_two}, {2, mated_in_two - 2}}, 5000, {0, 1}},
      {"a queen less is never chosen", {{1, 9000}, {2, 0}, {3, -20}}, 600, {0}},
  };
  SeedLevelChoice(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) seen.insert(ChooseLevelMove(c.candidates.data(), int(c.candidates.size()), c.spread));
    for (int k : seen) EXPECT_TRUE(c.allowed.count(k)) << k;
    if (c.allowed.size() > 1) {
      EXPECT_EQ(seen, c.allowed);
    }
  }
}

TEST(LevelChoice, WeightsFollowTheScores) {
  // Equal scores: each move about as often; one spread apart: e times less.
  SeedLevelChoice(11);
  const LevelCandidate equal[] = {{1, 100}, {2, 100}, {3, 100}, {4, 100}};
  int count[4] = {};
  for (int i = 0; i < 4000; ++i) ++count[ChooseLevelMove(equal, 4, 300)];
  for (int n : count) EXPECT_NEAR(n, 1000, 150);
  const LevelCandidate apart[] = {{1, 100}, {2, -200}};
  int best = 0;
  for (int i = 0; i < 4000; ++i) best += ChooseLevelMove(apart, 2, 300) == 0;
  EXPECT_NEAR(double(best) / 4000.0, 2.71828 / 3.71828, 0.03);
}

TEST(LevelPlans, StrongerLevelsSearchMoreAndChooseNarrower) {
  LevelPlan before = PlanForLevel(kMinLevelElo);
  EXPECT_GT(before.lines, 1);
  for (int elo = kMinLevelElo + 50; elo <= kMaxLevelElo; elo += 50) {
    SCOPED_TRACE(elo);
    const LevelPlan plan = PlanForLevel(elo);
    EXPECT_GE(plan.nodes, before.nodes);
    EXPECT_LE(plan.spread, before.spread);
    before = plan;
  }
  EXPECT_GT(PlanForLevel(kMaxLevelElo).nodes, 20 * PlanForLevel(kMinLevelElo + 100).nodes);
  // The top level plays its best line.
  EXPECT_EQ(PlanForLevel(kMaxLevelElo).lines, 1);
  EXPECT_EQ(PlanForLevel(kMaxLevelElo).spread, 0);
}

TEST(LevelSetting, RefusesLevelsOutOfRange) {
  engine.level_elo = 1500;
  for (int elo : {kMinLevelElo - 1, kMaxLevelElo + 1, 0, -1500}) {
    EXPECT_FALSE(SetLevelElo(elo)) << elo;
    EXPECT_EQ(engine.level_elo, 1500);
  }
  EXPECT_TRUE(SetLevelElo(kMinLevelElo));
  EXPECT_EQ(engine.level_elo, kMinLevelElo);
  engine.level_elo = kDefaultLevelElo;
}

// ---- Searches at a level --------------------------------------------------

class LevelSearch : public PlayLevel {
 protected:
  void TearDown() override {
    SetLevelOn(false);
    engine.level_elo = kDefaultLevelElo;
  }
  // The move a search at `elo` plays in `fen`, its tables cleared first.
  Move PlayAt(int elo, const std::string& fen) {
    EXPECT_TRUE(SetLevelElo(elo));
    SetLevelOn(true);
    Load(fen);
    const SearchResult r = Run();
    SetLevelOn(false);
    return r.best_move;
  }
  Move Parse(const std::string& fen, const char* text) {
    Load(fen);
    Move m = 0;
    EXPECT_TRUE(ParseMove(engine.Current(), Side(), text, &m)) << text;
    return m;
  }
  std::set<Move> Legal(const std::string& fen) {
    Load(fen);
    Move list[kMaxMoves];
    const int n = GenerateLegal(engine.pos, Side(), 0, list);
    return {list, list + n};
  }
};

constexpr char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(LevelSearch, EveryLevelPlaysAMateInOne) {
  const struct {
    const char* fen;
    const char* mate;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "Rd8"},
      {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "Rd1"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "Qxf7"},
  };
  SeedLevelChoice(3);
  for (const auto& c : cases) {
    const Move mate = Parse(c.fen, c.mate);
    for (int elo = kMinLevelElo; elo <= kMaxLevelElo; elo += 100) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(PlayAt(elo, c.fen), mate) << c.fen << " at " << elo;
    }
  }
}

TEST_F(LevelSearch, LevelsAboveTheLowestTakeAHangingQueen) {
  const char fen[] = "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1";
  const Move take = Parse(fen, "Rxd5");
  SeedLevelChoice(5);
  for (int elo = kMinLevelElo + 300; elo <= kMaxLevelElo; elo += 100)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(PlayAt(elo, fen), take) << elo;
}

TEST_F(LevelSearch, AWeakLevelVariesItsMovesAndTheTopLevelDoesNot) {
  const std::set<Move> legal = Legal(kStart);
  SeedLevelChoice(42);
  std::set<Move> weak, top;
  for (int i = 0; i < 12; ++i) {
    const Move m = PlayAt(kMinLevelElo, kStart);
    EXPECT_TRUE(legal.count(m)) << i;
    weak.insert(m);
    top.insert(PlayAt(kMaxLevelElo, kStart));
  }
  EXPECT_GE(weak.size(), 3u);
  EXPECT_EQ(top.size(), 1u);
  EXPECT_TRUE(legal.count(*top.begin()));
}

TEST_F(LevelSearch, WeakLevelsSearchFewerNodes) {
  // Fixed depth 6 is more than any level but the top gets to search.
  const char fen[] = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  Load(fen);
  const int32_t full = Run().nodes;
  const int elo = 1350;
  ASSERT_TRUE(SetLevelElo(elo));
  SetLevelOn(true);
  Load(fen);
  const SearchResult weak = Run();
  // The budget is checked every sixteenth of it.
  const int64_t budget = PlanForLevel(elo).nodes;
  EXPECT_LE(weak.nodes, budget + budget / 8);
  EXPECT_LT(2 * weak.nodes, full);
}

TEST_F(LevelSearch, OffAndAnalysisSearchNodeForNodeAsFullStrength) {
  const char fen[] = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  Load(fen);
  const SearchResult full = Run();
  Load(fen);
  const SearchResult full_analysis = Run(true);
  // A level searched and then switched off leaves nothing behind.
  PlayAt(kMinLevelElo, fen);
  Load(fen);
  const SearchResult after = Run();
  EXPECT_EQ(after.nodes, full.nodes);
  EXPECT_EQ(after.best_move, full.best_move);
  // Analysis runs at full strength with the level on.
  ASSERT_TRUE(SetLevelElo(kMinLevelElo));
  SetLevelOn(true);
  Load(fen);
  const SearchResult analysis = Run(true);
  EXPECT_EQ(analysis.nodes, full_analysis.nodes);
  EXPECT_EQ(analysis.best_move, full_analysis.best_move);
}

}  // namespace
}  // namespace searchtest
