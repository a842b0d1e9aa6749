// Times perft from fixed positions and the perf throughput figures of the
// generators and of make/unmake. Not a test: it prints figures only.
//
// Usage: perft_bench                      start position to 6, second position to 5
//        perft_bench "<fen>" <depth> ...  the given positions
//        perft_bench --perf [n]           also the perf rates (1000 * n rounds)
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/clock.h"
#include "engine/attacks.h"
#include "engine/fen.h"
#include "engine/perft.h"
#include "engine/position.h"

namespace {

struct Job {
  std::string fen;
  int depth;
};

}  // namespace

int main(int argc, char** argv) {
  InitKeyTables();
  InitAttackTables();
  std::vector<Job> jobs;
  long perf_rounds = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--perf") == 0) {
      perf_rounds = (i + 1 < argc && argv[i + 1][0] != '-' && std::strchr(argv[i + 1], '/') == nullptr)
                        ? std::atol(argv[++i])
                        : 1000;
    } else if (i + 1 < argc) {
      jobs.push_back({argv[i], std::atoi(argv[i + 1])});
      ++i;
    }
  }
  if (jobs.empty()) {
    jobs.push_back({"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6});
    jobs.push_back({"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5});
  }
  for (const Job& job : jobs) {
    GamePosition g;
    const int code = ReadFen(job.fen.c_str(), g);
    if (code) {
      std::printf("bad FEN (code %d): %s\n", code, job.fen.c_str());
      return 1;
    }
    const uint64_t t0 = NowMilliseconds();
    const uint64_t nodes = RunPerft(g, job.depth);
    const uint64_t ms = NowMilliseconds() - t0;
    std::printf("perft %d  nodes %" PRIu64 "  time %.3f s  nps %.0f  mismatches %" PRIu64 "  fen %s\n", job.depth,
                nodes, double(ms) / 1000.0, ms ? double(nodes) * 1000.0 / double(ms) : 0.0, perft_mismatches,
                job.fen.c_str());
    if (perf_rounds >= 0) {
      const PerfFigures f = RunPerf(g, perf_rounds);
      std::printf("\nperf: generators %.1f M moves/s, generate+make+unmake %.1f M moves/s\n",
                  f.generate_ms ? double(f.generated) / double(f.generate_ms) / 1000.0 : 0.0,
                  f.make_ms ? double(f.made) / double(f.make_ms) / 1000.0 : 0.0);
    }
    std::fflush(stdout);
  }
  return 0;
}
