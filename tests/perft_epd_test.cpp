// perft-epd through the real program: per-position counts and the suite's
// per-depth totals in the .cnt file, a rejected position skipped, the script
// format's comments, and the argument and file errors.
#include <gtest/gtest.h>

#include <string>

#include "command_runs.h"
#include "e2e.h"

namespace {

using command_runs::Contains;
using command_runs::FileText;

// Known counts to depth 3: 20/400/8902, 48/2039/97862 and 15/66/1197.
constexpr char kSuite[] =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ;D1 20 ;D2 400 ;D3 8902\n"
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -\n"
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 ;D1 48 ;D2 2039 ;D3 97862\n"
    "4k3/8/8/8/8/8/8/4K2R w K - 0 1 ;D1 15 ;D2 66 ;D3 1197\n";

}  // namespace

// The totals per depth add up the three accepted positions: 20 + 48 + 15 = 83, 400 + 2039 + 66 =
// 2505 and 8902 + 97862 + 1197 = 107961, in all 110549. The total of a position adds up its own
// depths, as in 15 + 66 + 1197 = 1278 for the last.
TEST(PerftEpd, CountsTheSuite) {
  // Both names are given without an extension: the input is found as suite.epd and the counts go
  // to out.cnt.
  const e2e::Result r = command_runs::RunLines("perft-epd 3 suite out\n", {{"suite.epd", kSuite}});
  const std::string cnt = FileText(r, "out.cnt");
  // Searching backwards from index 0 can only match at the very start, so this is a prefix test.
  // It stops before the date itself, which changes from run to run.
  EXPECT_TRUE(cnt.rfind("\nFile: out\nDate: ", 0) == 0) << cnt.substr(0, 60);
  EXPECT_TRUE(Contains(cnt, "\n" + std::string(73, '=') + " \n"));
  EXPECT_TRUE(Contains(cnt, "\nTotal move count for position 1: 9322\n"));
  // The second record has seven ranks instead of eight. It keeps its number though it is skipped,
  // so the next record is still position 3.
  EXPECT_TRUE(Contains(cnt, "\nERROR- Position #2 fen incorrect- Skipping..."));
  EXPECT_TRUE(Contains(cnt, "\nTotal move count for position 3: 99949\n"));
  EXPECT_TRUE(Contains(cnt, "\nTotal move count for position 4: 1278\n"));
  EXPECT_FALSE(Contains(cnt, "position 2:"));
  const std::string totals =
      "\nEnumeration total for depth  1: 83"
      "\nEnumeration total for depth  2: 2505"
      "\nEnumeration total for depth  3: 107961";
  EXPECT_TRUE(Contains(cnt, totals + "\n\nTotal enumeration count to depth 3 totals 110549\n\n")) << cnt;
  // The announced 4 includes the record that is rejected later.
  EXPECT_TRUE(Contains(r.out, "\nRunning enumerations EPD test for 4 positions,\nplease wait...\n"));
  EXPECT_TRUE(Contains(r.out, "\nERROR- Position #2 fen incorrect- Skipping..."));
  // The console shows one dot for each counted position. The first stands before the error; the
  // five dots after "Skipping" are the three of the message and two for positions 3 and 4.
  EXPECT_TRUE(Contains(r.out, "\n    0  .\nERROR- Position #2 fen incorrect- Skipping.....\n" + totals + "\n"));
  // Every count the file states to depth 3 agrees.
  EXPECT_TRUE(Contains(cnt, "\nCounts compared with the file: 9, failures: 0\n"));
  // Nine is three accepted records with three depths each; the rejected one adds nothing.
  EXPECT_TRUE(Contains(r.out, "\nCounts compared with the file: 9, failures: 0\n"));
  EXPECT_EQ(r.exit_status, 0);
}

// Counts that differ from the file's "Dn" fields are each reported, and the
// program then ends with status 3 so that a script can tell.
TEST(PerftEpd, CountsThatDifferFromTheFile) {
  // Each record holds one fault: a changed count in the middle, one at the deepest depth, a field
  // that is no number, and a wrong count in a record whose fields end in a semicolon instead of
  // starting with one.
  constexpr char kCorrupted[] =
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ;D1 20 ;D2 401 ;D3 8902\n"
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 ;D1 48 ;D2 2039 ;D3 97863\n"
      "4k3/8/8/8/8/8/8/4K2R w K - 0 1 ;D1 15 ;D2 6x6 ;D3 1197 ;D4 7060\n"
      "4k3/8/8/8/8/8/8/4K2R w K - D1 16; D2 66;\n";
  const e2e::Result r = command_runs::RunLines("perft-epd 3 bad out\n", {{"bad.epd", kCorrupted}});
  const std::string cnt = FileText(r, "out.cnt");
  // Every fault must appear in the count file and on the console, with the position's number and
  // the depth at which it differs.
  for (const char* fault : {"\nERROR- Position #1 depth 2: 400 counted, the file says 401\n",
                            "\nERROR- Position #2 depth 3: 97862 counted, the file says 97863\n",
                            "\nERROR- Position #3 depth 2: the file's count is not a number\n",
                            "\nERROR- Position #4 depth 1: 15 counted, the file says 16\n"}) {
    EXPECT_TRUE(Contains(cnt, fault)) << fault << cnt;
    EXPECT_TRUE(Contains(r.out, fault)) << fault;
  }
  // Exactly four, so a count that agrees must not be reported, nor may one fault spoil the fields
  // after it.
  EXPECT_EQ(e2e::CountOccurrences(cnt, "ERROR"), 4);
  // D4 is deeper than the count: not compared.
  EXPECT_TRUE(Contains(cnt, "\nCounts compared with the file: 11, failures: 4\n")) << cnt;
  EXPECT_TRUE(Contains(r.out, "\nCounts compared with the file: 11, failures: 4\n"));
  EXPECT_EQ(r.exit_status, 3);
}

