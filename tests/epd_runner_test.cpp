// The EPD test runner: its file-name rules, both readers of test files, and
// whole runs through the real program (results entries, report, totals, the
// skipped positions, the -test option).
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "command_runs.h"
#include "console/epd_runner.h"
#include "e2e.h"

namespace {

using command_runs::Contains;
using command_runs::FileText;

std::vector<EpdTestRecord> Load(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::vector<EpdTestRecord> records = LoadEpdTests(f);
  std::fclose(f);
  return records;
}

}  // namespace

TEST(EpdRunner, FileNames) {
  struct Case {
    const char* results;
    bool eval_test;
    const char* want_results;
    const char* want_base;
  } cases[] = {
      {"out", false, "out.res", "out"},
      {"wac.res", false, "wac.res", "wac"},
      {"b", true, "b.evl", "b"},
      {"runs/today.res", false, "runs/today.res", "today"},
      {"dir\\sub\\name", false, "dir\\sub\\name.res", "name"},
      // An .evl name is kept by test too, and only ".res" is cut from the base.
      {"sym.evl", false, "sym.evl", "sym.evl"},
      {"a.res.old", true, "a.res.old", "a"},
  };
  for (const Case& c : cases) {
    const TestFileNames n = DeriveTestFileNames(c.results, c.eval_test);
    EXPECT_EQ(n.results, c.want_results) << c.results;
    EXPECT_EQ(n.base, c.want_base) << c.results;
  }
}

TEST(EpdRunner, EpdReader) {
  const std::vector<EpdTestRecord> r = Load(
      "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id \"WAC.001\";\n"
      "\n"
      "   \t\r\n"
      "4k3/8/8/8/8/8/3q4/3QK3 w - - 0 1 am Kf1 Kf2; c0 \"no expected move\";\r\n"
      "8/8/8/8 w\n"
      "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8# Ra7;\n");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].fen, "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1");
  EXPECT_EQ(r[0].expected, "Qg6");
  EXPECT_EQ(r[0].avoided, std::nullopt);
  EXPECT_EQ(r[0].id, "WAC.001");
  // Only the first four fields are the position; the move counters of the
  // line are replaced.
  EXPECT_EQ(r[1].fen, "4k3/8/8/8/8/8/3q4/3QK3 w - - 0 1");
  EXPECT_EQ(r[1].expected, std::nullopt);
  EXPECT_EQ(r[1].avoided, "Kf1 Kf2");
  EXPECT_EQ(r[1].id, std::nullopt);
  EXPECT_EQ(r[2].fen, "8/8/8/8 w 0 1");
  EXPECT_EQ(r[3].expected, "Ra8# Ra7");
  EXPECT_TRUE(r[3].comments.empty());
  // Records know their lines, blank lines counted.
  EXPECT_EQ(r[0].line, 1);
  EXPECT_EQ(r[1].line, 4);
  EXPECT_EQ(r[3].line, 6);

  // Perft counts in both the suites' form and the plain operation form; a
  // count that is no number is kept as such.
  const std::vector<EpdTestRecord> counted = Load(
      "4k3/8/8/8/8/8/8/4K2R w K - 0 1 ;D1 15 ;D2 66\n"
      "4k3/8/8/8/8/8/8/4K2R w K - D3 1197; D4 7x59; id \"x\"; D12 18446744073709551615;\n");
  ASSERT_EQ(counted.size(), 2u);
  ASSERT_EQ(counted[0].perft_counts.size(), 2u);
  EXPECT_EQ(counted[0].perft_counts[1].depth, 2);
  EXPECT_EQ(counted[0].perft_counts[1].count, 66u);
  ASSERT_EQ(counted[1].perft_counts.size(), 3u);
  EXPECT_EQ(counted[1].perft_counts[0].count, 1197u);
  EXPECT_EQ(counted[1].perft_counts[1].depth, 4);
  EXPECT_EQ(counted[1].perft_counts[1].count, std::nullopt);
  EXPECT_EQ(counted[1].perft_counts[2].depth, 12);
  EXPECT_EQ(counted[1].perft_counts[2].count, 18446744073709551615u);
  EXPECT_EQ(counted[1].id, "x");

  EXPECT_TRUE(Load("").empty());
  EXPECT_TRUE(Load("\n  \n\t\n").empty());
}

