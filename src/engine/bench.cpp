// The bench positions and the run over them: every position becomes the
// game's only position with cleared tables, so that each search starts from
// the same state whatever ran before.
#include "bench.h"

#include <chrono>
#include <ctime>

#include "../base/settings.h"
#include "attacks.h"
#include "engine.h"
#include "evalhash.h"
#include "fen.h"
#include "pawnhash.h"
#include "position.h"
#include "recognizers.h"
#include "tt.h"

namespace {

// Seconds on a clock that never steps back when the system time is adjusted. Its zero point is
// arbitrary, so only the difference of two calls means anything.
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Adds up the time of all running threads, so over one interval it can grow faster than Now():
// four busy threads can use about 4 processor seconds in 1 second of elapsed time.
double ProcessorSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

// The three hash tables must already exist, as PrepareBench leaves them, because they are cleared
// here through their pointers.
bool SetUpBenchPosition(const std::string& fen) {
  GamePosition g{};
  // The FEN is read into a local first, so an unreadable one returns before any engine state has
  // changed.
  if (ReadFen(fen.c_str(), g) != 0) return false;
  BuildPosition(g, engine.pos);
  // The key is computed from the board just built, and must be in g before g is copied into the
  // game below.
  g.key = PositionKey(engine.pos, 0);
  main_thread.key = g.key;
  main_thread.pawn_key = ComputePawnKey(engine.pos.board);
  // Replaces the whole game with one entry, so no position of an earlier search remains in its
  // history; index 0 is then the current one.
  engine.game.assign(1, g);
  engine.current_pos = 0;
  engine.tt->Clear();
  engine.pawn_hash->Clear();
  engine.eval_hash->Clear();
  engine.search_age = 0;
  // Comes last, when the game, the keys and the emptied tables are all in place.
  StartSearchFromGame();
  return true;
}

const std::vector<std::string>& BenchPositions() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Changing, adding or removing an entry changes the node total of a full run.
  static const std::vector<std::string> positions = {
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
  return positions;
}

void PrepareBench() {
  InitKeyTables();
  InitAttackTables();
  InitRecognizers();
  // Deleting the old table first lets this run again, or after other code has created the tables,
  // without leaking them.
  delete engine.tt;
  engine.tt = new TranspositionTable(engine.tt_exponent);
  delete engine.pawn_hash;
  engine.pawn_hash = new PawnHashTable(engine.pawn_exponent);
  delete engine.eval_hash;
  engine.eval_hash = new EvalHashTable(engine.eval_exponent);
  // Quiet: no thinking output, console messages only to the (closed) log.
  xboard_mode = true;
  show_pv = false;
}

BenchTotals RunBench(const std::vector<std::string>& positions, SearchReport& report,
                     const std::function<void(int index, const SearchResult& result, double seconds)>& each) {
  BenchTotals totals;
  for (int i = 0; i < int(positions.size()); ++i) {
    if (!SetUpBenchPosition(positions[size_t(i)])) {
      // The totals keep what was searched before: if the third position fails, bad_position is 2
      // and the sums cover positions 0 and 1.
      totals.bad_position = i;
      break;
    }
    SearchResult r;
    // Both clocks start after the setup, so clearing the tables is not counted.
    const double t0 = Now();
    const double c0 = ProcessorSeconds();
    Think(r, engine.Current(), false, false, report);
    const double seconds = Now() - t0;
    totals.processor_seconds += ProcessorSeconds() - c0;
    totals.nodes += r.nodes;
    totals.seconds += seconds;
    // Called after both clocks are read, so time spent in the callback, such as printing, stays
    // out of the totals.
    each(i, r, seconds);
  }
  return totals;
}
