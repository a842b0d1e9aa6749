// Speed and shape of the search over a fixed set of positions (openings,
// middlegames, endgames). Every position is searched with fresh tables, so the
// total node count of a depth run is a signature of the search: two runs of
// the same build give the same count, and any change of the search's
// behaviour changes it.
//
// Usage:
//   search_bench [depth N]   fixed depth N (default 8): total nodes and nps
//   search_bench time CS     CS centiseconds per position: nps and the
//                            largest overshoot of the time per move
//   search_bench list        the positions as FEN, one a line
// A word pair "threads T" anywhere searches with T threads (default 1; only
// one thread gives a repeatable node count); "multipv N" shows the best N
// lines of every iteration (default 1, the signature's search); "hash MB"
// sizes the main table (default 16 MB, rounded down to a power of two).
// A first "epd FILE FIRST STEP" replaces the built-in positions by those of an
// EPD file: the FIRST-th line (counted from 1) and every STEP-th after it.
// Every run ends with the share of main-table probes (all threads) that
// found an entry with a move or a usable draft, and the share of the table
// that the positions' searches had filled when they ended (the mean).
// A last word "verbose" shows each iteration (a fail high or low marked "++"
// or "--"): depth, score from White's point of view, nodes and line. With
// TORVO_TB_PATH set
// the tablebases found there are loaded first (the endgame positions then
// search different trees, so the signature holds only without them).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "engine/bench.h"
#include "engine/engine.h"
#include "engine/eval.h"
#include "engine/pv_text.h"
#include "engine/root_lines.h"
#include "engine/search.h"
#include "engine/search_report.h"
#include "engine/search_threads.h"
#include "engine/tablebase.h"
#include "engine/tt.h"

namespace {

// The first four fields of an EPD line with zero counters: a FEN.
std::string EpdToFen(const std::string& line) {
  std::istringstream in(line);
  std::string fields[4];
  for (std::string& f : fields)
    if (!(in >> f)) return "";
  return fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3] + " 0 1";
}

// Lines first, first + step, ... of an EPD file as FENs; empty on failure.
std::vector<std::string> ReadEpdPositions(const char* path, int first, int step) {
  std::vector<std::string> fens;
  std::ifstream in(path);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (number < first || (number - first) % step != 0) continue;
    const std::string fen = EpdToFen(line);
    if (fen.empty()) return {};
    fens.push_back(fen);
  }
  return fens;
}

// The bench's report: the engine's clock alone stops a search (a timed run
// stops on it); with `verbose` every iteration is printed.
class BenchReport final : public ClockReport {
 public:
  explicit BenchReport(bool verbose) : verbose_(verbose) {}
  void Iteration(const IterationReport& l) override {
    if (!verbose_) return;
    const char* mark = l.kind == OUTPUT_FAIL_HIGH ? "++" : l.kind == OUTPUT_FAIL_LOW ? "--" : "  ";
    const int pv_end = l.kind == OUTPUT_FORCED ? 1 : l.result.pv_end;
    char line_number[16] = "";
    if (l.lines > 1) std::snprintf(line_number, sizeof line_number, " #%d", l.multipv);
    std::printf("  %s %2d%s  score %7d  nodes %10d  %s\n", mark, l.depth, line_number, l.result.score,
                l.result.nodes, PVText(main_thread.state.root_move_number, pv_end, main_thread.pv[0]));
  }

 private:
  bool verbose_;
};

}  // namespace

