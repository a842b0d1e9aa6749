// Stand-alone runs: the bench and the version. Neither reads the
// configuration file, opens a log or prints the Xboard start line, so that
// their output is theirs alone and a bench counts the same nodes on every
// machine.
#include "standalone.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/bench.h"
#include "engine/engine.h"
#include "numbers.h"
#include "settings.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kDeepestBench = 31;  // the deepest fixed depth the commands accept

int RunBenchWord(int argc, char** argv) {
  int depth = kBenchDepth;
  if (argc > 3) {
    std::fprintf(stderr, "usage: %s bench [depth]\n", argv[0]);
    return kUsageError;
  }
  if (argc == 3) {
    const std::optional<long> n = ReadWholeNumber(argv[2]);
    if (!n || *n < 1 || *n > kDeepestBench) {
      std::fprintf(stderr, "bench: the depth must be a whole number from 1 to %d, not \"%s\"\n", kDeepestBench,
                   argv[2]);
      return kUsageError;
    }
    depth = int(*n);
  }
  PrepareBench();
  engine.search_type = SEARCH_FIXED_DEPTH;
  engine.max_depth = depth;
  const std::vector<std::string>& positions = BenchPositions();
  const int count = int(positions.size());
  const BenchTotals totals = RunBench(positions, [count](int i, const SearchResult& r, double seconds) {
    std::printf("Position %2d/%d  depth %2d  nodes %10d  %7.3f s\n", i + 1, count, r.depth, r.nodes, seconds);
  });
  const long long nps = totals.seconds > 0 ? (long long)(double(totals.nodes) / totals.seconds) : 0;
  std::printf("\nPositions: %d  Depth: %d  Threads: 1  Time: %.3f s\n", count, depth, totals.seconds);
  std::printf("%lld nodes %lld nps\n", (long long)totals.nodes, nps);
  return totals.bad_position >= 0 ? 1 : 0;
}

}  // namespace

std::optional<int> RunStandalone(int argc, char** argv) {
  if (argc < 2 || !argv[1]) return std::nullopt;
  const char* word = argv[1];
  if (std::strcmp(word, "bench") == 0) return RunBenchWord(argc, argv);
  if (std::strcmp(word, "--version") == 0 || std::strcmp(word, "-v") == 0) {
    std::printf("Torvo %s\n", version_text);
    return 0;
  }
  return std::nullopt;
}
