// Tests of the search on small positions: mates with their scores and
// output, draws by stalemate and repetition with contempt, forced moves,
// fixed depth, aspiration fail-high and fail-low, null-move conditions, the
// node procedures' bounds and table entries, and the timed stop.
#include <cstdlib>
#include <regex>
#include <sstream>

#include "engine/eval.h"
#include "engine/ordering.h"
#include "engine/timecontrol.h"
#include "search_fixture.h"

namespace searchtest {
namespace {

using Search = SearchFixture;

// ---- Mates -------------------------------------------------------------

struct MateCase {
  const char* fen;
  int moves;  // mate in this many moves of the side to move
};

TEST_F(Search, FindsMatesWithExactScoresAndMateLines) {
  const MateCase cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1},
      {"r5k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1", 2},
      {"4r1k1/4rppp/8/8/8/8/5PPP/R5K1 b - - 0 1", 2},
      {"rr4k1/5ppp/8/8/8/4R3/4RPPP/4R1K1 w - - 0 1", 3},
  };
  for (const MateCase& c : cases) {
    SCOPED_TRACE(c.fen);
    Load(c.fen);
    // The oracle: mate in exactly `moves`.
    Position check = engine.pos;
    ASSERT_TRUE(MatesWithin(check, Side(), 0, c.moves));
    ASSERT_FALSE(MatesWithin(check, Side(), 0, c.moves - 1));

    engine.max_depth = 8;
    const SearchResult r = Run();
    const int plies = 2 * c.moves - 1;
    // Mate scores count plies from the root; the result is White's view,
    // moved one towards zero.
    const Score expected = Side() == WHITE ? MATE_SCORE - plies - 1 : -(MATE_SCORE - plies) + 1;
    EXPECT_EQ(r.score, expected);
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(r.status, STATUS_SEARCHED);
    EXPECT_NE(r.best_move, 0u);
    // The best move starts a mate in moves - 1 after every reply.
    Position after = engine.pos;
    Make(after, 0, r.best_move);
    EXPECT_TRUE(AllRepliesMated(after, Opponent(Side()), 1, c.moves - 1));
    const std::string mate_text = std::string(" MAT-") + std::to_string(c.moves) + "  ";
    EXPECT_NE(out_.find(mate_text), std::string::npos) << out_;
    // The line ends in the mating check.
    const size_t at = out_.find(mate_text);
    EXPECT_EQ(out_.substr(at).find("\n"), out_.substr(at).find("+\n") + 1) << out_;
  }
}