TEST(EpdRunner, ScriptReader) {
  const std::vector<EpdTestRecord> r = Load(
      "srch e4\n"
      "echo first comment\n"
      "echo second  comment\tcut here\n"
      "svfe 6k1/5ppp/8/8/8/8/8/R5K1 w - - 5 40\n"
      "srch Ra8 Ra7\n"
      "noop anything\n"
      "svfe 4k3/8/8/8/8/8/3q4/3QK3 w - - 0 1\n"
      "avmv Kf1\n");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].fen, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 5 40");
  EXPECT_EQ(r[0].comments, (std::vector<std::string>{"first comment", "second  comment"}));
  EXPECT_EQ(r[0].expected, "Ra8 Ra7");
  EXPECT_EQ(r[0].avoided, std::nullopt);
  EXPECT_TRUE(r[1].comments.empty());
  EXPECT_EQ(r[1].expected, std::nullopt);
  EXPECT_EQ(r[1].avoided, "Kf1");

  // A keyword without its operand spoils the whole file.
  for (const char* bad : {"svfe 8/8/8/8/8/8/8/K6k w - - 0 1\nsrch\n", "svfe\n", "svfe 8/8/8/8/8/8/8/K6k w - - 0 1\navmv\n"})
    EXPECT_TRUE(Load(bad).empty()) << bad;
  // "svfe" anywhere as a first word chooses the script format.
  EXPECT_TRUE(Load("8/8/8/8/8/8/8/K6k w - - bm Kb1;\nsvfe\n").empty());
}

namespace {

// Six positions: found by three iterations in a row; a FEN that is no
// position; an expected move that is illegal; a mate written with "#"; an
// avoided move only; an expected move the engine does not play.
constexpr char kSuite[] =
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id \"WAC.001\";\n"
    "8/8/8/8 w - - bm Kb1;\n"
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Qh5;\n"
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id \"back rank\";\n"
    "4k3/8/8/8/8/8/3q4/3QK3 w - - am Kf1;\n"
    "4k3/8/8/8/8/8/3q4/3QK3 w - - bm Kf1;\n";

}  // namespace

TEST(EpdRunner, RunWritesEntriesReportAndTotals) {
  const e2e::Result r = command_runs::RunLines("sd 5\ntest suite out\n", {{"suite.epd", kSuite}});
  ASSERT_EQ(r.exit_status, 0);
  const std::string res = FileText(r, "out.res");
  EXPECT_TRUE(res.rfind("\nFile: out\nDate: ", 0) == 0) << res.substr(0, 80);
  EXPECT_TRUE(Contains(res, "\n" + std::string(73, '=') + " \n"));

  EXPECT_TRUE(Contains(res, "\nTest #:1 - 2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1\nSolution(s): "));
  EXPECT_TRUE(Contains(res, " 1. Qg6: Qg6 OK Score: "));
  // Skipped lines are named by their line and are no test positions: the
  // positions are numbered 1 to 4.
  EXPECT_TRUE(Contains(res, "\nERROR- Line 2: fen incorrect- Skipping..."));
  EXPECT_TRUE(Contains(r.out, "\nERROR- Line 2: fen incorrect- Skipping..."));
  EXPECT_TRUE(Contains(res, "\nERROR- Line 3: the move Qh5 is illegal for the position- Skipping..."));
  EXPECT_TRUE(Contains(res, "\nTest #:2 - 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\n"));
  EXPECT_TRUE(Contains(res, "\nTest #:4 - 4k3/8/8/8/8/8/3q4/3QK3 w - - 0 1\n"));
  EXPECT_FALSE(Contains(res, "Test #:5 "));
  EXPECT_TRUE(Contains(res, ": Ra8# OK Score: "));
  EXPECT_TRUE(Contains(res, ": Avoid Kf1 OK Score: "));
  EXPECT_TRUE(Contains(res, ": Kf1 BAD Score: "));
  EXPECT_TRUE(Contains(r.out, "\nSTOP Test: 4 FAILED\n"));
  EXPECT_TRUE(Contains(r.out, "\nSTOP Test: 2 PASSED\n"));
  EXPECT_TRUE(Contains(r.out, "\nback rank\n"));

  EXPECT_TRUE(Contains(res, "\n                               One position missed."));
  EXPECT_TRUE(Contains(res, "-------------------***\n    4\n"));
  EXPECT_TRUE(Contains(res, "\n                               2 mates found."));
  // Four searches: the two mates end early, the other two reach depth 5;
  // mates are listed in plies, the other scores as dots.
  EXPECT_TRUE(Contains(res, "\nDepth reached for each position:\n\n       "));
  EXPECT_TRUE(std::regex_search(res, std::regex("\n    0 \\|   [1-4]   [1-4]   5   5\n"))) << res;
  EXPECT_TRUE(std::regex_search(res, std::regex("\n    0 \\|[0-9 ]{3}[0-9][0-9 ]{3}[0-9]   \\.   \\.\n")));
  EXPECT_TRUE(Contains(res, "\n    0 |   0   0   0   0\n")) << "times";
  // Every search took under a second: one bucket with the whole bar.
  EXPECT_TRUE(Contains(res, "\n Seconds \n\n    0  " + std::string(60, '=') + "  4\n\n\n"));
  EXPECT_TRUE(Contains(res, "\n Positions solved correctly........................ 3/4"));
  EXPECT_TRUE(Contains(res, "\n Percentage correct................................ 75.00%"
                            "\n Lines skipped (no test position).................. 2\n\n"));
  EXPECT_TRUE(Contains(res, "\n Total time........................................ 0 sec ("));
}

