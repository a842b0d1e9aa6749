// perft and perf through the real program: the depth table, the verbose
// per-type tables, the argument errors, and the speed test's counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "command_runs.h"
#include "e2e.h"

namespace {

// The caller's input must end in a newline, or "savefen after" would run on into the last command.
// The saved position comes back in the result's files as "after.fen", which lets a test check the
// board once its commands are done.
e2e::Result RunLines(const std::string& input) {
  e2e::Options o;
  o.args = {"-xlog"};
  o.input = input + "savefen after\nquit\n";
  return e2e::Run(o);
}

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// White and Black counters of a slot in the verbose table of a depth.
std::pair<uint64_t, uint64_t> Counters(const std::string& out, int depth, const std::string& slot) {
  // The colon after the number keeps depth 1 from matching a heading for depth 10 or more.
  const std::string head = "\nTotal number of moves for depth " + std::to_string(depth) + ": ";
  const size_t at = out.find(head);
  // All ones stands for "not found", so a missing table cannot pass for a count of zero. Where a
  // test only asks which column is above zero, both are, and the check of the empty column fails.
  if (at == std::string::npos) return {~0ull, ~0ull};
  // The search starts at the depth's heading, so the first hit is that depth's row as long as its
  // table prints the slot. The newline and single space in front keep CAPTURE from matching inside
  // PCAPTURE.
  const size_t line = out.find("\n " + slot, at);
  if (line == std::string::npos) return {~0ull, ~0ull};
  // Skips the newline, the space and the slot name. For the ten characters of "NORMAL    " the
  // numbers are read from 12 characters past the match, and the stream skips the padding between
  // the columns.
  std::istringstream in(out.substr(line + 2 + slot.size()));
  uint64_t white = ~0ull, black = ~0ull;
  in >> white >> black;
  return {white, black};
}

}  // namespace

// The third column is a running sum of the second: 20, then 20 + 400 = 420, then 420 + 8902 =
// 9322, then 9322 + 197281 = 206603. A wrong count at one depth therefore shows in the later rows
// as well.
TEST(PerftCommand, DepthTable) {
  struct Case {
    const char* setup;
    int depth;
    // The last case lists the row of depth 1 alone, although it runs to depth 2. Its closing
    // newline is also satisfied by the start of the next row, so the count of depth 2 is not
    // checked there.
    std::string rows;  // the table after its two heading lines
  } cases[] = {
      {"", 4,
       "\n     1                20               20"
       "\n     2               400              420"
       "\n     3              8902             9322"
       "\n     4            197281           206603\n"},
      {"setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\n", 3,
       "\n     1                48               48"
       "\n     2              2039             2087"
       "\n     3             97862            99949\n"},
      // Black to move: five king moves, the pawn is blocked by the king.
      {"setboard 4k3/8/8/8/8/8/4p3/R3K3 b Q - 0 1\n", 2, "\n     1                 5                5\n"},
  };
  std::vector<std::string> lines;
  // The first case has no setboard line and expects the counts of the start position, so keep it
  // ahead of the cases that set up another board.
  for (const Case& c : cases) lines.push_back(std::string(c.setup) + "perft " + std::to_string(c.depth) + "\n");
  const command_runs::CaseRun run = command_runs::RunCases(lines);
  // Outputs are matched to cases by index, so lines must be filled in the order of the table.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string& out = run.outputs[i];
    EXPECT_TRUE(Contains(out,
                         "\n   Depth     Peft(depth)      Total Nodes\n   -----     -----------      -----------" +
                             cases[i].rows))
        << out;
    EXPECT_FALSE(Contains(out, "Divided moves count")) << out;
    EXPECT_FALSE(Contains(out, "Total number of moves for depth")) << "not verbose";
  }
}

// Three kinds of bad input have their own message: a number outside 2 to 31, text that is not
// wholly a number ("3x" as well as "x"), and a wrong count of arguments. The values 1 and 32 are
// the nearest ones outside the range, and "-3" after -v must be read as a number, not as another
// option.
TEST(PerftCommand, Errors) {
  const std::string level = "\n ERROR-Please, enter a level between 2-31\n";
  const std::string format =
      "\n ERROR- The search depth you entered was incorrect.\n        Enter a number between 2-31\n";
  const std::string syntax =
      "\n<< ERROR- >> The syntax of this command is:\n'perft <-v> [max-depth]'\n"
      "\nThe -v option display more information.\n";
  struct Case {
    const char* line;
    // A reference to one of the three strings above, not a copy, so those strings must outlive the
    // table.
    const std::string& message;
  } cases[] = {
      {"perft 1", level}, {"perft 32", level}, {"perft -v -3", level}, {"perft x", format},
      {"perft -v 3x", format}, {"perft -v 2 3", syntax}, {"perft", syntax},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(std::string(c.line) + "\n");
  const command_runs::CaseRun run = command_runs::RunCases(lines);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_TRUE(Contains(run.outputs[i], cases[i].message)) << cases[i].line << run.outputs[i];
    // The table's column heading serves as the sign that a count was run.
    EXPECT_FALSE(Contains(run.outputs[i], "Peft(depth)")) << cases[i].line << ": nothing runs";
  }
}

