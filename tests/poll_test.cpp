// The input poll of a running search: what acts at once, what stops the
// search, what waits for the search to end; and lines during pondering.
#include <gtest/gtest.h>

#include <cstring>

#include "base/clock.h"
#include "engine/timecontrol.h"
#include "frontend_fixture.h"

namespace {

// Each test resets the front end, puts the engine's global state in one of three search modes,
// feeds text through a pipe standing in for standard input, and calls PollInput once or more. What
// it returns, prints and leaves in the globals is then checked. The mode helpers only set flags
// and the start time; no search runs, so a test can change single fields between the helper and
// the poll. The last test goes on into the main loop, to show that a command put off by the poll
// is run there.
class Poll : public testing::Test {
 protected:
  void SetUp() override { ResetFrontEnd(); }
  void TearDown() override { ResetFrontEnd(); }

  // The limit of 100000 centiseconds is far beyond the length of a test, so a poll stops only for
  // its input unless the test shortens the limit.
  void TimedSearch() {
    engine.searching = true;
    engine.infinite = false;
    engine.time_per_move = 100000;
    search_start = NowCentiseconds();
  }
  void Analysis() {
    engine.searching = true;
    engine.infinite = true;
    engine.analysis_mode = true;
    force_mode = false;
    search_start = NowCentiseconds();
  }
  // Differs from Analysis() in analysis_mode; engine.pondering is left alone, so a test that
  // depends on it must set it.
  void Pondering() {
    engine.searching = true;
    engine.infinite = true;
    engine.analysis_mode = false;
  }
  // Polls with `text` waiting on standard input; returns what was printed.
  std::string PollWith(const std::string& text, bool* stop, bool close = false) {
    StdinPipe in;
    EXPECT_TRUE(in.Write(text));
    if (close) in.Close();
    // Capturing starts just before the poll, so the returned text holds only what the poll
    // printed.
    testing::internal::CaptureStdout();
    *stop = PollInput(search_progress);
    return testing::internal::GetCapturedStdout();
  }
};

}  // namespace

TEST_F(Poll, StoppedSearchStopsAtOnce) {
  EXPECT_TRUE(PollInput(search_progress));
}

TEST_F(Poll, TimedSearchRunsOutOfTime) {
  TimedSearch();
  engine.time_per_move = 50;
  // 60 centiseconds have gone by against a limit of 50.
  search_start = NowCentiseconds() - 60;
  EXPECT_TRUE(PollInput(search_progress));
  EXPECT_FALSE(engine.searching);
  EXPECT_TRUE(engine.timed_out);
}

TEST_F(Poll, FixedDepthSearchHasNoTimeLimit) {
  TimedSearch();
  engine.search_type = SEARCH_FIXED_DEPTH;
  engine.time_per_move = 50;
  search_start = NowCentiseconds() - 60;
  bool stop = true;
  PollWith("", &stop);
  EXPECT_FALSE(stop);
  EXPECT_TRUE(engine.searching);
}

TEST_F(Poll, QuestionMarkMovesNowOtherLinesWait) {
  TimedSearch();
  bool stop = false;
  PollWith("sd 5\n", &stop);
  EXPECT_FALSE(stop);
  // The reset leaves the depth at 6; running "sd 5" would have made it 5.
  EXPECT_EQ(engine.max_depth, 6);  // not run during the engine's own search
  EXPECT_TRUE(CommandQueued());
  PollWith("?\n", &stop);
  EXPECT_TRUE(stop);
  EXPECT_FALSE(engine.searching);
  EXPECT_FALSE(engine.timed_out);
  // The question mark overtook the queued line without discarding it.
  EXPECT_EQ(TakeCommandLine(), "sd 5");
}

