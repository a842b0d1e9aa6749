// perft and perf at the command line: argument checking with their messages,
// then a run on a private copy of the current game position, so the game is
// never disturbed; perft-epd runs the count over every position of a test
// file into a ".cnt" file.
#include "perft_commands.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"
#include "engine/engine.h"
#include "engine/fen.h"
#include "engine/perft.h"
#include "epd_runner.h"
#include "numbers.h"
#include "output.h"
#include "settings.h"

// Checks the words of three commands, hands a position to the counting or speed routines, and
// shows or files the results. RunPerft leaves its counts behind for PerftDisplay, EnumerationCount
// and EnumerationTotal, so these have to be called after it and before the next run. The batch
// command walks the records in order, sums the counts per depth, compares them with the figures a
// record states and raises check_failed on a mismatch. Errors are reported as text only: the
// return value is ST_IDLE either way.
int PerftCommand(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    Print("\n<< ERROR- >> The syntax of this command is:");
    Print("\n'perft <-v> [max-depth]'\n");
    Print("\nThe -v option display more information.");
    Print("\n");
    return ST_IDLE;
  }
  // The depth is the last word in both forms, so "perft 5" and "perft -v 5" both read 5.
  const std::optional<long> depth = ReadWholeNumber(argv[argc - 1]);
  if (!depth) {
    Print("\n ERROR- The search depth you entered was incorrect.");
    Print("\n        Enter a number between 2-%d\n", kPerftMaxDepth);
    return ST_IDLE;
  }
  if (*depth < 2 || *depth > kPerftMaxDepth) {
    Print("\n ERROR-");
    Print("Please, enter a level between 2-%d\n", kPerftMaxDepth);
    return ST_IDLE;
  }
  // The middle word of the three-word form is not examined.
  const bool verbose = argc == 3;
  RunPerft(engine.Current(), int(*depth));
  PerftDisplay(nullptr, verbose);
  return ST_IDLE;
}

int PerfCommand(int argc, char** argv) {
  if (argc > 2) {
    Print("\n<< ERROR- >> The syntax of this command is:");
    Print("\n'perf [N]'");
    Print("\n");
    return ST_IDLE;
  }
  long n = 100;
  if (argc == 2) {
    const std::optional<long> value = ReadWholeNumber(argv[1]);
    // 1000 * N rounds must be countable.
    constexpr long kMaxRounds = INT64_MAX / 1000;
    // The bound applies to both signs, so 1000 * N cannot overflow in either direction. Zero and
    // negative numbers within it are passed on to RunPerf.
    if (!value || *value > kMaxRounds || *value < -kMaxRounds) {
      Print("\n<< ERROR- >> The number entered was incorrect.");
      Print("\n");
      return ST_IDLE;
    }
    n = *value;
  }
  RunPerf(engine.Current(), n);
  return ST_IDLE;
}

