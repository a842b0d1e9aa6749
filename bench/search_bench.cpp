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
// one thread gives a repeatable node count).
// A first "epd FILE FIRST STEP" replaces the built-in positions by those of an
// EPD file: the FIRST-th line (counted from 1) and every STEP-th after it.
// A last word "verbose" shows the thinking output. With TORVO_TB_PATH set
// the tablebases found there are loaded first (the endgame positions then
// search different trees, so the signature holds only without them).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/settings.h"
#include "engine/attacks.h"
#include "engine/tablebase.h"
#include "engine/engine.h"
#include "engine/eval.h"
#include "engine/evalhash.h"
#include "engine/fen.h"
#include "engine/pawnhash.h"
#include "engine/position.h"
#include "engine/recognizers.h"
#include "engine/search.h"
#include "engine/search_threads.h"
#include "engine/tt.h"

namespace {

const char* const kPositions[] = {
    // Openings.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "rnbqk2r/ppp1ppbp/3p1np1/8/2PPP3/2N5/PP3PPP/R1BQKBNR w KQkq - 1 5",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    // Middlegames.
    "r1bq1rk1/pppnbppp/4pn2/3p4/3P4/2N1PN2/PPP1BPPP/R1BQ1RK1 w - - 0 1",
    "2kr3r/pppq1ppp/2n1bn2/2b1p3/4P1P1/2NP1N1P/PPP1QPB1/R1B2RK1 w - - 0 1",
    "r1b2rk1/1pq1bppp/p1nppn2/8/3NPP2/2N1B3/PPPQB1PP/2KR3R w - - 0 1",
    "r1bq1rk1/pp3ppp/2n2n2/3p2N1/3P4/2PB4/P1Q2PPP/R4RK1 w - - 0 1",
    "2kr3r/ppp2ppp/2n5/2b1q3/4n3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 1",
    "r2q1rk1/pp3ppp/2p1b3/3N4/4P3/8/PPP2PPP/R2Q1RK1 w - - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "3r1rk1/p1q2ppp/1pn1pn2/2b5/2P1P3/P1N1BN2/1P2BPPP/2RQ1RK1 b - - 0 14",
    "r1b1r1k1/pp1n1pbp/1qp3p1/3p4/1P1P4/P1NBPN2/5PPP/R2QK2R w KQ - 1 13",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PN1PN2/PB2BPPP/2RQ1RK1 w - - 0 12",
    "r2qr1k1/1b1nbppp/p2p1n2/1p2p3/3PP3/1BN1BN1P/PP3PP1/R2QR1K1 w - - 0 14",
    "2r3k1/1R3ppp/8/3q4/8/4Q3/1R3PPP/6K1 w - - 0 1",
    "r2q2k1/5pp1/7p/6PP/pp6/1P6/P1PQ4/2KR4 w - - 0 1",
    // Endgames.
    "6k1/5pp1/7p/8/5PPP/6K1/5P2/3R2r1 w - - 0 1",
    "8/5k2/3b2p1/p7/2P5/5P2/4BK2/8 w - - 0 1",
    "8/p4k2/8/7p/P7/6P1/4BK2/5n2 w - - 0 1",
    "8/8/8/6K1/8/1pp5/7k/R7 w - - 0 1",
    "8/8/3k4/8/8/3r4/8/3QK3 w - - 0 1",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "8/8/2k5/p7/P1P5/8/8/6K1 w - - 0 1",
    "8/8/5k2/4p3/P6P/8/5K2/8 b - - 0 1",
    "8/5kpp/8/p7/8/8/5PPP/6K1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/8/8/8/8/8/3PPP2/4K3 w - - 0 1",
};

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

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Processor time of the whole process (all search threads): on a shared
// machine the time a search spends waiting for a core is not counted, so the
// nodes per processor second vary less with the load than the nodes per second.
double ProcessorSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

void Init() {
  InitKeyTables();
  InitAttackTables();
  InitRecognizers();
  engine.tt = new TranspositionTable(engine.tt_exponent);
  engine.pawn_hash = new PawnHashTable(engine.pawn_exponent);
  engine.eval_hash = new EvalHashTable(engine.eval_exponent);
  // Quiet: no thinking output, console messages only to the (closed) log.
  xboard_mode = true;
  show_pv = false;
  if (const char* tb = std::getenv("TORVO_TB_PATH")) TBStartup(tb);
}

// Makes the FEN the game's only position with fresh tables.
bool SetUp(const char* fen) {
  GamePosition g{};
  if (ReadFen(fen, g) != 0) return false;
  BuildPosition(g, engine.pos);
  g.key = ComputeKey(engine.pos.board, engine.pos.castle_rights[0], engine.pos.ep_state[0]);
  main_thread.key = g.key;
  main_thread.pawn_key = ComputePawnKey(engine.pos.board);
  engine.game.assign(1, g);
  engine.current_pos = 0;
  engine.tt->Clear();
  engine.pawn_hash->Clear();
  engine.eval_hash->Clear();
  engine.search_age = 0;
  StartSearchFromGame();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // "threads T" anywhere: search with T threads (default 1, which keeps the
  // node count a signature).
  int threads = 1;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "threads") == 0 && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
      continue;
    }
    args.push_back(argv[i]);
  }
  args.push_back(nullptr);
  argc = int(args.size()) - 1;
  argv = args.data();
  std::vector<std::string> positions(std::begin(kPositions), std::end(kPositions));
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
  const int amount = argc > 2 ? std::atoi(argv[2]) : (timed ? 100 : 8);
  if ((mode != "depth" && !timed) || amount <= 0) {
    std::fprintf(stderr, "usage: search_bench [epd FILE FIRST STEP] [depth N | time CENTISECONDS | list]\n");
    return 2;
  }
  Init();
  if (threads < 1 || threads > MaxSearchThreads()) {
    std::fprintf(stderr, "threads must be from 1 to %d\n", MaxSearchThreads());
    return 2;
  }
  SetSearchThreads(threads);
  if (std::string(argv[argc - 1]) == "verbose") {
    xboard_mode = false;
    show_pv = true;
  }
  if (timed) {
    engine.search_type = SEARCH_FIXED_TIME;
    engine.fixed_time = uint32_t(amount);
    SetUp(positions[0].c_str());
    EstimateCpuSpeed();  // the program's poll interval
  } else {
    engine.search_type = SEARCH_FIXED_DEPTH;
    engine.max_depth = amount;
  }

  int64_t total_nodes = 0;
  double total_seconds = 0;
  double total_processor_seconds = 0;
  int worst_overshoot = -1000000, worst_index = -1;
  for (int i = 0; i < count; ++i) {
    if (!SetUp(positions[i].c_str())) {
      std::fprintf(stderr, "bad FEN: %s\n", positions[i].c_str());
      return 1;
    }
    SearchResult r;
    const double t0 = Now();
    const double c0 = ProcessorSeconds();
    Think(r, engine.Current(), false, false);
    const double seconds = Now() - t0;
    total_processor_seconds += ProcessorSeconds() - c0;
    total_nodes += r.nodes;
    total_seconds += seconds;
    std::printf("%2d  depth %2d  nodes %10d  %7.2f s  score %7d  time %5d cs\n", i + 1, r.depth, r.nodes, seconds,
                r.score, r.time);
    if (timed) {
      const int over = r.time - int(engine.time_per_move);
      if (over > worst_overshoot) {
        worst_overshoot = over;
        worst_index = i + 1;
      }
    }
  }
  std::printf("\npositions: %d\n", count);
  if (!timed) std::printf("depth: %d\n", amount);
  std::printf("total nodes: %lld\n", static_cast<long long>(total_nodes));
  std::printf("seconds: %.2f\n", total_seconds);
  std::printf("nodes per second: %.0f\n", total_seconds > 0 ? total_nodes / total_seconds : 0.0);
  std::printf("processor seconds: %.2f\n", total_processor_seconds);
  std::printf("nodes per processor second: %.0f\n",
              total_processor_seconds > 0 ? total_nodes / total_processor_seconds : 0.0);
  if (timed)
    std::printf("largest overshoot: %d cs (position %d, time per move %d cs)\n", worst_overshoot, worst_index,
                int(engine.time_per_move));
  return 0;
}
