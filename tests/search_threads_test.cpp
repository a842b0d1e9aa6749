// The parallel search: with helper threads a search still returns a legal
// move with a sound score and finds mates; every way a search ends (its
// depth, its time, a move-now, the end of an analysis) puts every helper
// back to sleep; many short searches run on one pool of threads, which a
// smaller count ends; a helper's killers and history carry over aged. This
// file is also built alone with ThreadSanitizer.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/search_threads.h"
#include "proc_threads.h"
#include "search_fixture.h"

namespace searchtest {
namespace {

// Helper threads of this process that still search, and those left at all.
int HelperThreadsAwake() { return proc_threads::RunningOnceAsleep(getpid(), kHelperThreadName); }
int HelperThreadsLeft() { return proc_threads::NamedOnceGone(getpid(), kHelperThreadName); }

class ThreadedSearch : public SearchFixture {
 protected:
  static constexpr int kThreads = 4;
  void SetUp() override {
    SearchFixture::SetUp();
    SetSearchThreads(kThreads);
  }
  void TearDown() override { SetSearchThreads(1); }

  bool IsLegal(Move m) {
    Move legal[kMaxMoves];
    Position p = engine.pos;
    const int n = GenerateLegal(p, Side(), 0, legal);
    for (int i = 0; i < n; ++i)
      if (legal[i] == m) return true;
    return false;
  }
};

TEST_F(ThreadedSearch, ThreadCountFollowsTheSettingWithinTheMachine) {
  if (MaxSearchThreads() < kThreads) GTEST_SKIP() << "this machine has fewer than " << kThreads << " cores";
  EXPECT_EQ(engine.threads, kThreads);
  SetSearchThreads(MaxSearchThreads() + 5);
  EXPECT_EQ(engine.threads, MaxSearchThreads());
  SetSearchThreads(0);
  EXPECT_EQ(engine.threads, 1);
}

// Scores are White's view in millipawns.
TEST_F(ThreadedSearch, FixedDepthGivesALegalMoveAndASoundScore) {
  struct Case {
    const char* fen;
    Score low, high;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -600, 600},
      {"r2qr1k1/1b1nbppp/p2p1n2/1p2p3/3PP3/1BN1BN1P/PP3PP1/R2QR1K1 w - - 0 14", -1500, 1500},
      {"4k3/8/8/8/8/8/3QP3/4K3 w - - 0 1", 5000, MATE_SCORE},
      {"4k3/3qp3/8/8/8/8/8/4K3 b - - 0 1", -MATE_SCORE, -5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Load(c.fen);
    engine.max_depth = 7;
    const SearchResult r = Run();
    EXPECT_TRUE(IsLegal(r.best_move));
    EXPECT_GE(r.score, c.low);
    EXPECT_LE(r.score, c.high);
    EXPECT_EQ(r.depth, 7);
    // The helpers' nodes are counted with the main thread's.
    EXPECT_GT(int64_t(r.nodes), search_state.nodes);
  }
}

TEST_F(ThreadedSearch, FindsAMateInTwo) {
  Load("r5k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1");
  engine.max_depth = 8;
  const SearchResult r = Run();
  EXPECT_EQ(r.score, MATE_SCORE - 3 - 1);
  Position after = engine.pos;
  Make(after, 0, r.best_move);
  EXPECT_TRUE(AllRepliesMated(after, BLACK, 1, 1));
}

// A move-now, the end of an analysis and a spent time all end the helpers
// with the main thread; the bound on the time is only there to catch a hang.
TEST_F(ThreadedSearch, EveryWayASearchEndsStopsEveryThread) {
  struct Case {
    const char* name;
    const char* input;
    bool analysis;
    uint32_t fixed_time;
  } cases[] = {
      {"move now", "?\n", false, 100000},
      {"analysis exit", "exit\n", true, 100000},
      {"time spent", "", false, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load("r2qr1k1/1b1nbppp/p2p1n2/1p2p3/3PP3/1BN1BN1P/PP3PP1/R2QR1K1 w - - 0 14");
    StdinPipe input;
    if (*c.input) {
      ASSERT_TRUE(input.Write(c.input));
    }
    engine.search_type = SEARCH_FIXED_TIME;
    engine.fixed_time = c.fixed_time;
    engine.poll_interval = 5000;
    if (c.analysis) engine.analysis_mode = engine.infinite = true;
    const SearchResult r = Run(c.analysis);
    engine.analysis_mode = engine.infinite = false;
    EXPECT_FALSE(engine.searching);
    EXPECT_EQ(HelperThreadsAwake(), 0);
    EXPECT_LT(r.time, 3000);
    if (!c.analysis) {
      EXPECT_TRUE(IsLegal(r.best_move));
    }
  }
}

// Whichever thread's iteration decides, the move played heads the line shown.
TEST_F(ThreadedSearch, TimedSearchPlaysTheFirstMoveOfItsLine) {
  const char* fens[] = {
      "r2qr1k1/1b1nbppp/p2p1n2/1p2p3/3PP3/1BN1BN1P/PP3PP1/R2QR1K1 w - - 0 14",
      "2kr3r/ppp2ppp/2n5/2b1q3/4n3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 1",
      "8/5k2/3b2p1/p7/2P5/5P2/4BK2/8 w - - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    Load(fen);
    engine.search_type = SEARCH_FIXED_TIME;
    engine.fixed_time = 40;
    engine.poll_interval = 2000;
    const SearchResult r = Run();
    EXPECT_TRUE(IsLegal(r.best_move));
    EXPECT_EQ(engine.pv[0][0].move, r.best_move);
    EXPECT_GE(r.pv_end, 1);
    EXPECT_GE(r.depth, 2);
  }
}

// A helper's record holds only iterations it finished; the choice takes
// one only when it is deeper than the main thread's with a score as good.
TEST(DeeperLineChoice, TakesOnlyADeeperFinishedIterationScoringAsWell) {
  auto line = [](int depth, Score score) {
    FinishedLine f;
    f.depth = depth;
    f.score = score;
    if (depth > 0) {
      f.pv_end = 1;
      f.pv[0] = PvEntry{0, Move(100 + depth)};
    }
    return f;
  };
  const FinishedLine none = line(0, 0), shallow = line(9, 500), deeper_worse = line(11, 40),
                     deeper = line(11, 60), deeper_better = line(11, 90), deepest = line(12, 50),
                     mate = line(13, MATE_SCORE - 7), line_at_main = line(10, 80);
  struct Case {
    const char* name;
    std::vector<const FinishedLine*> lines;
    const FinishedLine* chosen;
  } cases[] = {
      {"no helper finished an iteration", {&none, &none}, nullptr},
      {"not deeper than the main thread", {&shallow, &line_at_main}, nullptr},
      {"deeper but scoring worse", {&deeper_worse}, nullptr},
      {"deeper with a score as good", {&none, &deeper}, &deeper},
      {"the better of two at one depth", {&deeper, &deeper_better}, &deeper_better},
      {"the deepest first", {&deeper_better, &deepest}, &deepest},
      {"never a mate score", {&mate}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseDeeperLine(c.lines.data(), int(c.lines.size()), 10, 50), c.chosen);
  }
}

TEST_F(ThreadedSearch, HundredShortSearchesRunOnOnePoolWhichASmallerCountEnds) {
  Load("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  const std::vector<int> pool = proc_threads::Ids(getpid(), kHelperThreadName);
  EXPECT_EQ(int(pool.size()), engine.threads - 1);
  engine.max_depth = 3;
  for (int i = 0; i < 100; ++i) {
    const SearchResult r = Run();
    ASSERT_TRUE(IsLegal(r.best_move)) << i;
  }
  EXPECT_EQ(HelperThreadsAwake(), 0);
  EXPECT_EQ(proc_threads::Ids(getpid(), kHelperThreadName), pool);
  SetSearchThreads(2);
  EXPECT_EQ(proc_threads::NamedOnceAtMost(getpid(), kHelperThreadName, engine.threads - 1), engine.threads - 1);
  const SearchResult r = Run();
  EXPECT_TRUE(IsLegal(r.best_move));
  SetSearchThreads(1);
  EXPECT_EQ(HelperThreadsLeft(), 0);
}

// A helper's next search starts with its killers two plies nearer the root,
// only those of the side to move at their new ply, its history halved and
// no principal variation.
TEST(HelperMemory, AgingMovesKillersUpKeepsTheirSideAndHalvesHistory) {
  auto record = std::make_unique<SearchThread>();
  SearchThread& t = *record;
  const Move white_knight = EncodeMove(NORMAL, 45, 62, KNIGHT, PieceType(0), WHITE);
  const Move black_knight = EncodeMove(NORMAL, 21, 6, KNIGHT, PieceType(0), BLACK);
  struct Case {
    const char* name;
    Color root_side;
    Move at_ply2, at_ply3;
    Move expect_ply0, expect_ply1;
  } cases[] = {
      {"same side to move: both move up", WHITE, white_knight, black_knight, white_knight, black_knight},
      {"other side to move: both dropped", BLACK, white_knight, black_knight, 0, 0},
      {"a killer of the wrong side at its ply dropped", WHITE, black_knight, black_knight, 0, black_knight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.ClearSearchMemory();
    t.killers[2][0] = KillerSlot{3, c.at_ply2, 0};
    t.killers[3][1] = KillerSlot{2, c.at_ply3, 1};
    t.killers[MAX_PLY - 1][0] = KillerSlot{1, white_knight, 0};
    t.history[WHITE][1][100] = 9;
    t.pv[0][0] = PvEntry{0, white_knight};
    t.AgeSearchMemory(c.root_side);
    EXPECT_EQ(t.killers[0][0].move, c.expect_ply0);
    EXPECT_EQ(t.killers[1][1].move, c.expect_ply1);
    if (c.expect_ply0) {
      EXPECT_EQ(t.killers[0][0].count, 3);
    }
    if (c.expect_ply1) {
      EXPECT_EQ(t.killers[1][1].mate, 1);
    }
    EXPECT_EQ(t.killers[2][0].move, 0u);
    EXPECT_EQ(t.killers[MAX_PLY - 1][0].move, 0u);
    EXPECT_EQ(t.history[WHITE][1][100], 4);
    EXPECT_EQ(t.pv[0][0].move, 0u);
  }
}

}  // namespace
}  // namespace searchtest
