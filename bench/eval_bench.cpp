// Speed of the static evaluation: evaluations per second of Evaluate over a
// fixed set of positions (openings, middlegames, endgames, pawn endings). The
// evaluation hash is cleared before every pass and the position's entry is
// forgotten before every call, so each call does the full work; the pawn hash
// stays warm, as it does in a search.
//
// Usage: eval_bench [passes]   (default 20)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/attacks.h"
#include "engine/engine.h"
#include "engine/eval.h"
#include "engine/evalhash.h"
#include "engine/fen.h"
#include "engine/pawnhash.h"
#include "engine/position.h"
#include "engine/tt.h"

namespace {

const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "r1bq1rk1/pppnbppp/4pn2/3p4/3P4/2N1PN2/PPP1BPPP/R1BQ1RK1 w - - 0 1",
    "2kr3r/pppq1ppp/2n1bn2/2b1p3/4P1P1/2NP1N1P/PPP1QPB1/R1B2RK1 w - - 0 1",
    "r1b2rk1/1pq1bppp/p1nppn2/8/3NPP2/2N1B3/PPPQB1PP/2KR3R w - - 0 1",
    "r1bq1rk1/pp3ppp/2n2n2/3p2N1/3P4/2PB4/P1Q2PPP/R4RK1 w - - 0 1",
    "2kr3r/ppp2ppp/2n5/2b1q3/4n3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 1",
    "r2q1rk1/pp3ppp/2p1b3/3N4/4P3/8/PPP2PPP/R2Q1RK1 w - - 0 1",
    "2r3k1/1R3ppp/8/3q4/8/4Q3/1R3PPP/6K1 w - - 0 1",
    "r2q2k1/5pp1/7p/6PP/pp6/1P6/P1PQ4/2KR4 w - - 0 1",
    "6k1/5pp1/7p/8/5PPP/6K1/5P2/3R2r1 w - - 0 1",
    "8/5k2/3b2p1/p7/2P5/5P2/4BK2/8 w - - 0 1",
    "8/p4k2/8/7p/P7/6P1/4BK2/5n2 w - - 0 1",
    "8/8/8/6K1/8/1pp5/7k/R7 w - - 0 1",
    "8/8/3k4/8/8/3r4/8/3QK3 w - - 0 1",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "8/8/2k5/p7/P1P5/8/8/6K1 w - - 0 1",
    "8/8/5k2/4p3/P6P/8/5K2/8 b - - 0 1",
    "8/5kpp/8/p7/8/8/5PPP/6K1 w - - 0 1",
    "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",
};

struct Prepared {
  Position pos;
  HashKey key, pawn_key;
  Color side;
};

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::atoi(argv[1]) : 20;
  constexpr int kRepeats = 2000;  // evaluations of each position per pass

  InitKeyTables();
  InitAttackTables();
  engine.tt = new TranspositionTable(16);
  engine.pawn_hash = new PawnHashTable(engine.pawn_exponent);
  engine.eval_hash = new EvalHashTable(16);

  std::vector<Prepared> positions;
  for (const char* fen : kPositions) {
    GamePosition g{};
    if (ReadFen(fen, g) != 0) {
      std::fprintf(stderr, "bad FEN: %s\n", fen);
      return 1;
    }
    Prepared p;
    BuildPosition(g, p.pos);
    p.key = PositionKey(p.pos, 0);
    p.pawn_key = ComputePawnKey(p.pos.board);
    p.side = Color(g.side);
    positions.push_back(p);
  }

  long long evaluations = 0;
  double seconds = 0;
  volatile Score sink = 0;
  for (int pass = 0; pass < passes; ++pass) {
    engine.eval_hash->Clear();
    for (const Prepared& p : positions) {
      engine.pos = p.pos;
      main_thread.key = p.key;
      main_thread.pawn_key = p.pawn_key;
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kRepeats; ++i) {
        engine.eval_hash->Forget(p.key);
        sink = sink + Evaluate(p.side, 0);
      }
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      evaluations += kRepeats;
    }
  }
  std::printf("positions: %zu, passes: %d, evaluations: %lld\n", positions.size(), passes, evaluations);
  std::printf("time: %.3f s, evaluations per second: %.0f\n", seconds, evaluations / seconds);
  return 0;
}
