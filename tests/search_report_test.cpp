// Tests of the search's report: what Think hands the report it is given
// (every iteration line with its kind, the progress record at each poll,
// the end once), that the report's answer stops the search, that the
// engine prints nothing of its own, and the clock rule of ClockReport.
#include <string>
#include <vector>

#include "base/clock.h"
#include "engine/search_report.h"
#include "engine/timecontrol.h"
#include "search_fixture.h"

namespace searchtest {
namespace {

// Keeps what the search reported; stops at the poll numbered stop_at (0:
// never).
class RecordingReport final : public SearchReport {
 public:
  struct Line {
    int kind;
    int depth;
    int32_t nodes;
  };
  bool MustStop(const SearchProgress& p) override {
    ++polls;
    progress.push_back(p);
    if (stop_at != 0 && polls >= stop_at) {
      engine.searching = false;
      return true;
    }
    return false;
  }
  void Iteration(const IterationReport& l) override { lines.push_back({l.kind, l.depth, l.result.nodes}); }
  void BookMove(const Position&, Color, Move, bool) override { ++book_moves; }
  void Finished(const SearchResult& r, bool) override {
    ++finished;
    finished_nodes = r.nodes;
  }

  int stop_at = 0;
  int polls = 0;
  int book_moves = 0;
  int finished = 0;
  int32_t finished_nodes = -1;
  std::vector<SearchProgress> progress;
  std::vector<Line> lines;
};

using Report = SearchFixture;

SearchResult ThinkWith(SearchReport& report, bool analysis = false) {
  StartSearchFromGame();
  SearchResult r;
  Think(r, engine.Current(), analysis, false, report);
  return r;
}

TEST_F(Report, EveryIterationAndTheEndGoToTheReportAndNothingIsPrinted) {
  // Black to move; the score leaves the window at depth 5 and 6 here.
  Load("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3");
  engine.max_depth = 7;
  engine.poll_interval = 200;
  RecordingReport report;
  testing::internal::CaptureStdout();
  const SearchResult r = ThinkWith(report);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  ASSERT_FALSE(report.lines.empty());
  int fails = 0;
  for (size_t i = 0; i < report.lines.size(); ++i) {
    const RecordingReport::Line& l = report.lines[i];
    if (i > 0) {
      EXPECT_GE(l.depth, report.lines[i - 1].depth);
    }
    if (l.kind == OUTPUT_FAIL_HIGH || l.kind == OUTPUT_FAIL_LOW) {
      ++fails;
      // The failed iteration is searched again and reported again.
      ASSERT_LT(i + 1, report.lines.size());
      EXPECT_EQ(report.lines[i + 1].depth, l.depth);
    } else {
      EXPECT_EQ(l.kind, OUTPUT_NORMAL);
    }
  }
  EXPECT_GT(fails, 0);
  EXPECT_EQ(report.lines.back().kind, OUTPUT_NORMAL);
  EXPECT_EQ(report.lines.back().depth, 7);
  EXPECT_EQ(r.depth, 7);
  EXPECT_EQ(report.finished, 1);
  EXPECT_EQ(report.finished_nodes, r.nodes);

  // The progress record at the polls: growing node counts, the iteration,
  // the root moves and the one being searched.
  ASSERT_GT(report.polls, 10);
  Move legal[kMaxMoves];
  const int moves = GenerateLegal(engine.pos, BLACK, 0, legal);
  for (size_t i = 1; i < report.progress.size(); ++i) {
    const SearchProgress& p = report.progress[i];
    EXPECT_GT(p.nodes, report.progress[i - 1].nodes);
    EXPECT_GE(p.depth, report.progress[i - 1].depth);
    EXPECT_GE(p.depth, 2);
    EXPECT_LE(p.depth, 7);
    EXPECT_EQ(p.moves_total, moves);
    EXPECT_GE(p.moves_left, 1);
    EXPECT_LE(p.moves_left, moves);
    EXPECT_NE(std::string(p.current_move), "");
  }
  EXPECT_LE(report.progress.back().nodes, r.nodes);
}

TEST_F(Report, TheReportsAnswerStopsTheSearch) {
  Load("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3");
  engine.max_depth = 20;
  engine.poll_interval = 500;
  RecordingReport report;
  report.stop_at = 30;
  const SearchResult r = ThinkWith(report);
  EXPECT_EQ(report.polls, 30);  // never asked again once it said stop
  EXPECT_LT(r.depth, 20);
  EXPECT_NE(r.best_move, 0);
  EXPECT_EQ(report.finished, 1);
}

TEST_F(Report, ForcedMoveAndAnalysisReportNoEnd) {
  // One legal move: reported as forced, without a search.
  Load("7k/8/8/8/8/8/6q1/R6K w - - 0 1");
  RecordingReport forced;
  const SearchResult r = ThinkWith(forced);
  ASSERT_EQ(forced.lines.size(), 1u);
  EXPECT_EQ(forced.lines[0].kind, OUTPUT_FORCED);
  EXPECT_EQ(r.status, STATUS_FORCED);
  EXPECT_EQ(forced.polls, 0);
  EXPECT_EQ(forced.finished, 0);

  // Analysis reports its iterations but no end.
  Load("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3");
  engine.max_depth = 4;
  RecordingReport analysis;
  ThinkWith(analysis, true);
  EXPECT_FALSE(analysis.lines.empty());
  EXPECT_EQ(analysis.finished, 0);
  EXPECT_EQ(analysis.book_moves, 0);
}

TEST_F(Report, ClockReportStopsOnlyTheEnginesTimedSearch) {
  struct Case {
    const char* name;
    bool searching;
    bool infinite;
    int search_type;
    uint32_t used;  // centiseconds since the search started
    bool stops;
    bool timed_out;
  };
  const Case cases[] = {
      {"stopped", false, false, SEARCH_FIXED_TIME, 0, true, false},
      {"time left", true, false, SEARCH_FIXED_TIME, 10, false, false},
      {"time used", true, false, SEARCH_FIXED_TIME, 60, true, true},
      {"fixed depth", true, false, SEARCH_FIXED_DEPTH, 60, false, false},
      {"pondering", true, true, SEARCH_FIXED_TIME, 60, false, false},
  };
  for (const Case& c : cases) {
    engine.searching = c.searching;
    engine.infinite = c.infinite;
    engine.timed_out = false;
    engine.search_type = c.search_type;
    engine.time_per_move = 50;
    search_start = NowCentiseconds() - c.used;
    ClockReport clock;
    EXPECT_EQ(clock.MustStop(search_progress), c.stops) << c.name;
    EXPECT_EQ(engine.timed_out, c.timed_out) << c.name;
    EXPECT_EQ(engine.searching, c.searching && !c.stops) << c.name;
  }
  engine.searching = false;
  engine.infinite = false;
}

}  // namespace
}  // namespace searchtest