TEST_F(Poll, AnalysisStatusLine) {
  Analysis();
  xboard_mode = true;
  search_progress.nodes = 123456;
  search_progress.depth = 7;
  search_progress.moves_left = 12;
  search_progress.moves_total = 20;
  std::strcpy(search_progress.current_move, "Nf3");
  bool stop = true;
  std::string out = PollWith(".\n", &stop);
  EXPECT_FALSE(stop);
  EXPECT_TRUE(engine.searching);
  // The tail and the prefix are checked separately, leaving whatever stands between them open.
  EXPECT_NE(out.find(" 123456 7 12 20 Nf3\n"), std::string::npos) << out;
  EXPECT_EQ(out.rfind("stat01: ", 0), 0u) << out;
}

TEST_F(Poll, CommandsThatRunDuringAnalysis) {
  Analysis();
  bool stop = true;
  PollWith("time 500\n", &stop);
  EXPECT_FALSE(stop);
  EXPECT_TRUE(engine.searching);
  EXPECT_EQ(engine.clock[engine.engine_clock], 500u);
  EXPECT_EQ(state, ST_ANALYZE);  // analysis goes on
}

TEST_F(Poll, OtherCommandsStopTheSearchAndWait) {
  Analysis();
  bool stop = false;
  PollWith("sd 5\n", &stop);
  EXPECT_TRUE(stop);
  EXPECT_FALSE(engine.searching);
  EXPECT_FALSE(engine.infinite);
  EXPECT_EQ(state, ST_RUN_COMMAND);
  EXPECT_EQ(deferred_handler, &SdCommand);
  EXPECT_EQ(engine.max_depth, 6);
  // Guards the read of words[1] below.
  ASSERT_GE(word_count, 2);
  EXPECT_STREQ(words[1], "5");  // kept for the deferred run
}

TEST_F(Poll, UnreadableWordDuringAnalysisKeepsSearching) {
  Analysis();
  bool stop = true;
  std::string out = PollWith("xyz\n", &stop);
  EXPECT_FALSE(stop);
  EXPECT_EQ(state, ST_ANALYZE);
  EXPECT_EQ(out, "\n\nERROR- Unrecognized command(1)\nType 'help' to see a list of the supported commands.\n");
}

TEST_F(Poll, UnreadableWordWhilePondering) {
  Pondering();
  bool stop = true;
  std::string out = PollWith("xyz\n", &stop);
  EXPECT_FALSE(stop);
  EXPECT_EQ(state, ST_IDLE);
  EXPECT_EQ(out,
            "\nERROR- Invalid previous position.\n\nERROR- Unrecognized command(2)\nType 'help' to see a "
            "list of the supported commands.\n");
}

TEST_F(Poll, EndOfInputStopsPonderingAndQuits) {
  Pondering();
  // Set here so that the check for false at the end proves the poll cleared it.
  engine.pondering = true;
  bool stop = false;
  PollWith("", &stop, true);
  EXPECT_TRUE(stop);
  EXPECT_EQ(state, ST_QUIT);
  EXPECT_FALSE(engine.pondering);
}

TEST_F(Poll, MainLoopRunsTheDeferredCommandAfterTheSearch) {
  // Pondering, so that the loop reads input after the command instead of
  // analysing again; Xboard mode, so it shows no board.
  Pondering();
  xboard_mode = true;
  // PollWith would drop its pipe on return; this one must last until the main loop has read
  // "quit".
  StdinPipe in;
  ASSERT_TRUE(in.Write("sd 5\n"));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(PollInput(search_progress));
  ASSERT_EQ(state, ST_RUN_COMMAND);
  // The search has unwound; the loop runs "sd 5", then reads "quit".
  ASSERT_TRUE(in.Write("quit\n"));
  RunMainLoop();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(engine.max_depth, 5);
  EXPECT_EQ(engine.search_type, SEARCH_FIXED_DEPTH);
  EXPECT_EQ(deferred_handler, nullptr);
  EXPECT_TRUE(quit_requested);
  EXPECT_FALSE(engine.analysis_mode);
}
