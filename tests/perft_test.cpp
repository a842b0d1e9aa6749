// Perft: published node counts of the standard positions at every depth,
// the per-type counters against published breakdowns, the display, the
// enumeration sums and the perf speed test.
#include <sys/wait.h>
#include <unistd.h>

#include "board_test_util.h"
#include "engine/perft.h"

using namespace board_test;

namespace {

// One position and its node counts; counts[i] belongs to depth i + 1. Keep checked_depth between 1
// and the size of counts, since the test reads counts[depth - 1].
struct PerftCase {
  const char* name;
  const char* fen;
  std::vector<uint64_t> counts;  // depth 1, 2, ...
  int checked_depth;             // deepest depth run in checked (sanitizer) builds
};

// A static inside the function is built on the first call, so the list is ready whenever the
// parameter generator asks for it, whatever the order in which file-scope objects are initialized.
const std::vector<PerftCase>& PerftCases() {
  static const std::vector<PerftCase> cases = {
      {"Start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       {20, 400, 8902, 197281, 4865609, 119060324}, 4},
      {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       {48, 2039, 97862, 4085603, 193690690}, 4},
      {"RookEndgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624, 11030083}, 5},
      {"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
       {6, 264, 9467, 422333, 15833292}, 4},
      {"Discovered", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487, 89941194},
       4},
      {"Middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
       {46, 2079, 89890, 3894594, 164075551}, 3},
  };
  return cases;
}

class PerftCounts : public testing::TestWithParam<PerftCase> {};

// Reads the global counters left by the latest RunPerft. The ply counts from zero, so the moves of
// depth 1 are at ply 0.
uint64_t Slot(Color c, int ply, int slot) { return perft_counts[c][ply][slot]; }

}  // namespace

TEST_P(PerftCounts, MatchPublishedCountsAtEveryDepth) {
  const PerftCase& c = GetParam();
  const GamePosition g = Game(c.fen);
  // Checked builds stop at a smaller depth; otherwise the run goes as deep as the list has counts.
  const int depth = kChecks ? c.checked_depth : int(c.counts.size());
  // One run at the full depth: the counters of ply i hold the count of
  // depth i + 1, so every shallower depth is checked too.
  const uint64_t nodes = RunPerft(g, depth);
  EXPECT_EQ(perft_mismatches, 0u);
  EXPECT_EQ(nodes, c.counts[depth - 1]);
  // EnumerationCount takes a ply, hence d - 1: depth 3 of the start position is ply 2 and must
  // give 8902.
  for (int d = 1; d <= depth; ++d) EXPECT_EQ(EnumerationCount(d - 1), c.counts[d - 1]) << "depth " << d;
  uint64_t total = 0;
  for (int d = 0; d < depth; ++d) total += c.counts[d];
  // The total covers all depths, not just the deepest. For the start position to depth 3 it would
  // be 20 + 400 + 8902 = 9322.
  EXPECT_EQ(EnumerationTotal(), total);
}

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(StandardPositions, PerftCounts, testing::ValuesIn(PerftCases()),
                         [](const testing::TestParamInfo<PerftCase>& info) { return info.param.name; });

TEST(PerftCounters, PublishedBreakdownWithCastlingEnPassantAndPromotions) {
  // Published per-depth breakdown of the promotions position: captures
  // (e.p. and capture-promotions included), e.p., castles, promotions.
  struct Depth {
    // The published figures overlap: a promotion that captures is in both captures and promotions,
    // and an en passant capture is in captures too. The slots do not overlap, so the checks below
    // have to add several of them to reach a figure.
    uint64_t nodes, captures, ep, castles, promotions;
  } published[] = {{6, 0, 0, 0, 0}, {264, 87, 0, 6, 48}, {9467, 1021, 4, 0, 120}, {422333, 131393, 0, 7795, 60032}};
  const int depth = kChecks ? 3 : 4;
  RunPerft(Game("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"), depth);
  for (int ply = 0; ply < depth; ++ply) {
    // White moves first in this position, so even plies are White's and odd plies Black's.
    const Color mover = ply % 2 == 0 ? WHITE : BLACK;
    uint64_t nodes = 0;
    // The eight slots together must give the node count, so each move has to be counted in exactly
    // one of them. The side that is not to move must have zero in every slot of that ply.
    for (int s = 0; s < 8; ++s) {
      nodes += Slot(mover, ply, s);
      EXPECT_EQ(Slot(Opponent(mover), ply, s), 0u) << "ply " << ply << " slot " << s;
    }
    const Depth& d = published[ply];
    EXPECT_EQ(nodes, d.nodes) << ply;
    // Three separate slots make up the published captures: plain ones, en passant and capturing
    // promotions.
    EXPECT_EQ(Slot(mover, ply, SLOT_CAPTURE) + Slot(mover, ply, SLOT_ENPASSANT) + Slot(mover, ply, SLOT_PCAPTURE),
              d.captures)
        << ply;
    EXPECT_EQ(Slot(mover, ply, SLOT_ENPASSANT), d.ep) << ply;
    EXPECT_EQ(Slot(mover, ply, SLOT_CASTLED_KS) + Slot(mover, ply, SLOT_CASTLED_QS), d.castles) << ply;
    // SLOT_PCAPTURE is added here a second time on purpose, because a capturing promotion is also
    // a promotion.
    EXPECT_EQ(Slot(mover, ply, SLOT_PROMOTION) + Slot(mover, ply, SLOT_PCAPTURE), d.promotions) << ply;
  }
  // Kiwipete: both castlings for White at depth 1, e.p. for Black at depth 2.
  RunPerft(Game("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"), 2);
  EXPECT_EQ(Slot(WHITE, 0, SLOT_CASTLED_KS), 1u);
  EXPECT_EQ(Slot(WHITE, 0, SLOT_CASTLED_QS), 1u);
  EXPECT_EQ(Slot(WHITE, 0, SLOT_CAPTURE), 8u);
  EXPECT_EQ(Slot(BLACK, 1, SLOT_ENPASSANT), 1u);
  EXPECT_EQ(Slot(BLACK, 1, SLOT_CASTLED_KS) + Slot(BLACK, 1, SLOT_CASTLED_QS), 91u);
}

// PerftDisplay gets no position or depth: it prints what the last RunPerft left in the globals, so
// the run must come first. A null file sends the text to the console, where Captured collects it.
TEST(PerftDisplay, VerboseTablesAndTotals) {
  RunPerft(Game("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 2);
  const std::string text = Captured([] { PerftDisplay(nullptr, true); });
  // The whole text is compared, so the order of the slots, the padding to fixed columns and the
  // rows of zeros are all part of the format. The per-type tables come first and the depth table
  // last.
  const std::string expected =
      "\nTotal number of moves for depth 1: 20\n"
      "\n                White               Black"
      "\n                =====               ====="
      "\n NORMAL         12                  0               "
      "\n CAPTURE        0                   0               "
      "\n ENPASSANT      0                   0               "
      "\n PROMOTION      0                   0               "
      "\n PCAPTURE       0                   0               "
      "\n CASTLED_KS     0                   0               "
      "\n CASTLED_QS     0                   0               "
      "\n PAWN_JUMP      8                   0               "
      "\n"
      "\nTotal number of moves for depth 2: 400\n"
      "\n                White               Black"
      "\n                =====               ====="
      "\n NORMAL         0                   240             "
      "\n CAPTURE        0                   0               "
      "\n ENPASSANT      0                   0               "
      "\n PROMOTION      0                   0               "
      "\n PCAPTURE       0                   0               "
      "\n CASTLED_KS     0                   0               "
      "\n CASTLED_QS     0                   0               "
      "\n PAWN_JUMP      0                   160             "
      "\n"
      "\n   Depth     Peft(depth)      Total Nodes"
      "\n   -----     -----------      -----------"
      "\n     1                20               20"
      "\n     2               400              420"
      "\n";
  EXPECT_EQ(text, expected);
}

TEST(PerftDisplay, CastlingAndEnPassantInTheColumnOfTheSideThatPlaysThem) {
  // Both castlings for White at depth 1, the one e.p. capture for Black at
  // depth 2 (published: 2039 nodes, 1 e.p., 91 castlings).
  RunPerft(Game("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"), 2);
  const std::string text = Captured([] { PerftDisplay(nullptr, true); });
  const size_t depth2 = text.find("\nTotal number of moves for depth 2: 2039\n");
  // This has to stop the test: with no match, substr below would be called with npos and throw.
  ASSERT_NE(depth2, std::string::npos) << text;
  // Cutting at the heading of depth 2 makes sure that a row found in the first part belongs to
  // depth 1. The second part also holds the closing depth table, which is why the row with 2039 +
  // 48 = 2087 is looked for there.
  const std::string first = text.substr(0, depth2), second = text.substr(depth2);
  EXPECT_NE(first.find("\n CASTLED_KS     1                   0               "), std::string::npos) << first;
  EXPECT_NE(first.find("\n CASTLED_QS     1                   0               "), std::string::npos) << first;
  EXPECT_NE(first.find("\n CAPTURE        8                   0               "), std::string::npos) << first;
  EXPECT_NE(second.find("\n ENPASSANT      0                   1               "), std::string::npos) << second;
  EXPECT_NE(second.find("\n     2              2039             2087"), std::string::npos) << second;
}

// With a file given and the verbose flag off, the depth table goes to the file alone and the
// console stays empty.
TEST(PerftDisplay, DepthTableToAFile) {
  // Depth 5 from the start, one less in checked builds.
  const int depth = kChecks ? 4 : 5;
  RunPerft(Game("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), depth);
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const std::string console = Captured([&] { PerftDisplay(f, false); });
  EXPECT_EQ(console, "");
  // The file position is at the end after writing, and C requires a repositioning between writing
  // and reading the same stream.
  std::rewind(f);
  char buffer[1024] = {};
  // One byte less than the buffer is read, and the length n is kept for the comparison below.
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  const char* rows[] = {"\n     1                20               20", "\n     2               400              420",
                        "\n     3              8902             9322", "\n     4            197281           206603",
                        "\n     5           4865609          5072212"};
  std::string expected = "\n   Depth     Peft(depth)      Total Nodes\n   -----     -----------      -----------";
  // Only as many rows as the depth that was run are expected: four in checked builds, else five,
  // the last with 206603 + 4865609 = 5072212.
  for (int i = 0; i < depth; ++i) expected += rows[i];
  EXPECT_EQ(std::string(buffer, n), expected + "\n");
}

// Each check runs in a child process, so setting perft_depth and redirecting its output there
// leaves this process as it was. With a depth of 3 the valid plies are 0 to 2, which makes 3 the
// first one refused.
TEST(Enumeration, BoundsAreInternalErrors) {
  struct Case {
    const char* what;
    int64_t depth;
    int ply;  // -1: ask for the total
    const char* message;
  } cases[] = {
      {"ply beyond the depth", 3, 3, "ERROR- The depth parameter is incorrect."},
      {"depth zero", 0, -1, "ERROR- The maximum enumeration depth is less than one."},
      {"depth 32", 32, -1, "maximum allowed depth of 32"},
  };
  for (const Case& c : cases) {
    // An exit test matches the child's standard error only, so standard output is pointed at it
    // first. The status 77 marks a call that returned, and the predicate refuses it; a child
    // killed by a signal is refused as well.
    EXPECT_EXIT(
        {
          dup2(2, 1);  // the report goes through Print to standard output
          perft_depth = c.depth;
          if (c.ply >= 0)
            EnumerationCount(c.ply);
          else
            EnumerationTotal();
          std::exit(77);  // not reached
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 77; }, c.message)
        << c.what;
  }
  // A negative ply needs its own check, because in the table above -1 means "ask for the total".
  EXPECT_EXIT(
      {
        dup2(2, 1);
        perft_depth = 3;
        EnumerationCount(-1);
        std::exit(77);
      },
      [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 77; }, "Bad input parameter");
}

// The second argument counts thousands of rounds. With zero rounds both figures are zero, and the
// rate is still printed as 0 moves/second although no time has passed.
TEST(Perf, ZeroRoundsAndCountedRounds) {
  const GamePosition g = Game("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  PerfFigures f;
  const std::string text = Captured([&] { f = RunPerf(g, 0); });
  EXPECT_EQ(f.generated, 0u);
  EXPECT_EQ(f.made, 0u);
  EXPECT_NE(text.find("\n\n-- Running move generator perform test 0 times...\n"), std::string::npos);
  EXPECT_NE(text.find("\nGenerated 0 moves, time= 0.00 seconds\nGenerated 0 moves/second\n"), std::string::npos);
  EXPECT_NE(text.find("\nGenerated/Made/Unmade 0 moves, time= 0.00 seconds"), std::string::npos);
  Captured([&] { f = RunPerf(g, 1); });
  EXPECT_EQ(f.generated, 1000u * 20);  // the seven partial generators, 1000 rounds
  EXPECT_EQ(f.made, 1000u * 20);       // captures and quiet moves only
  // Castling and promotions are left out of test 2.
  Captured([&] { f = RunPerf(Game("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1"), 1); });
  // Per round White has 2 castlings, 4 promotions on b8 and 4 more by capturing on a8. These 10
  // moves are generated but not made, so 1000 rounds leave a difference of 10000.
  EXPECT_EQ(f.generated - f.made, 1000u * (2 + 4 + 4));
}
