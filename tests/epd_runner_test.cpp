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
    const char* input;
    const char* results;
    bool eval_test;
    const char* want_input;
    const char* want_results;
    const char* want_base;
  } cases[] = {
      {"wac", "out", false, "wac.epd", "out.res", "out"},
      {"wac.epd", "wac.res", false, "wac.epd", "wac.res", "wac"},
      {"a", "b", true, "a.epd", "b.evl", "b"},
      {"suites/wac.epd.bak", "runs/today.res", false, "suites/wac.epd.bak", "runs/today.res", "today"},
      {"x", "dir\\sub\\name", false, "x.epd", "dir\\sub\\name.res", "name"},
      // An .evl name is kept by test too, and only ".res" is cut from the base.
      {"x", "sym.evl", false, "x.epd", "sym.evl", "sym.evl"},
      {"x", "a.res.old", true, "x.epd", "a.res.old", "a"},
  };
  for (const Case& c : cases) {
    const TestFileNames n = DeriveTestFileNames(c.input, c.results, c.eval_test);
    EXPECT_EQ(n.input, c.want_input) << c.input;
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
  EXPECT_TRUE(Contains(res, "\nERROR- Position #2 fen incorrect- Skipping..."));
  EXPECT_TRUE(Contains(r.out, "\nERROR- Position #2 fen incorrect- Skipping..."));
  EXPECT_TRUE(Contains(res, "\nERROR- The move Qh5 is illegal for position #3\nSkipping this position..."));
  EXPECT_FALSE(Contains(res, "Test #:2 "));
  EXPECT_FALSE(Contains(res, "Test #:3 "));
  EXPECT_TRUE(Contains(res, ": Ra8# OK Score: "));
  EXPECT_TRUE(Contains(res, ": Avoid Kf1 OK Score: "));
  EXPECT_TRUE(Contains(res, ": Kf1 BAD Score: "));
  EXPECT_TRUE(Contains(r.out, "\nSTOP Test: 6 FAILED\n"));
  EXPECT_TRUE(Contains(r.out, "\nSTOP Test: 4 PASSED\n"));
  EXPECT_TRUE(Contains(r.out, "\nback rank\n"));

  EXPECT_TRUE(Contains(res, "\n                               One position missed."));
  EXPECT_TRUE(Contains(res, "-------------------***\n    6\n"));
  EXPECT_TRUE(Contains(res, "\n                               2 mates found."));
  // Four searches: the two mates end early, the other two reach depth 5;
  // mates are listed in plies, the other scores as dots.
  EXPECT_TRUE(Contains(res, "\nDepth reached for each position:\n\n       "));
  EXPECT_TRUE(std::regex_search(res, std::regex("\n    0 \\|   [1-4]   [1-4]   5   5\n"))) << res;
  EXPECT_TRUE(std::regex_search(res, std::regex("\n    0 \\|[0-9 ]{3}[0-9][0-9 ]{3}[0-9]   \\.   \\.\n")));
  EXPECT_TRUE(Contains(res, "\n    0 |   0   0   0   0\n")) << "times";
  // Every search took under a second: one bucket with the whole bar.
  EXPECT_TRUE(Contains(res, "\n Seconds \n\n    0  " + std::string(60, '=') + "  4\n\n\n"));
  EXPECT_TRUE(Contains(res, "\n Positions solved correctly........................ 3/6"));
  EXPECT_TRUE(Contains(res, "\n Percentage correct................................ 50.00%\n\n"));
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
      {"test missing out\n", "\nERROR- Unable to open file << missing.epd >>\n"},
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
