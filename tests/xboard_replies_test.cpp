// The Xboard protocol's replies the interfaces rely on: scores from the
// engine's side with the protocol's mate numbers, a refused position and
// what it refuses, nopost, and the budget of a fixed time per move.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "xboard_engine.h"

using xboard_engine::Engine;

// Thinking lines give the score from the engine's side, whichever colour it
// plays, and a mate as 100000 + N moves (negative when it is mated).
TEST(XboardProtocol, ScoresFromTheEngineSideWithMateNumbers) {
  struct Case {
    const char* fen;
    int depth;
    const char* score;  // of the last line before the move; "+" any positive score
  };
  const Case cases[] = {
      {"8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1", 7, "+"},  // Black wins a pawn
      {"4k3/8/8/3K4/8/8/8/7Q w - - 0 1", 9, "100003"},            // White mates in 3
      {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 4, "100001"},      // Black mates in 1
      {"4k3/8/4K3/8/8/8/8/7Q b - - 0 1", 8, "-100002"},           // Black is mated in 2
  };
  const std::regex thinking("(\\+\\+ |-- )?\\d+ (-?\\d+) \\d+ \\d+ .*");
  Engine e;
  for (const Case& c : cases) {
    e.Send("new\nforce\npost\nsd " + std::to_string(c.depth) + "\nsetboard " + c.fen + "\ngo\n");
    ASSERT_TRUE(e.LineStarting("move ", 20000)) << c.fen;
    std::string last;
    for (const std::string& line : e.skipped()) {
      std::smatch m;
      if (std::regex_match(line, m, thinking)) last = m[2];
    }
    if (std::string(c.score) == "+")
      EXPECT_GT(std::atoi(last.c_str()), 0) << c.fen;
    else
      EXPECT_EQ(last, c.score) << c.fen;
  }
  EXPECT_EQ(e.Quit(), 0);
}

// A position the engine cannot accept is reported; until a legal one is set
// no move is played and nothing is searched on the board left behind.
TEST(XboardProtocol, IllegalSetboardRefusesMovesUntilALegalPosition) {
  const char* const illegal[] = {
      "8/8/8/8/8/8/8/8 w - - 0 1",          // an empty board
      "4k3/8/8/8/8/8/8/8 w - - 0 1",        // no White king
      "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",    // the side not to move in check
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP", // no other fields
  };
  Engine e;
  int n = 0;
  for (const char* fen : illegal) {
    // From the initial position, where e2e4 would be legal.
    e.Send(std::string("new\nforce\nsetboard ") + fen + "\n");
    EXPECT_EQ(e.Line(), "tellusererror Illegal position") << fen;
    e.Send("e2e4\ngo\n");
    EXPECT_EQ(e.Line(), "Illegal move: e2e4") << fen;
    EXPECT_EQ(e.Line(), "Error (illegal position): go") << fen;
    // Analysis does not run either.
    e.Send("post\nanalyze\n");
    ASSERT_TRUE(e.Sync(++n));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(e.Sync(++n));
    EXPECT_TRUE(e.skipped().empty()) << fen << ": " << e.skipped().front();
    e.Send("exit\n");
  }
  // A legal position ends the refusal.
  e.Send("force\nsetboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\ne2e4\nsavefen now\n");
  ASSERT_TRUE(e.Sync(++n));
  EXPECT_TRUE(e.skipped().empty()) << e.skipped().front();
  EXPECT_EQ(e.File("now.fen"), "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1\n");
  // So does new, and a refused position during an analysis stops it.
  e.Send("new\npost\nanalyze\n");
  ASSERT_TRUE(e.LineStarting("4 "));
  e.Send(std::string("setboard ") + illegal[0] + "\n");
  ASSERT_TRUE(e.LineStarting("tellusererror Illegal position"));
  ASSERT_TRUE(e.Sync(++n));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(e.Sync(++n));
  EXPECT_TRUE(e.skipped().empty()) << e.skipped().front();
  e.Send("exit\nnew\nforce\ne4\nsavefen now\n");
  ASSERT_TRUE(e.Sync(++n));
  EXPECT_EQ(e.File("now.fen"), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n");
  EXPECT_EQ(e.Quit(), 0);
}

// nopost hides the thinking lines that post shows, also during a search.
TEST(XboardProtocol, NopostHidesTheThinking) {
  Engine e;
  e.Send("new\npost\nsd 5\ngo\n");
  ASSERT_TRUE(e.LineStarting("move "));
  EXPECT_FALSE(e.skipped().empty());
  e.Send("new\nnopost\nsd 5\ngo\n");
  ASSERT_TRUE(e.LineStarting("move "));
  EXPECT_TRUE(e.skipped().empty()) << e.skipped().front();
  e.Send("new\npost\nanalyze\n");
  ASSERT_TRUE(e.LineStarting("4 "));
  e.Send("nopost\n");
  ASSERT_TRUE(e.Sync(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(e.Sync(2));
  EXPECT_TRUE(e.skipped().empty()) << e.skipped().front();
  e.Send("exit\n");
  EXPECT_EQ(e.Quit(), 0);
}

// A fixed time per move is the interface's limit: the engine's budget for
// st 1 leaves a margin inside the second for the way to the interface.
TEST(XboardProtocol, FixedTimePerMoveEndsInsideTheLimit) {
  Engine e;
  e.Send("new\nst 1\ntime 100\notim 100\ngo\n");
  ASSERT_TRUE(e.LineStarting("move ", 20000));
  ASSERT_TRUE(e.Sync());
  const std::string log = e.Log();
  const size_t at = log.rfind("\nTime/Move= ");
  ASSERT_NE(at, std::string::npos) << log;
  const double budget = std::atof(log.c_str() + at + 12);
  EXPECT_GT(budget, 0.8) << log.substr(at, 40);
  EXPECT_LE(budget, 0.95) << log.substr(at, 40);
}
