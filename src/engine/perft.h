// Move-generator verification: the perft count with its per-type counters
// and the partial-generator cross-check at every node, its display, the
// enumeration sums used by the EPD enumeration test, and the generator and
// make/unmake speed test.
#pragma once

#include <cstdio>

#include "position.h"
#include "types.h"

constexpr int kPerftMaxDepth = 31;

// Counter slots in display order (not the move-type values).
enum PerftSlot : int {
  SLOT_NORMAL, SLOT_CAPTURE, SLOT_ENPASSANT, SLOT_PROMOTION,
  SLOT_PCAPTURE, SLOT_CASTLED_KS, SLOT_CASTLED_QS, SLOT_PAWN_JUMP,
};
// Slot of each move type.
constexpr int kPerftSlotOfType[8] = {SLOT_NORMAL,  SLOT_CASTLED_KS, SLOT_CASTLED_QS, SLOT_PAWN_JUMP,
                                     SLOT_CAPTURE, SLOT_ENPASSANT,  SLOT_PROMOTION,  SLOT_PCAPTURE};

extern int64_t perft_depth;                 // the maximum depth D of the current run
extern uint64_t perft_counts[2][64][8];     // [colour][ply][slot]
extern uint64_t perft_mismatches;           // nodes where the partial counts differed

void ClearPerftCounters();
// Counts the legal lines below ply `ply` of position p with `side` to move,
// its moves written from move_stack[list_index].
void Perft(Position& p, Color side, int ply, int list_index);
// The count table (and with `verbose` the per-type tables) to `out`, or to
// the console through Print when `out` is null.
void PerftDisplay(FILE* out, bool verbose);
uint64_t EnumerationCount(int ply);
uint64_t EnumerationTotal();

// A whole run from a game position on a private copy: D := depth, counters
// cleared, Perft from ply 0. Returns the node count at the full depth.
uint64_t RunPerft(const GamePosition& g, int depth);

struct PerfFigures {
  uint64_t generated = 0;        // test 1: moves of the seven partial generators
  uint64_t generate_ms = 0;
  uint64_t made = 0;             // test 2: moves generated, made and unmade
  uint64_t make_ms = 0;
};
// The generator speed test (test 1) and the generate/make/unmake test
// (test 2), 1000 * n rounds each, with their report through Print.
PerfFigures RunPerf(const GamePosition& g, long n);
