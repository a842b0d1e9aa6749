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

struct EpdTestRecord {
  std::optional<std::string> id;
  std::vector<std::string> comments;  // "echo" lines of the script format
  std::string fen;
  std::optional<std::string> expected;  // "bm" / "srch"
  std::optional<std::string> avoided;   // "am" / "avmv"
};

// Reads every record of the file (rewound first), choosing the script format
// when the first word of any line is "svfe". Empty when the file yields no
// record or the script is malformed.
std::vector<EpdTestRecord> LoadEpdTests(FILE* in);

// The names the command front derives from its two arguments.
struct TestFileNames {
  std::string input;    // ".epd" appended unless present
  std::string results;  // ".res" (or ".evl" for eval-test) unless either is present
  std::string base;     // the results argument after its last separator, cut at ".res"
};
TestFileNames DeriveTestFileNames(const char* input, const char* results, bool eval_test);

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

struct GamePosition;
// Reads and checks the record's FEN; a rejected one is reported on the
// console and in `out` as position n being skipped.
bool LoadTestRecordFen(const EpdTestRecord& r, int n, FILE* out, GamePosition& g);
// Console lines before test position n, which becomes the current position.
void ShowTestRecord(const EpdTestRecord& r, int n);

// Runs every record of `in`, writing the results file `out`.
void RunEpdTest(FILE* in, FILE* out, const std::string& input_name, const std::string& base_name);

// Command handlers.
int TestCommand(int argc, char** argv);
int TestHtmlCommand(int argc, char** argv);
int EvalTestCommand(int argc, char** argv);
