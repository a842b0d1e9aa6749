// eval-test through the real program: every position scored unchanged and
// in its three mirror images, the results file with its name rules, and the
// current position the run leaves behind.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "command_runs.h"
#include "e2e.h"

namespace {

using command_runs::Contains;
using command_runs::FileText;

constexpr char kPositions[] =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;\n"
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\n"
    "8/8/8/8 w - -\n"
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - bm Rxb2;\n"
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6;\n";

}  // namespace

TEST(EvalTestCommand, MirroredPositionsScoreAlike) {
  const e2e::Result r = command_runs::RunLines("eval-test pos sym\nsavefen after\n", {{"pos.epd", kPositions}});
  ASSERT_TRUE(r.HasFile("sym.evl")) << r.out;
  const std::string evl = FileText(r, "sym.evl");
  const std::string banner(73, '=');
  EXPECT_TRUE(evl.rfind(banner + "\nFile: sym\nDate: ", 0) == 0) << evl.substr(0, 100);
  // The unreadable line is skipped by its line number and is no position.
  EXPECT_TRUE(Contains(evl, "\nERROR- Line 3: fen incorrect- Skipping..."));
  EXPECT_TRUE(Contains(r.out, "\nERROR- Line 3: fen incorrect- Skipping..."));
  EXPECT_FALSE(Contains(evl, "BAD"));
  // Each entry shows the same score four times and mirrored castling terms.
  const std::regex entry(
      "\nTest #:(\\d): OK\n[^\n]+\nscore= (-?\\d+)  top-bottom: \\2  left-right: \\2  LRTB: \\2"
      "\ncastling scores: 00= (-?\\d+)  TB: \\3  LR: (-?\\d+)  LRTB: \\4\n");
  std::string numbers;
  for (auto it = std::sregex_iterator(evl.begin(), evl.end(), entry); it != std::sregex_iterator(); ++it)
    numbers += (*it)[1].str();
  EXPECT_EQ(numbers, "1234") << evl;
  EXPECT_TRUE(Contains(evl, "\nscore= 0  top-bottom: 0  left-right: 0  LRTB: 0")) << "the initial position";
  EXPECT_TRUE(Contains(evl, "\n Of the 4 positions tested, 4 were OK, while 0 FAILED.\n" + std::string(52, '=') +
                                std::string(12, '=') + "\n\n"));
  // The last position mirrored left to right stays the current one.
  EXPECT_EQ(FileText(r, "after.fen").substr(0, 51), "k3rr2/1pp3pp/p1Nbqnn1/3Np3/4Pp2/1Q3P2/P4BPP/1KR4R w");
}
