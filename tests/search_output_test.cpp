// Tests of the search output: the principal-variation text (numbering, line
// breaks, origin marks, an illegal first move), the console, interface and
// chess-server forms of an iteration line, the displayed point of view, and
// the statistics.
#include "engine/search_output.h"
#include "search_fixture.h"

namespace searchtest {
namespace {

using SearchOutput = SearchFixture;

// Fills row 0 with the moves (SAN) played from the current position.
int SetLine(const std::vector<std::string>& sans, std::vector<uint8_t> marks = {}) {
  GamePosition g = engine.Current();
  for (size_t i = 0; i < sans.size(); ++i) {
    Move m = 0;
    EXPECT_TRUE(ParseMove(g, Color(g.side), sans[i].c_str(), &m)) << sans[i];
    engine.pv[0][i] = PvEntry{i < marks.size() ? marks[i] : uint8_t(0), m};
    Position p;
    BuildPosition(g, p);
    Make(p, 0, m);
    GamePosition next;
    StorePosition(p, next);
    next.side = 1 - g.side;
    g = next;
  }
  return int(sans.size());
}

TEST_F(SearchOutput, PvTextNumbersMovesForEitherSide) {
  struct Case {
    const char* fen;
    int number;
    std::vector<std::string> moves;
    const char* text;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, {"e4", "e5", "Nf3"}, "1. e4 e5 2. Nf3"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 1, {"c5", "Nf3", "d6"},
       "1. ... c5 2. Nf3 d6"},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 40, {"Rd8#"}, "40. Rd8+"},
  };
  for (const Case& c : cases) {
    Load(c.fen);
    engine.root_side = Side();
    const int e = SetLine(c.moves);
    EXPECT_EQ(std::string(PVText(c.number, e, engine.pv[0])), c.text);
    // The position is left as it was.
    EXPECT_EQ(main_thread.key, engine.Current().key);
  }
}

TEST_F(SearchOutput, PvTextBreaksConsoleLinesAfterSevenMoves) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  engine.root_side = WHITE;
  const std::vector<std::string> moves = {"Nf3", "Nf6", "Ng1", "Ng8", "Nc3", "Nc6", "Nb1", "Nb8", "e3"};
  const int e = SetLine(moves);
  const std::string pad(22, ' ');
  EXPECT_EQ(std::string(PVText(1, e, engine.pv[0])),
            "1. Nf3 Nf6 2. Ng1 Ng8 3. Nc3 Nc6 4. Nb1 Nb8\n" + pad + " 5. e3");
  xboard_mode = true;  // the interface gets one line
  EXPECT_EQ(std::string(PVText(1, e, engine.pv[0])), "1. Nf3 Nf6 2. Ng1 Ng8 3. Nc3 Nc6 4. Nb1 Nb8 5. e3");
}