// Chess960 positions run as any suite: their castling fields (Shredder-FEN,
// X-FEN, an EPD record without clocks) say where the rooks are.
TEST(PerftEpd, Chess960PositionsByTheirCastlingField) {
  // The first record names the rooks by file (HFhf), the second uses K, k and q for rooks away
  // from the usual squares, and the third has a lone B and no clocks. The file's 31497 for the
  // third at depth 3 is one above the expected count of 31496.
  constexpr char kSuite960[] =
      "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1 ;D1 20 ;D2 400 ;D3 9006\n"
      "brk3rb/pnp3pp/4np2/1p2p3/1P2p3/6P1/PBPPPP1P/R1K1QNR1 b Kkq - 1 10 ;D1 27 ;D2 625 ;D3 17320\n"
      "qr1kr1b1/1pppp1bp/6n1/p3nPpP/8/1PN3P1/P1PP1PB1/QRK3BN w B - ;D1 31 ;D2 1043 ;D3 31497\n";
  const e2e::Result r = command_runs::RunLines("perft-epd 3 s960 out\n", {{"s960.epd", kSuite960}});
  const std::string cnt = FileText(r, "out.cnt");
  EXPECT_TRUE(Contains(cnt, "\nTotal move count for position 1: 9426\n")) << cnt;
  EXPECT_TRUE(Contains(cnt, "\nTotal move count for position 2: 17972\n"));
  // This one deliberate difference shows that the fields of these records are really compared; it
  // also accounts for the single failure and the exit status of 3 below.
  EXPECT_TRUE(Contains(cnt, "\nERROR- Position #3 depth 3: 31496 counted, the file says 31497\n"));
  EXPECT_TRUE(Contains(r.out, "\nCounts compared with the file: 9, failures: 1\n"));
  EXPECT_EQ(r.exit_status, 3);
}

// In a script the text after "echo" is copied to the count file, and "svfe" introduces a position.
// With depths 1 and 2 the total is 15 + 66 = 81.
TEST(PerftEpd, ScriptFileWithComments) {
  const e2e::Result r = command_runs::RunLines(
      "perft-epd 2 s.epd s.cnt\n",
      {{"s.epd", "echo two kings and a rook\nsvfe 4k3/8/8/8/8/8/8/4K2R w K - 0 1\n"}});
  const std::string cnt = FileText(r, "s.cnt");
  // The heading repeats the output name as typed, here with its extension, and the file read back
  // is s.cnt, so no second extension was added.
  EXPECT_TRUE(cnt.rfind("\nFile: s.cnt\n", 0) == 0);
  EXPECT_TRUE(Contains(cnt, "\ntwo kings and a rook\n"));
  EXPECT_TRUE(Contains(cnt, "\nTotal enumeration count to depth 2 totals 81\n"));
}

TEST(PerftEpd, Errors) {
  const std::string syntax =
      "\n<< ERROR >>-\n\nThis syntax for this command is\n\n\"perft-epd <depth> <input[.epd]> <output[.cnt]>\"\n"
      "\nThe .CNT and .EPD extension do not need to be added since\nthe program will automatically search for them.\n";
  const std::string depth = "\nERROR- the value you entered for the enumeration depth\nis incorrect.";
  // The cases cover a missing argument, depths 0 and 32, trailing text after the number, an input
  // that does not exist and one that is empty.
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"perft-epd 3 suite\n", syntax},
      {"perft-epd 0 suite out\n", depth},
      {"perft-epd 32 suite out\n", depth},
      {"perft-epd 3x suite out\n", depth},
      {"perft-epd 2 nothing old\n", "\nERROR- Unable to open file << nothing >>\n"},
      // A file without records leaves an older count file as it was.
      {"perft-epd 2 empty old\n", "\n[EPD Processing error encountered.]"},
  };
  const std::string older = "an older count\n";
  for (const Case& c : cases) {
    // Each case starts a new run with the same three files, so one case cannot affect the file
    // that the next one checks.
    const e2e::Result r =
        command_runs::RunLines(c.line, {{"suite.epd", kSuite}, {"empty.epd", ""}, {"old.cnt", older}});
    EXPECT_TRUE(Contains(r.out, c.message)) << c.line << r.out;
    EXPECT_FALSE(Contains(r.out, "Running enumerations")) << c.line;
    // The last two cases name "old" as their output. The input must therefore prove usable before
    // the output is opened for writing, or the older counts would be lost.
    EXPECT_EQ(FileText(r, "old.cnt"), older) << c.line;
  }
}