TEST(EpdRunner, MissedListsWrapAfterTenNumbers) {
  std::string suite;
  for (int i = 0; i < 12; ++i) suite += "4k3/8/8/8/8/8/3q4/3QK3 w - - bm Kf1;\n";
  const e2e::Result r = command_runs::RunLines("sd 2\ntest many.epd many.res\n", {{"many.epd", suite}});
  const std::string res = FileText(r, "many.res");
  EXPECT_TRUE(Contains(res, "\n                               12 positions missed."));
  EXPECT_TRUE(Contains(res, "\n    1,    2,    3,    4,    5,    6,    7,    8,    9,   10, \n   11,   12\n")) << res;
  EXPECT_TRUE(Contains(res, "\n    0 |   2   2   2   2   2   2   2   2   2   2   2   2\n"));
  EXPECT_TRUE(Contains(res, "\n                               No mates found."));
}

TEST(EpdRunner, CommandErrors) {
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"test only-one\n",
       "\n<< ERROR >>-\n\nThis syntax for this command is 'test <input[.epd]> <output[.res]>'."
       "\nThe .RES and .EPD extension do not need to be added since\nthe program will automatically search for them.\n"},
      {"test-html\n", "This syntax for this command is 'test-html <input[.epd]> <output[.res]>'."},
      {"test missing out\n", "\nERROR- Unable to open file << missing >>\n"},
      {"test empty out\n", "\nERROR- No positions found in << empty.epd >>\n"},
      {"test suite nodir/out\n", "\nERROR- Unable to open file << nodir/out.res >>\n"},
  };
  for (const Case& c : cases) {
    const e2e::Result r = command_runs::RunLines(c.line, {{"empty.epd", "\n\n"}, {"suite.epd", kSuite}});
    EXPECT_TRUE(Contains(r.out, c.message)) << c.line << r.out;
    EXPECT_FALSE(Contains(r.out, "START Test")) << c.line;
  }
}

TEST(EpdRunner, TestOptionRunsTheSuiteAndExits) {
  e2e::Options o;
  o.args = {"-xlog", "-test", "mate.epd", "mate.res", "+2"};
  o.files = {{"mate.epd", "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8;\n"}};
  o.input = "";  // the program must end by itself
  const e2e::Result r = e2e::Run(o);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(Contains(r.out, "\nSTOP Test: 1 PASSED\n"));
  EXPECT_TRUE(Contains(FileText(r, "mate.res"), "\n Positions solved correctly........................ 1/1"));

  o.args = {"-xlog", "-test", "mate.epd", "mate.res", "2s"};
  const e2e::Result bad = e2e::Run(o);
  EXPECT_EQ(bad.exit_status, 2);
  EXPECT_FALSE(Contains(bad.out, "START Test"));
}