namespace {

// A line on the console and into the count file.
void ReportBoth(FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats once, so both outputs get the same text, cut at 511 characters. Print receives it
// through "%s", because a percent sign in the finished text would otherwise be read as a format.
void ReportBoth(FILE* out, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Print("%s", text);
  std::fputs(text, out);
}

}  // namespace

int PerftEpdCommand(int argc, char** argv) {
  if (argc < 4) {
    Print("\n<< ERROR >>-");
    Print("\n\nThis syntax for this command is\n\n");
    Print("\"perft-epd <depth> <input[.epd]> <output[.cnt]>\"\n");
    Print("\nThe .CNT and .EPD extension do not need to be added since");
    Print("\nthe program will automatically search for them.");
    Print("\n");
    return ST_IDLE;
  }
  const std::optional<long> depth_value = ReadWholeNumber(argv[1]);
  if (!depth_value || *depth_value < 1 || *depth_value > kPerftMaxDepth) {
    Print("\nERROR- the value you entered for the enumeration depth");
    Print("\nis incorrect.");
    return ST_IDLE;
  }
  const int depth = int(*depth_value);
  // Both names come from the third argument. "suite" gives the output "suite.cnt" and the title
  // "suite"; "suite.epd" gives "suite.epd.cnt", while the title is cut from ".epd" onward to
  // "suite".
  std::string output = argv[3], title = argv[3];
  if (output.find(".cnt") == std::string::npos) output += ".cnt";
  if (const size_t at = title.find(".epd"); at != std::string::npos) title.erase(at);
  const std::optional<std::string> input = FindTestInput(argv[2]);
  // A null handle stands for both cases, no input found and a file that cannot be opened, so one
  // message covers them.
  FILE* in = input ? std::fopen(input->c_str(), "r") : nullptr;
  if (!in) {
    Print("\nERROR- Unable to open file << %s >>\n", argv[2]);
    return ST_IDLE;
  }
  const std::vector<EpdTestRecord> records = LoadEpdTests(in);
  std::fclose(in);
  // The output is made only for records to count: an older file stays.
  if (records.empty()) {
    Print("\n[%s]", "EPD Processing error encountered.");
    return ST_IDLE;
  }
  FILE* out = std::fopen(output.c_str(), "w");
  if (!out) {
    Print("\nERROR- Unable to open file << %s >>\n", output.c_str());
    return ST_IDLE;
  }
  Print("\nRunning enumerations EPD test for %d positions,", int(records.size()));
  Print("\nplease wait...\n");
  const std::string date = DateText();
  std::fprintf(out, "\nFile: %s", title.c_str());
  std::fprintf(out, "\nDate: %s\n", date.c_str());
  std::fprintf(out, "========================================================");
  std::fprintf(out, "================= \n");
  // Puts the heading in the file before the counting, which can take long, begins.
  std::fflush(out);

  // Slot j holds the sum for depth j + 1 over all counted positions. The array has 32 slots, so
  // kPerftMaxDepth must not exceed 32.
  uint64_t per_depth[32] = {};
  uint64_t grand_total = 0;
  int compared = 0, failures = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const int n = int(i) + 1;
    GamePosition g{};
    // A skipped record still uses up its number, so the numbers reported for later positions keep
    // matching their place in the list.
    if (!ReadTestPosition(records[i], g)) {
      Print("\nERROR- Position #%d fen incorrect- Skipping...", n);
      std::fprintf(out, "\nERROR- Position #%d fen incorrect- Skipping...", n);
      continue;
    }
    for (const std::string& c : records[i].comments) std::fprintf(out, "\n%s\n", c.c_str());
    RunPerft(g, depth);
    for (int j = 0; j < depth; ++j) per_depth[j] += EnumerationCount(j);
    const uint64_t total = EnumerationTotal();
    grand_total += total;
    PerftDisplay(out, true);
    std::fprintf(out, "\nTotal move count for position %d: %llu\n", n, (unsigned long long)total);
    // The counts the file states, for the depths counted.
    for (const PerftExpectation& x : records[i].perft_counts) {
      // Stated depths beyond the requested one were not counted and enter neither tally. In a run
      // to depth 3, a figure for depth 4 is passed over, while one for depth 2 is checked against
      // EnumerationCount(1).
      if (x.depth > depth) continue;
      ++compared;
      const unsigned long long counted = EnumerationCount(x.depth - 1);
      // A stated count that could not be read has no value and falls through to the failures, just
      // as a differing number does. The messages below tell the two apart.
      if (x.count && *x.count == counted) continue;
      ++failures;
      if (x.count)
        ReportBoth(out, "\nERROR- Position #%d depth %d: %llu counted, the file says %llu\n", n, x.depth, counted,
                   (unsigned long long)*x.count);
      else
        ReportBoth(out, "\nERROR- Position #%d depth %d: the file's count is not a number\n", n, x.depth);
    }
    // Starts a new row of dots every 50 positions, labelled with the number of positions before
    // it: n = 1 prints 0 and n = 51 prints 50.
    if ((n - 1) % 50 == 0) Print("\n%5d  ", n - 1);
    Print(".");
  }
  Print("\n");
  std::fprintf(out, "\n");
  // DateText is called afresh, so the foot of the file is stamped after the counting and the
  // heading before it.
  std::fprintf(out, " %s", DateText().c_str());
  for (int j = 1; j <= depth; ++j) {
    Print("\nEnumeration total for depth %2d: %d", j, int(uint32_t(per_depth[j - 1])));
    std::fprintf(out, "\nEnumeration total for depth %2d: %d", j, int(uint32_t(per_depth[j - 1])));
  }
  std::fprintf(out, "\n\nTotal enumeration count to depth %d totals %llu\n", depth, (unsigned long long)grand_total);
  Print("\n");
  std::fprintf(out, "\n");
  ReportBoth(out, "\nCounts compared with the file: %d, failures: %d\n", compared, failures);
  // The flag is only raised here, not cleared on success, so a clean run leaves an earlier failure
  // standing.
  if (failures > 0) check_failed = true;
  std::fclose(out);
  return ST_IDLE;
}