TEST_F(SearchOutput, PvTextMarksAndStopsAtAnIllegalMove) {
  Load("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  engine.root_side = WHITE;
  // Table marks are printed unmarked and cleared; tablebase marks show.
  int e = SetLine({"Rd7", "Kf8", "Rd8+"}, {1, 3, 5});
  EXPECT_EQ(std::string(PVText(7, e, engine.pv[0])), "7. Rd7 Kf8{EGTB} 8. Rd8#");
  EXPECT_EQ(engine.pv[0][0].mark, 0);
  e = SetLine({"Rd7", "Kf8"}, {4, 4});
  EXPECT_EQ(std::string(PVText(7, e, engine.pv[0])), "7. Rd7! Kf8!");

  // A later move that is not legal ends the text.
  e = SetLine({"Rd7", "Kf8"});
  engine.pv[0][2] = PvEntry{0, engine.pv[0][0].move};  // the rook no longer stands on d1
  EXPECT_EQ(std::string(PVText(7, 3, engine.pv[0])), "7. Rd7 Kf8");

  // An illegal first move.
  engine.pv[0][0] = PvEntry{0, engine.pv[0][1].move};  // a Black move with White to move
  testing::internal::CaptureStdout();
  const std::string text = PVText(7, 2, engine.pv[0]);
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(text, "ERROR- 1st move in variation is not a LEGAL move.");
  EXPECT_NE(console.find("\nERROR- !!\n"), std::string::npos);
}

SearchResult Result(Score score, int time, int nodes, int pv_end) {
  SearchResult r;
  r.score = score;
  r.time = time;
  r.nodes = nodes;
  r.pv_end = pv_end;
  return r;
}

TEST_F(SearchOutput, ConsoleLinesByKind) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  engine.root_side = WHITE;
  search_state.root_move_number = 1;
  const int e = SetLine({"e4", "e5"});
  struct Case {
    int kind;
    Score score;
    int time;
    bool test;
    int plies;
    const char* text;
  };
  const Case cases[] = {
      {OUTPUT_NORMAL, 123, 4567, false, 0, "\n   7  00:00:45   0.12  1. e4 e5"},
      {OUTPUT_NORMAL, -1500, 0, true, 0, "\n+  7  00:00:00  -1.50  1. e4 e5"},
      {OUTPUT_NORMAL, 12346, 360000, false, 0, "\n   7  01:00:00  12.35  1. e4 e5"},
      {OUTPUT_NORMAL, -12346, 9000000, false, 0, "\n   7  001:01:00:00 -12.35  1. e4 e5"},
      {OUTPUT_MATE, 999994, 100, false, 5, "\n   7  00:00:01  MAT-3  1. e4 e5"},
      {OUTPUT_MATE, -999994, 100, false, 4, "\n   7  00:00:01  MAT-2  1. e4 e5"},
      {OUTPUT_FAIL_HIGH, 500, 200, false, 0, "\n   7  00:00:02   +.++  1. e4!!"},
      {OUTPUT_FAIL_LOW, -500, 200, false, 0, "\n   7  00:00:02   -.--  1. e4 e5"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    Output(c.test, WHITE, 7, Result(c.score, c.time, 1000, e), c.kind, c.plies);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
  }

  // Black to move at the root: the fail-high line shows "...".
  Load("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  engine.root_side = BLACK;
  SetLine({"c5"});
  testing::internal::CaptureStdout();
  Output(false, BLACK, 9, Result(-300, 0, 10, 1), OUTPUT_FAIL_HIGH, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n   9  00:00:00   +.++  1. ... c5!!");

  // Nothing while posting is off.
  show_pv = false;
  testing::internal::CaptureStdout();
  Output(false, BLACK, 9, Result(-300, 0, 10, 1), OUTPUT_NORMAL, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(SearchOutput, InterfaceAndChessServerLines) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  engine.root_side = WHITE;
  search_state.root_move_number = 1;
  const int e = SetLine({"d4", "d5"});
  xboard_mode = true;
  struct Case {
    int kind;
    int depth;
    Score score;
    int ics;
    bool connected;
    const char* text;
  };
  const Case cases[] = {
      {OUTPUT_NORMAL, 8, 1239, 1, true, "8 123 250 5000 1. d4 d5\n"},
      {OUTPUT_NORMAL, 9, -1239, 0, true, "9 -123 250 5000 1. d4 d5\n"},
      {OUTPUT_NORMAL, 9, 1239, 1, false, "9 123 250 5000 1. d4 d5\n"},
      {OUTPUT_NORMAL, 9, 1239, 1, true, "9 123 250 5000 1. d4 d5\ntellall  1.24 / 9, nps=2000 PV: 1. d4 d5\n"},
      // Mate in 5 (9 plies): the interface's mate number.
      {OUTPUT_MATE, 10, 999989, 2, true,
       "10 100005 250 5000 1. d4 d5\ntellothers 999.99 / 10, nps=2000 PV: 1. d4 d5\n"},
      {OUTPUT_FAIL_HIGH, 9, 700, 1, true, "++ 9 70 250 5000 1. d4 d5\n"},
      {OUTPUT_FAIL_LOW, 9, -700, 1, true, "-- 9 -70 250 5000 1. d4 d5\n"},
  };
  for (const Case& c : cases) {
    ics_mode = c.ics;
    ics_connected = c.connected;
    testing::internal::CaptureStdout();
    Output(false, WHITE, c.depth, Result(c.score, 250, 5000, e), c.kind, c.kind == OUTPUT_MATE ? 9 : 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
  }
  // Without time the server line has no speed.
  ics_mode = 1;
  ics_connected = true;
  testing::internal::CaptureStdout();
  Output(false, WHITE, 9, Result(1239, 0, 5000, e), OUTPUT_NORMAL, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "9 123 0 5000 1. d4 d5\ntellall  1.24 / 9, PV: 1. d4 d5\n");
}

// The interface reads every score from the engine's side (the side to move
// at the root) unless pov-display says otherwise, and a mate as 100000 + N
// moves, negative when the engine is mated. Scores are White's view as the
// search reports them: a mate line one nearer the root side's loss.
TEST_F(SearchOutput, InterfaceScoresAreTheEnginesWithMateDistances) {
  xboard_mode = true;
  struct Case {
    const char* fen;
    std::vector<std::string> line;
    int pov;
    int kind;
    Score score;
    int plies;
    const char* start;  // of the interface line
  };
  const char* white = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const char* black = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
  const Case cases[] = {
      {white, {"d4"}, 0, OUTPUT_NORMAL, 2840, 0, "7 284 "},
      {black, {"c5"}, 0, OUTPUT_NORMAL, -2840, 0, "7 284 "},
      {black, {"c5"}, 0, OUTPUT_NORMAL, 2840, 0, "7 -284 "},
      {black, {"c5"}, 0, OUTPUT_FAIL_LOW, 2840, 0, "-- 7 -284 "},
      // Mate in 3 by White, in 2 by Black; White mated in 2, Black in 1.
      {white, {"d4"}, 0, OUTPUT_MATE, 999993, 5, "7 100003 "},
      {black, {"c5"}, 0, OUTPUT_MATE, -999995, 3, "7 100002 "},
      {white, {"d4"}, 0, OUTPUT_MATE, -999996, 4, "7 -100002 "},
      {black, {"c5"}, 0, OUTPUT_MATE, 999998, 2, "7 -100001 "},
      // A fail high in the mate band: its distance from the score.
      {black, {"c5"}, 0, OUTPUT_FAIL_HIGH, -999996, 0, "++ 7 100002 "},
      // An explicit pov-display holds: White's loss is Black's gain.
      {black, {"c5"}, 1, OUTPUT_NORMAL, -2840, 0, "7 284 "},
      {white, {"d4"}, 1, OUTPUT_MATE, 999993, 5, "7 -100003 "},
  };
  for (const Case& c : cases) {
    Load(c.fen);
    engine.root_side = Side();
    engine.pov_display = c.pov;
    const int e = SetLine(c.line);
    testing::internal::CaptureStdout();
    Output(false, Side(), 7, Result(c.score, 250, 5000, e), c.kind, c.plies);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(c.start, 0), 0u) << out;
  }
}

TEST_F(SearchOutput, DisplayedScoreFollowsThePointOfView) {
  struct Case {
    int pov;
    Color root;
    Score shown;  // of the White-view score 400
  };
  const Case cases[] = {
      {0, WHITE, 400}, {0, BLACK, 400}, {1, WHITE, -400}, {1, BLACK, -400},
      {2, WHITE, 400}, {2, BLACK, -400}, {3, WHITE, -400}, {3, BLACK, 400},
  };
  for (const Case& c : cases) {
    engine.pov_display = c.pov;
    EXPECT_EQ(DisplayedScore(400, c.root), c.shown) << c.pov << " " << c.root;
  }
  // In Xboard mode the side to move's view unless the setting says otherwise.
  xboard_mode = true;
  const Case xboard_cases[] = {{0, WHITE, 400}, {0, BLACK, -400}, {1, WHITE, -400}, {3, BLACK, 400}};
  for (const Case& c : xboard_cases) {
    engine.pov_display = c.pov;
    EXPECT_EQ(DisplayedScore(400, c.root), c.shown) << "xboard " << c.pov << " " << c.root;
  }
}

TEST_F(SearchOutput, StatisticsSetThePollIntervalAndReportLongSearches) {
  SearchResult r = Result(0, 200, 1000000, 1);
  r.qnodes = 250000;
  r.branching = 2.5;
  engine.search_type = SEARCH_FIXED_TIME;
  engine.time_per_move = 50;
  search_state.max_ply = 17;
  search_state.poll_count = 3;
  testing::internal::CaptureStdout();
  PrintStatistics(r, true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(engine.poll_interval, 5000u);  // a hundredth of 500000 nodes per second
  EXPECT_NE(out.find("\n    time:2 nodes:1000000 qnodes:250000 (25.00%) nps:500000 abf:2.50  "), std::string::npos)
      << out;
  EXPECT_NE(out.find("\n    Max depth: 17  timeout: 3, check nodes: 5000"), std::string::npos) << out;
  EXPECT_NE(out.find("\nERROR- Search time was too long: time: 200, time/move: 50\n"), std::string::npos) << out;

  // Within the budget plus a second no complaint; fixed depth never, nor a
  // search that did not run against the clock (pondering stopped by a command).
  struct Quiet {
    int type;
    uint32_t time_per_move;
    bool timed;
  };
  for (const Quiet& q : {Quiet{SEARCH_FIXED_TIME, 100, true}, Quiet{SEARCH_FIXED_DEPTH, 10, true},
                         Quiet{SEARCH_FIXED_TIME, 50, false}}) {
    engine.search_type = q.type;
    engine.time_per_move = q.time_per_move;
    testing::internal::CaptureStdout();
    PrintStatistics(r, q.timed);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("too long"), std::string::npos) << q.type << q.timed;
  }
}

}  // namespace
}  // namespace searchtest