int main(int argc, char** argv) {
  // "threads T" anywhere: search with T threads (default 1, which keeps the
  // node count a signature).
  int threads = 1, lines = 1;
  long hash_megabytes = 0;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "hash") == 0 && i + 1 < argc) {
      hash_megabytes = std::atol(argv[++i]);
      if (hash_megabytes < 1 || hash_megabytes > MaxHashMegabytes()) {
        std::fprintf(stderr, "hash must be from 1 to %ld MB\n", MaxHashMegabytes());
        return 2;
      }
      continue;
    }
    if (i > 0 && std::strcmp(argv[i], "threads") == 0 && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
      continue;
    }
    if (i > 0 && std::strcmp(argv[i], "multipv") == 0 && i + 1 < argc) {
      lines = std::atoi(argv[++i]);
      continue;
    }
    args.push_back(argv[i]);
  }
  args.push_back(nullptr);
  argc = int(args.size()) - 1;
  argv = args.data();
  std::vector<std::string> positions = BenchPositions();
  if (argc > 1 && std::strcmp(argv[1], "epd") == 0) {
    const int first = argc > 3 ? std::atoi(argv[3]) : 0;
    const int step = argc > 4 ? std::atoi(argv[4]) : 0;
    if (argc < 5 || first <= 0 || step <= 0) {
      std::fprintf(stderr, "usage: search_bench epd FILE FIRST STEP [depth N | time CENTISECONDS | list]\n");
      return 2;
    }
    positions = ReadEpdPositions(argv[2], first, step);
    if (positions.empty()) {
      std::fprintf(stderr, "no positions read from %s\n", argv[2]);
      return 1;
    }
    argv += 4;
    argc -= 4;
  }
  const int count = int(positions.size());
  const std::string mode = argc > 1 ? argv[1] : "depth";
  if (mode == "list") {
    for (const std::string& fen : positions) std::printf("%s\n", fen.c_str());
    return 0;
  }
  const bool timed = mode == "time";
  const int amount = argc > 2 ? std::atoi(argv[2]) : (timed ? 100 : kBenchDepth);
  if ((mode != "depth" && !timed) || amount <= 0) {
    std::fprintf(stderr, "usage: search_bench [epd FILE FIRST STEP] [depth N | time CENTISECONDS | list]\n");
    return 2;
  }
  if (hash_megabytes > 0)
    engine.tt_exponent = uint8_t(*SizeTable(uint64_t(hash_megabytes) << 20, kTTEntrySize, kTTMinExponent).exponent);
  PrepareBench();
  if (const char* tb = std::getenv("TORVO_TB_PATH")) TBStartup(tb);
  if (threads < 1 || threads > MaxSearchThreads()) {
    std::fprintf(stderr, "threads must be from 1 to %d\n", MaxSearchThreads());
    return 2;
  }
  SetSearchThreads(threads);
  if (!SetMultiPv(lines)) return 2;
  BenchReport report(std::string(argv[argc - 1]) == "verbose");
  if (timed) {
    engine.search_type = SEARCH_FIXED_TIME;
    engine.fixed_time = uint32_t(amount);
    SetUpBenchPosition(positions[0]);
    EstimateCpuSpeed();  // the program's poll interval
  } else {
    engine.search_type = SEARCH_FIXED_DEPTH;
    engine.max_depth = amount;
  }

  int worst_overshoot = -1000000, worst_index = -1;
  ProbeCounts probes;
  int64_t use_permille = 0;
  const BenchTotals totals = RunBench(positions, report, [&](int i, const SearchResult& r, double seconds) {
    std::printf("%2d  depth %2d  nodes %10d  %7.2f s  score %7d  time %5d cs\n", i + 1, r.depth, r.nodes, seconds,
                r.score, r.time);
    const ProbeCounts c = TableProbeCounts();
    probes.probes += c.probes;
    probes.hits += c.hits;
    use_permille += engine.tt->UsePermille(engine.search_age);
    if (timed) {
      const int over = r.time - int(engine.time_per_move);
      if (over > worst_overshoot) {
        worst_overshoot = over;
        worst_index = i + 1;
      }
    }
  });
  if (totals.bad_position >= 0) {
    std::fprintf(stderr, "bad FEN: %s\n", positions[size_t(totals.bad_position)].c_str());
    return 1;
  }
  const int64_t total_nodes = totals.nodes;
  const double total_seconds = totals.seconds;
  const double total_processor_seconds = totals.processor_seconds;
  std::printf("\npositions: %d\n", count);
  if (!timed) std::printf("depth: %d\n", amount);
  std::printf("total nodes: %lld\n", static_cast<long long>(total_nodes));
  std::printf("seconds: %.2f\n", total_seconds);
  std::printf("nodes per second: %.0f\n", total_seconds > 0 ? total_nodes / total_seconds : 0.0);
  std::printf("processor seconds: %.2f\n", total_processor_seconds);
  std::printf("nodes per processor second: %.0f\n",
              total_processor_seconds > 0 ? total_nodes / total_processor_seconds : 0.0);
  std::printf("table probes: %lld, %.1f%% found an entry to use\n", static_cast<long long>(probes.probes),
              probes.probes > 0 ? 100.0 * double(probes.hits) / double(probes.probes) : 0.0);
  std::printf("table: %u entries, %.1f%% filled by a search (mean)\n", engine.tt->EntryCount(),
              count > 0 ? 0.1 * double(use_permille) / count : 0.0);
  if (timed)
    std::printf("largest overshoot: %d cs (position %d, time per move %d cs)\n", worst_overshoot, worst_index,
                int(engine.time_per_move));
  return 0;
}