// At depth 1 the 20 moves split into 12 normal ones and 8 pawn jumps, all White's. Each is
// answered by the same split for Black, so depth 2 has 20 * 12 = 240 and 20 * 8 = 160, together
// 400, with White's column at zero.
TEST(PerftCommand, VerboseTables) {
  const e2e::Result r = RunLines("perft -v 2\n");
  EXPECT_TRUE(Contains(r.out,
                       "\nTotal number of moves for depth 1: 20\n"
                       "\n                White               Black"
                       "\n                =====               ====="
                       "\n NORMAL         12                  0               "))
      << r.out;
  struct Case {
    int depth;
    // Names are padded to ten characters as in the printed table, because Counters starts reading
    // the numbers right after the name.
    const char* slot;
    uint64_t white, black;
  } cases[] = {
      {1, "NORMAL    ", 12, 0}, {1, "PAWN_JUMP ", 8, 0},  {1, "CAPTURE   ", 0, 0},
      {1, "CASTLED_KS", 0, 0},  {2, "NORMAL    ", 0, 240}, {2, "PAWN_JUMP ", 0, 160},
      {2, "ENPASSANT ", 0, 0},  {2, "PROMOTION ", 0, 0},  {2, "CASTLED_QS", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Counters(r.out, c.depth, c.slot), std::make_pair(c.white, c.black)) << c.depth << " " << c.slot;
  EXPECT_TRUE(Contains(r.out, "\n     2               400              420\n")) << r.out;
  // perft leaves the game alone.
  EXPECT_EQ(r.files.at("after.fen"), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n");
}

// Both sides may castle on either wing, and the pawn on e5 can take the one on d5 by way of d6.
// White makes the moves of depth 1 and Black those of depth 2, so each counter must move to the
// other column with the depth.
TEST(PerftCommand, CastlingAndEnPassantInTheirColumns) {
  const e2e::Result r = RunLines("setboard r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1\nperft -v 2\n");
  struct Case {
    int depth;
    const char* slot;
    bool white;  // which column must count it
  } cases[] = {
      {1, "CASTLED_KS", true}, {1, "CASTLED_QS", true}, {1, "ENPASSANT ", true},
      {2, "CASTLED_KS", false}, {2, "CASTLED_QS", false},
  };
  for (const Case& c : cases) {
    const auto [w, b] = Counters(r.out, c.depth, c.slot);
    // Only zero or above zero is compared, so the exact number of castlings at depth 2 does not
    // matter here.
    EXPECT_EQ(w > 0, c.white) << c.depth << " " << c.slot << r.out;
    EXPECT_EQ(b > 0, !c.white) << c.depth << " " << c.slot;
  }
  // The e5 pawn is the only one that can capture on d6, so the count is exactly one.
  EXPECT_EQ(Counters(r.out, 1, "ENPASSANT "), std::make_pair(uint64_t(1), uint64_t(0)));
}

// The argument counts thousands of rounds: "perf 1" gives 1000 * 20 = 20000 moves in both tests.
// Zero is accepted and still prints both headings, while an extra argument, a word and a number
// too large each give an error.
TEST(PerfCommand, CountsAndErrors) {
  struct Case {
    const char* line;
    std::vector<std::string> expect;
  } cases[] = {
      {"perf 0",
       {"\n\n-- Running move generator perform test 0 times...\n", "\nGenerated 0 moves, time= ",
        "\n-- Running move generator/make/unmake test 0 times...\n", "\nGenerated/Made/Unmade 0 moves, time= "}},
      // 1000 rounds of the 20 moves of the start position.
      {"perf 1",
       {"test 1000 times...\n", "\nGenerated 20000 moves, time= ", "\nGenerated/Made/Unmade 20000 moves, time= ",
        " moves/second\n"}},
      {"perf 1 2", {"\n<< ERROR- >> The syntax of this command is:\n'perf [N]'\n"}},
      {"perf many", {"\n<< ERROR- >> The number entered was incorrect.\n"}},
      {"perf 99999999999999999", {"\n<< ERROR- >> The number entered was incorrect.\n"}},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(std::string(c.line) + "\n");
  // Added to the last case only, so the position is saved after the make/unmake rounds of the
  // earlier cases, and a board they had not restored would show in the file.
  lines.back() += "savefen after\n";
  const command_runs::CaseRun run = command_runs::RunCases(lines);
  for (size_t i = 0; i < std::size(cases); ++i)
    for (const std::string& piece : cases[i].expect)
      EXPECT_TRUE(Contains(run.outputs[i], piece)) << cases[i].line << ": " << piece << run.outputs[i];
  // Of the five cases only "perf 0" and "perf 1" are valid, and each prints this heading once.
  EXPECT_EQ(e2e::CountOccurrences(run.result.out, "Running move generator perform test"), 2) << "errors run nothing";
  EXPECT_EQ(run.result.files.at("after.fen"), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n");
}
