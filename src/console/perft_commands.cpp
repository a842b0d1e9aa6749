// perft and perf at the command line: argument checking with their messages,
// then a run on a private copy of the current game position, so the game is
// never disturbed.
#include "perft_commands.h"

#include <cstdint>
#include <optional>

#include "driver.h"
#include "engine/engine.h"
#include "engine/perft.h"
#include "numbers.h"
#include "output.h"

int PerftCommand(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    Print("\n<< ERROR- >> The syntax of this command is:");
    Print("\n'perft <-v> [max-depth]'\n");
    Print("\nThe -v option display more information.");
    Print("\n");
    return ST_IDLE;
  }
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