// A run that has nothing to run writes no results file: an older file of
// that name stays, the messages name the files given, and -test ends with
// status 2. A file not named .epd is read as given.
TEST(EpdRunner, NothingToRunLeavesTheResultsFile) {
  std::string random_bytes;
  uint32_t x = 12345;
  for (int i = 0; i < 4000; ++i) {
    x = x * 1103515245u + 12345u;
    random_bytes += char(x >> 24);
  }
  const std::string older = "an older run\n";
  const std::string mate = "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8;\n";
  struct Case {
    std::vector<std::string> args;
    std::string input;  // console lines
    int status;
    std::string message;
    const char* results;  // the results file expected to be written, or null
  } cases[] = {
      {{"-test", "rand.bin", "old.res", "1"}, "", 2, "\nERROR- No positions found in << rand.bin >> (", nullptr},
      {{"-test", "notes.txt", "old.res", "1"}, "", 2, "\nERROR- No positions found in << notes.txt >> (2 lines skipped)\n",
       nullptr},
      {{"-test", "suite.d", "old.res", "1"}, "", 2, "\nERROR: unable to open the input test file\n\n   suite.d", nullptr},
      {{"-test", "missing", "old.res", "1"}, "", 2, "\nERROR: unable to open the input test file\n\n   missing", nullptr},
      {{"-test", "wac20.txt", "nodir/old.res", "1"}, "", 2,
       "\nERROR: unable to open the output test file\n\n   nodir/old.res", nullptr},
      {{}, "test rand.bin old.res\n", 0, "\nERROR- No positions found in << rand.bin >> (", nullptr},
      {{"-test", "wac20.txt", "old.res", "1"}, "", 0, "\nSTOP Test: 1 PASSED\n", "old.res"},
      {{"-test", "wac", "new.res", "1"}, "", 0, "\nSTOP Test: 1 PASSED\n", "new.res"},
  };
  for (const Case& c : cases) {
    e2e::Options o;
    o.args = {"-xlog"};
    o.args.insert(o.args.end(), c.args.begin(), c.args.end());
    o.input = c.input.empty() ? "" : c.input + "quit\n";
    o.files = {{"old.res", older}, {"rand.bin", random_bytes}, {"notes.txt", "first line\nsecond line\n"},
               {"wac20.txt", mate}, {"wac.epd", mate}};
    o.directories = {"suite.d"};
    const e2e::Result r = e2e::Run(o);
    const std::string label = c.input.empty() ? c.args[1] + " " + c.args[2] : c.input;
    EXPECT_EQ(r.exit_status, c.status) << label;
    EXPECT_TRUE(Contains(r.out, c.message)) << label << r.out;
    EXPECT_FALSE(Contains(r.out, ".epd >>")) << label;
    if (c.results) {
      EXPECT_TRUE(Contains(FileText(r, c.results), "\n Positions solved correctly........................ 1/1")) << label;
    } else {
      EXPECT_EQ(FileText(r, "old.res"), older) << label;
      EXPECT_FALSE(Contains(r.out, "START Test")) << label;
    }
  }
}

// A position is solved by the move the engine plays: one of the bm moves
// and none of the am moves, mate or not, whether or not three iterations in
// a row agreed before the search ended. Only test positions count; every
// other line is skipped with its number.
TEST(EpdRunner, SolvedOnlyByTheMovePlayed) {
  const char* suite =
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Kf1;\n"   // mates with Ra8, not the bm move
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - am Ra8#;\n"  // the mate is the am move
      "not a position at all\n"
      "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Rxd5;\n"      // right, in four iterations only
      "4k3/8/8/3q4/8/8/8/3RK3 w - - am Kf2 Rxd5;\n"  // the second am move is played
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 bm Nf3;\n"
      "4k3/8/8/3q4/8/8/8/3RK3 w - - id \"nothing to judge\";\n"
      "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Rxd5; am Kf2;\n"
      "rnb1kbnr/pppp1ppp/8/4p3/3qP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 am Qxd2+;\n";
  const e2e::Result r = command_runs::RunLines("sd 4\ntest suite.epd out\n", {{"suite.epd", suite}});
  const std::string res = FileText(r, "out.res");
  struct Case {
    int number;
    const char* fen;
    const char* judged;  // the list as written and the verdict
  } cases[] = {
      {1, "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", ": Kf1 BAD Score: "},
      {2, "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", ": Avoid Ra8# BAD Score: "},
      {3, "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", " 1. Rxd5: Rxd5 OK Score: "},
      {4, "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", " 1. Rxd5: Avoid Kf2 Rxd5 BAD Score: "},
      {5, "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", " 1. Rxd5: Rxd5 OK Score: "},
      {6, "rnb1kbnr/pppp1ppp/8/4p3/3qP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", ": Avoid Qxd2+ OK Score: "},
  };
  for (const Case& c : cases) {
    const std::string head = "\nTest #:" + std::to_string(c.number) + " - " + c.fen + "\nSolution(s): ";
    const size_t at = res.find(head);
    ASSERT_NE(at, std::string::npos) << head << res;
    const std::string entry = res.substr(at + head.size(), res.find('\n', at + head.size()) - at - head.size());
    EXPECT_TRUE(Contains(entry, c.judged)) << c.number << ": " << entry;
  }
  EXPECT_FALSE(Contains(res, "Test #:7 "));
  for (const char* skipped : {"\nERROR- Line 3: fen incorrect- Skipping...", "\nERROR- Line 6: fen incorrect- Skipping...",
                              "\nERROR- Line 7: no expected or avoided move- Skipping..."}) {
    EXPECT_TRUE(Contains(res, skipped)) << skipped;
    EXPECT_TRUE(Contains(r.out, skipped)) << skipped;
  }
  EXPECT_TRUE(Contains(res, "\n Positions solved correctly........................ 3/6")) << res;
  EXPECT_TRUE(Contains(res, "\n Lines skipped (no test position).................. 3\n"));
}
