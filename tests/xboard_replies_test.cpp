// The Xboard protocol's replies the interfaces rely on: scores from the
// engine's side with the protocol's mate numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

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
