// The EPD test runner: test files (EPD or the "svfe" script format) read into
// records, the command front shared by test, test-html and eval-test with its
// file-name rules, and the run itself with its results file, report and
// totals.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/position.h"
#include "engine/search.h"

// A perft count a record states for a depth (the ";Dn count" operations of
// the enumeration suites); no count when the operand is not a number.
struct PerftExpectation {
  int depth;
  std::optional<uint64_t> count;
};

struct EpdTestRecord {
  int line = 0;  // line of the file it comes from, from 1 (the "svfe" line)
  std::optional<std::string> id;
  std::vector<std::string> comments;  // "echo" lines of the script format
  std::string fen;
  std::optional<std::string> expected;  // "bm" / "srch"
  std::optional<std::string> avoided;   // "am" / "avmv"
  std::vector<PerftExpectation> perft_counts;
};

// Reads every record of the file (rewound first), choosing the script format
// when the first word of any line is "svfe". Empty when the file yields no
// record or the script is malformed.
std::vector<EpdTestRecord> LoadEpdTests(FILE* in);

// The test file a command names: the name as given when it is a file (not a
// directory), else the name with ".epd" appended when it holds no ".epd".
std::optional<std::string> FindTestInput(const std::string& name);

// The names the command front derives from its results argument.
struct TestFileNames {
  std::string results;  // ".res" (or ".evl" for eval-test) unless either is present
  std::string base;     // the results argument after its last separator, cut at ".res"
};
TestFileNames DeriveTestFileNames(const char* results, bool eval_test);

// Reads the record's FEN and checks it as a test position (kings, pawns, the
// side not to move not in check, a possible en passant square).
bool ReadTestPosition(const EpdTestRecord& r, GamePosition& g);

// A record as a run takes it: a position to test, numbered from 1 in file
// order, or a line skipped with the message saying why.
struct TestEntry {
  const EpdTestRecord* record = nullptr;
  int number = 0;  // 0 when skipped
  std::string skipped;
  GamePosition position{};
  TestMoveList moves;   // the expected and avoided moves (searching runs)
  std::string display;  // the moves as the HTML page shows them
};
// The entries of the records; `with_moves` reads the expected and avoided
// moves too, and a line without a usable list is then skipped.
std::vector<TestEntry> PrepareTestEntries(const std::vector<EpdTestRecord>& records, bool with_moves);
int CountTestPositions(const std::vector<TestEntry>& entries);
// A skipped entry's message, on the console and into `out`.
void ReportSkippedLine(const TestEntry& e, FILE* out);

// Totals of the last run, reset at the start of every run.
struct EpdRunTotals {
  int solved = 0;
  double seconds = 0.0;
  uint64_t nodes = 0;
  double branching = 0.0;
  int depth_sum = 0;
  int pv_end_sum = 0;
  std::vector<int> missed;  // position numbers from 1
  std::vector<int> times;   // whole seconds per searched position
  std::vector<int> depths;
  std::vector<int> scores;
};
extern EpdRunTotals epd_totals;

// Set while test-html runs: one page per searched position and an index.
extern bool test_html;

// The current local date and time in the 24-character form
// "Thu Jun 15 14:05:09 2006".
std::string DateText();

// Console lines before test position n, which becomes the current position.
void ShowTestRecord(const EpdTestRecord& r, int n);

// Runs the test positions of `entries`, writing the results file `out`.
void RunEpdTest(const std::vector<TestEntry>& entries, FILE* out, const std::string& base_name);

// The whole command: the test (or with `eval_test` the evaluation test) of
// the file `input` into the results file named from `results`. The results
// file is written only once the input has yielded a position; false, with a
// message, when nothing was run.
bool RunTestFiles(const char* input, const char* results, bool eval_test);

// Command handlers.
int TestCommand(int argc, char** argv);
int TestHtmlCommand(int argc, char** argv);
int EvalTestCommand(int argc, char** argv);