TEST_F(Search, AnalysisGoesOnAfterAMate) {
  Load("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  engine.max_depth = 5;
  const SearchResult r = Run(/*analysis=*/true);
  EXPECT_EQ(r.depth, 5);
  EXPECT_EQ(r.score, MATE_SCORE - 2);
  const std::vector<std::string> lines = Lines(out_);
  int mate_lines = 0;
  for (const std::string& l : lines) mate_lines += l.find(" MAT-1  ") != std::string::npos;
  EXPECT_EQ(mate_lines, 4);  // iterations 2 to 5
  // No statistics in analysis mode.
  EXPECT_EQ(out_.find("nodes:"), std::string::npos);
}

// A won king-and-pawn ending is recognised as a win, not as a mate: defending
// it, the search neither reports a mate nor stops before its depth limit.
TEST_F(Search, WonPawnEndingIsNoMate) {
  for (const char* fen : {"4k3/8/3K4/3P4/8/8/8/8 b - - 0 1", "4k3/8/3K4/3P4/8/8/8/8 w - - 0 1",
                          "8/8/8/8/3p4/3k4/8/4K3 w - - 0 1"}) {
    Load(fen);
    engine.max_depth = 8;
    const SearchResult r = Run();
    EXPECT_EQ(r.depth, 8) << fen;
    EXPECT_FALSE(IsMateScore(r.score)) << fen;
    EXPECT_EQ(out_.find("MAT-"), std::string::npos) << fen;
  }
}

// ---- Draws ---------------------------------------------------------------

TEST_F(Search, StalemateScoresTheDrawValueOfTheSideToMove) {
  // Black to move has no move and is not in check.
  Load("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  struct Case {
    Color root;
    int contempt;
    Score expected;  // for Black, the side to move
  };
  const Case cases[] = {{WHITE, 50, -50}, {BLACK, 50, 50}, {WHITE, 0, 0}, {BLACK, -120, -120}};
  for (const Case& c : cases) {
    engine.contempt = c.contempt;
    engine.tt->Clear();
    PrepareDirect(c.root);
    MoveRootStateTo(1);
    const NodeResult r = ::Search<BLACK>(1, 4 * ONE_PLY, -MATE_SCORE, MATE_SCORE, false, 0, true, 0);
    EXPECT_EQ(r.score, c.expected) << "root " << c.root << " contempt " << c.contempt;
    EXPECT_EQ(r.pv_end, 1);
  }
}

TEST_F(Search, RepetitionOfAGamePositionIsTheDrawValue) {
  // White, a queen down, can only save itself by returning to a position of
  // the game: the king steps repeat the start position twice.
  const std::vector<std::string> moves = {"Kh1", "Kh8", "Kg1", "Kg8"};
  struct Case {
    int contempt;
    Score expected;  // White's view; White is the root side
  };
  const Case cases[] = {{0, 0}, {50, 50}, {-120, -120}};
  for (const Case& c : cases) {
    Load("6k1/8/8/8/8/8/q7/6K1 w - - 0 1", moves);
    engine.contempt = c.contempt;
    engine.max_depth = 5;
    const SearchResult r = Run();
    EXPECT_EQ(r.score, c.expected) << "contempt " << c.contempt << "\n" << out_;
    EXPECT_EQ(kSquareName[ToSq(r.best_move)], std::string("h1"));
  }
}

TEST_F(Search, PositionCountedTwiceOnTheLineIsADrawAtEntry) {
  Load("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  engine.contempt = 70;
  PrepareDirect(BLACK);
  MoveRootStateTo(2);
  // Once in the game plus once more: the second occurrence.
  engine.rep.Add(WHITE, main_thread.key);
  const NodeResult r = ::Search<WHITE>(2, 6 * ONE_PLY, -MATE_SCORE, MATE_SCORE, false, 0, true, 0);
  EXPECT_EQ(r.score, -70);  // White is the root side's opponent
  EXPECT_EQ(r.pv_end, 2);
  EXPECT_EQ(search_state.nodes, 1);
}

TEST_F(Search, FiftyMoveRuleIsTheDrawValue) {
  Load("8/8/4k3/8/8/3QK3/8/8 w - - 99 80");
  engine.contempt = 30;
  PrepareDirect(WHITE);
  MoveRootStateTo(1);
  engine.pos.fifty[1] = 100;
  const NodeResult r = ::Search<WHITE>(1, 4 * ONE_PLY, -MATE_SCORE, MATE_SCORE, false, 0, true, 0);
  EXPECT_EQ(r.score, 30);
  EXPECT_EQ(r.pv_end, 1);
}

// ---- Forced moves, fixed depth ----------------------------------------

TEST_F(Search, SingleLegalMoveIsPlayedWithoutSearch) {
  Load("7k/8/8/8/8/8/6q1/7K w - - 0 1");
  const SearchResult r = Run();
  EXPECT_EQ(r.status, STATUS_FORCED);
  EXPECT_EQ(r.depth, 1);
  EXPECT_EQ(r.pv_end, 1);
  EXPECT_EQ(r.finished, 1);
  EXPECT_EQ(r.nodes, 0);
  EXPECT_EQ(kSquareName[ToSq(r.best_move)], std::string("g2"));
  EXPECT_NE(out_.find("FORCED  Kxg2\n"), std::string::npos) << out_;

  // Analysing, the single move is searched.
  const SearchResult a = Run(/*analysis=*/true);
  EXPECT_EQ(a.status, STATUS_SEARCHED);
  EXPECT_GT(a.nodes, 0);
  EXPECT_EQ(out_.find("FORCED"), std::string::npos);
}

// Depth numbers of the console iteration lines (" DD  hh:mm:ss ...", a
// "+" first in test mode).
std::vector<int> IterationDepths(const std::string& out) {
  std::vector<int> depths;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (const std::string& l : Lines(out)) {
    if (l.size() < 15 || (l[0] != ' ' && l[0] != '+') || l[1] != ' ') continue;
    if (!(l[2] == ' ' || digit(l[2])) || !digit(l[3]) || l.compare(4, 2, "  ") != 0) continue;
    if (!digit(l[6]) || !digit(l[7]) || l[8] != ':' || l[11] != ':' || l[14] != ' ') continue;
    depths.push_back(std::atoi(l.substr(2, 2).c_str()));
  }
  return depths;
}

TEST_F(Search, FixedDepthRunsIterationsTwoToN) {
  for (int n : {2, 3, 5}) {
    Load("r1bq1rk1/pppnbppp/4pn2/3p4/3P4/2N1PN2/PPP1BPPP/R1BQ1RK1 w - - 0 1");
    engine.max_depth = n;
    const SearchResult r = Run();
    EXPECT_EQ(r.depth, n);
    EXPECT_EQ(r.finished, 1);
    const std::vector<int> depths = IterationDepths(out_);
    ASSERT_FALSE(depths.empty()) << out_;
    EXPECT_EQ(depths.front(), 2);
    EXPECT_EQ(depths.back(), n);
    for (int d : depths) EXPECT_TRUE(d >= 2 && d <= n) << d;
    // Statistics follow a search outside analysis mode.
    EXPECT_NE(out_.find("nodes:"), std::string::npos);
  }
}

TEST_F(Search, AspirationFailuresAreReportedAndSearchedAgain) {
  // Positions whose score moves by more than the window between iterations.
  const char* fens[] = {
      "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
      "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
      "2r3k1/1R3ppp/8/3q4/8/4Q3/1R3PPP/6K1 w - - 0 1",
      "r2q2k1/5pp1/7p/6PP/pp6/1P6/P1PQ4/2KR4 w - - 0 1",
      "8/8/3k4/8/8/3r4/8/3QK3 w - - 0 1",
      "8/8/8/6K1/8/1pp5/7k/R7 w - - 0 1",
  };
  int high = 0, low = 0;
  for (const char* fen : fens) {
    Load(fen);
    engine.max_depth = 9;
    Run();
    const std::vector<std::string> lines = Lines(out_);
    for (size_t i = 0; i < lines.size(); ++i) {
      const bool fail_high = lines[i].find("  +.++  ") != std::string::npos;
      const bool fail_low = lines[i].find("  -.--  ") != std::string::npos;
      if (!fail_high && !fail_low) continue;
      high += fail_high;
      low += fail_low;
      if (fail_high) {
        EXPECT_NE(lines[i].find("!!"), std::string::npos) << lines[i];
      }
      // The same iteration is searched again and reported again.
      const std::string depth = lines[i].substr(0, 4);
      bool again = false;
      for (size_t j = i + 1; j < lines.size() && !again; ++j) again = lines[j].substr(0, 4) == depth;
      EXPECT_TRUE(again) << fen << "\n" << out_;
    }
  }
  EXPECT_GT(high, 0);
  EXPECT_GT(low, 0);
}

// ---- Null move -------------------------------------------------------------

int64_t NullTries() {
  const auto& t = search_state.null_tries_by_type;
  return t[0] + t[1] + t[2];
}

TEST_F(Search, NullMoveNeverAtPvNodesNorAtPliesOneAndTwo) {
  Load("r1b2rk1/1pq1bppp/p1nppn2/8/3NPP2/2N1B3/PPPQB1PP/2KR3R w - - 0 1");
  engine.max_depth = 7;
  Run();
  EXPECT_GT(NullTries(), 0);
  EXPECT_EQ(search_state.null_tries_by_type[1], 0);  // node type 0
  EXPECT_EQ(search_state.null_tries_by_ply[1], 0);
  EXPECT_EQ(search_state.null_tries_by_ply[2], 0);
  EXPECT_GT(search_state.null_tries_by_ply[3], 0);
}

TEST_F(Search, NoNullMoveInPawnEndingsOrAgainstABareKing) {
  const char* fens[] = {
      "8/5kpp/8/p7/8/8/5PPP/6K1 w - - 0 1",    // kings and pawns only
      "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",        // Black has a bare king
      "8/8/2k5/3p4/8/8/8/3BK3 b - - 0 1",      // White has no pawn, Black only one
  };
  for (const char* fen : fens) {
    Load(fen);
    engine.max_depth = 7;
    Run();
    const bool pawn_ending = engine.pos.pawn_count + 2 == engine.pos.men_count;
    const bool bare_king = !engine.pos.present[WHITE] || !engine.pos.present[BLACK];
    if (pawn_ending || bare_king) {
      EXPECT_EQ(NullTries(), 0) << fen;
    } else {
      EXPECT_GT(NullTries(), 0) << fen;
    }
  }
}

// The null move is not a reduced move: below it, the reductions do not depend
// on whatever reduction an earlier move at the same ply left behind.
TEST_F(Search, NullMoveSubtreeIgnoresAnEarlierReductionAtItsPly) {
  int64_t nodes[2] = {};
  for (int i = 0; i < 2; ++i) {
    Load("6k1/1r3pp1/7p/8/8/7P/5PP1/2R3K1 w - - 0 1");
    PrepareDirect(WHITE);
    MoveRootStateTo(3);
    search_state.reduction[2] = 0;                 // the move leading here was not reduced
    search_state.reduction[3] = i == 0 ? 0 : ONE_PLY;  // left by an earlier sibling
    ::Search<WHITE>(3, 10 * ONE_PLY, -2001, -2000, false, 1, true, 0);  // the null move holds
    nodes[i] = search_state.nodes;
  }
  EXPECT_GT(NullTries(), 0);
  EXPECT_EQ(nodes[0], nodes[1]);
}

// ---- Node bounds and table entries ------------------------------------

TEST_F(Search, FailLowNodeReturnsAlphaAndStoresAnUpperBound) {
  // White to move is a rook down: nothing reaches alpha = +5 pawns.
  Load("r3k3/ppp5/8/8/8/8/PPP5/4K3 w - - 0 1");
  PrepareDirect(BLACK);
  MoveRootStateTo(1);
  const NodeResult r = ::Search<WHITE>(1, 3 * ONE_PLY, 5000, 5001, false, 1, true, 0);
  EXPECT_EQ(r.score, 5000);
  EXPECT_EQ(r.pv_end, 1);
  const TableHit hit = ProbeTable(WHITE, 1, 3 * ONE_PLY);
  ASSERT_EQ(hit.result, 1);
  EXPECT_EQ(hit.bound, UPPER);
  EXPECT_EQ(hit.score, 5000);
  EXPECT_EQ(hit.move, 0u);
}

TEST_F(Search, FailHighReturnsTheScoreAboveBeta) {
  // A rook against a queen, but the rook takes the queen at once and the
  // kings are left alone: a draw, far above beta.
  Load("3qk3/8/8/8/8/8/8/3RK3 w - - 0 1");
  PrepareDirect(WHITE);
  MoveRootStateTo(1);
  const NodeResult r = ::Search<WHITE>(1, 3 * ONE_PLY, -2000, -1999, false, 1, true, 0);
  EXPECT_GE(r.score, -1999);
  const TableHit hit = ProbeTable(WHITE, 1, 3 * ONE_PLY);
  ASSERT_EQ(hit.result, 1);
  EXPECT_EQ(hit.bound, LOWER);
  EXPECT_EQ(hit.score, r.score);
}

TEST_F(Search, MaximumPlyReturnsTheStaticEvaluation) {
  Load("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 3");
  PrepareDirect(WHITE);
  MoveRootStateTo(kMaxSearchPly);
  PrepareEvaluation();
  const Score e = Evaluate(BLACK, kMaxSearchPly);
  const NodeResult r = ::Search<BLACK>(kMaxSearchPly, 5 * ONE_PLY, -MATE_SCORE, MATE_SCORE, false, 0, true, 0);
  EXPECT_EQ(r.score, -e);
  EXPECT_EQ(r.pv_end, kMaxSearchPly);
  EXPECT_EQ(search_state.moves_made, 0);
}

TEST_F(Search, QuiescenceMateBoundAndStores) {
  // Beta at or below the mated score returns it at once.
  Load("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  PrepareDirect(WHITE);
  MoveRootStateTo(4);
  NodeResult r = Quiesce<WHITE>(4, 0, 0, false, 2, -MATE_SCORE, 4 - MATE_SCORE, 0);
  EXPECT_EQ(r.score, 4 - MATE_SCORE);
  EXPECT_EQ(r.pv_end, 4);
  EXPECT_EQ(search_state.moves_made, 0);

  // A quiescence node that fails low stores nothing.
  engine.tt->Clear();
  r = Quiesce<WHITE>(4, 0, 0, false, 2, 30000, 30001, 0);
  EXPECT_EQ(r.score, 30000);
  EXPECT_EQ(ProbeTable(WHITE, 4, -10000).result, 0);

  // Mated at a quiescence node in check.
  Load("6k1/5ppp/8/8/8/8/5PPP/3r2K1 w - - 0 1");
  PrepareDirect(BLACK);
  MoveRootStateTo(3);
  r = Quiesce<WHITE>(3, -ONE_PLY, 1, true, 2, -MATE_SCORE, MATE_SCORE, 0);
  EXPECT_EQ(r.score, 3 - MATE_SCORE);
  EXPECT_EQ(r.pv_end, 3);
}

TEST_F(Search, QuiescenceWinsMaterialButNotLosingCaptures) {
  struct Case {
    const char* fen;
    bool gains;  // the best capture wins material
  };
  const Case cases[] = {
      {"4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", true},    // undefended queen
      {"4k3/4p3/3p4/8/8/8/8/3RK3 w - - 0 1", false}, // Rxd6 exd6 loses the rook
  };
  for (const Case& c : cases) {
    Load(c.fen);
    PrepareDirect(WHITE);
    MoveRootStateTo(2);
    PrepareEvaluation();
    const Score stand = Evaluate(WHITE, 2);
    const NodeResult r = Quiesce<WHITE>(2, 0, 0, false, 2, -MATE_SCORE, MATE_SCORE, 0);
    if (c.gains) {
      EXPECT_GT(r.score, stand + 5000) << c.fen;
    } else {
      EXPECT_EQ(r.score, stand) << c.fen;
    }
  }
}

// ---- Test-suite mode -------------------------------------------------------

TEST_F(Search, TestModeSolvesWithThreeConsecutiveExpectedMoves) {
  Load("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  Move rxd5 = 0;
  ASSERT_TRUE(ParseMove(engine.Current(), WHITE, "Rxd5", &rxd5));
  test_move_list.Add(rxd5, false);
  engine.max_depth = 12;
  const SearchResult r = Run(false, /*test=*/true);
  EXPECT_TRUE(test_solved);
  EXPECT_EQ(r.best_move, rxd5);
  EXPECT_EQ(r.depth, 5);  // solved at the first iteration allowed to
  EXPECT_NE(out_.find("\n+  5  "), std::string::npos) << out_;

  // An avoided move that is not chosen solves at the end.
  Load("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  Move kf2 = 0;
  ASSERT_TRUE(ParseMove(engine.Current(), WHITE, "Kf2", &kf2));
  test_move_list.Clear();
  test_move_list.Add(kf2, true);
  test_solved = false;
  engine.max_depth = 4;
  Run(false, true);
  EXPECT_TRUE(test_solved);
}

// The reply to ponder on comes from the line whether or not it is shown.
TEST_F(Search, PredictsTheReplyWithoutShowingTheLine) {
  Load("r2qr1k1/1b1nbppp/p2p1n2/1p2p3/3PP3/1BN1BN1P/PP3PP1/R2QR1K1 w - - 0 14");
  show_pv = false;
  engine.predicted_move = 0;
  engine.max_depth = 5;
  const SearchResult r = Run();
  show_pv = true;
  ASSERT_GE(r.pv_end, 2);
  EXPECT_NE(engine.predicted_move, 0u);
  EXPECT_EQ(engine.predicted_move, engine.pv[0][1].move);
}

// ---- Time ------------------------------------------------------------------

TEST_F(Search, TimedSearchStopsWithinItsBudget) {
  Load("r2qr1k1/1b1nbppp/p2p1n2/1p2p3/3PP3/1BN1BN1P/PP3PP1/R2QR1K1 w - - 0 14");
  StdinPipe quiet_input;  // nothing arrives while it thinks
  engine.search_type = SEARCH_FIXED_TIME;
  engine.fixed_time = 60;
  engine.poll_interval = 2000;
  const SearchResult r = Run();
  // 0.6 s a move less the margin for the way to the interface.
  EXPECT_EQ(engine.time_per_move, 54u);
  EXPECT_FALSE(engine.searching);
  EXPECT_GE(r.time, 54);
  // The budget plus the time of one poll interval (a few centiseconds even
  // in a checked build), with room for a busy machine.
  EXPECT_LE(r.time, 54 + 25);
  EXPECT_GE(r.depth, 2);
  EXPECT_NE(r.best_move, 0u);
}

// Under a clock no iteration starts once half of the move's time is used:
// either the search ended after an iteration that finished past half of its
// time, or the iteration the clock cut off had started before that point.
TEST_F(Search, ClockSearchStartsNoIterationPastHalfItsTime) {
  const char* const positions[] = {
      "r2qr1k1/1b1nbppp/p2p1n2/1p2p3/3PP3/1BN1BN1P/PP3PP1/R2QR1K1 w - - 0 14",
      "1qr3k1/p2nbppp/bp2p3/3p4/3P4/1P2PNP1/P2Q1PBP/1N2R1K1 b - - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
  };
  const std::regex line(R"(^(\d+) -?\d+ (\d+) \d+ )");
  for (const char* fen : positions) {
    SCOPED_TRACE(fen);
    Load(fen);
    StdinPipe quiet_input;
    engine.search_type = SEARCH_INCREMENT;
    engine.increment = 40;  // about 0.4 s a move
    engine.clock[engine.engine_clock] = 1000;
    engine.poll_interval = 2000;
    xboard_mode = true;  // iteration lines carry centiseconds
    const SearchResult r = Run();
    xboard_mode = false;
    const uint32_t budget = engine.time_per_move;
    ASSERT_GT(budget, 20u);
    // The time of the last finished iteration, and whether it re-searched
    // after leaving its window ("++" or "--" first): a re-search that ends
    // on its bound counts as a fail low, after which the search goes on.
    int last_time = -1;
    bool re_searched = false, window_left = false;
    std::istringstream lines(out_);
    for (std::string text; std::getline(lines, text);) {
      std::smatch m;
      if (std::regex_search(text, m, line)) {
        last_time = std::stoi(m[2]);
        re_searched = window_left;
        window_left = false;
      } else if (text.rfind("++ ", 0) == 0 || text.rfind("-- ", 0) == 0) {
        window_left = true;
      }
    }
    ASSERT_GE(last_time, 0) << out_;
    if (engine.timed_out) {
      if (!re_searched) {
        EXPECT_LE(uint32_t(last_time) * 2, budget) << out_;
      }
    } else
      EXPECT_GT(uint32_t(r.time) * 2, budget) << out_;
    EXPECT_LE(uint32_t(r.time), budget + 25);
  }
}

// A score that drops at iteration 7 in this position gives the move more time
// under a clock, up to five times the base.
TEST_F(Search, FailLowExtendsTheTimeUnderAClock) {
  Load("7r/1p2k3/2bpp3/p3np2/P1PR4/2N2PP1/1P4K1/3B4 b - - 0 1");
  StdinPipe quiet_input;
  engine.search_type = SEARCH_INCREMENT;
  engine.increment = 0;
  // About 1.2 s: time for iteration 7 even in a sanitizer build on a busy machine.
  engine.clock[engine.engine_clock] = 6000;
  engine.poll_interval = 2000;
  Run();
  EXPECT_NE(out_.find("\nFail-low, fail-low diff="), std::string::npos) << out_;
  EXPECT_GT(engine.time_per_move, base_time_per_move);
  EXPECT_LE(engine.time_per_move, 5 * base_time_per_move);
}

TEST_F(Search, MoveNowStopsTheSearch) {
  Load("r2qr1k1/1b1nbppp/p2p1n2/1p2p3/3PP3/1BN1BN1P/PP3PP1/R2QR1K1 w - - 0 14");
  StdinPipe input;
  ASSERT_TRUE(input.Write("?\n"));
  engine.search_type = SEARCH_FIXED_TIME;
  engine.fixed_time = 100000;
  engine.poll_interval = 5000;
  const SearchResult r = Run();
  EXPECT_FALSE(engine.timed_out);
  EXPECT_LT(r.time, 100000);
  EXPECT_NE(r.best_move, 0u);
}

}  // namespace
}  // namespace searchtest
