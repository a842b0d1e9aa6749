// Perft: the recursive count with the partial-generator cross-check, the
// per-type counters and their display, the enumeration sums, and the perf
// speed test of the generators and of make/unmake.
#include "perft.h"

#include <cinttypes>
#include <cstdarg>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "../base/clock.h"
#include "../base/output.h"
#include "attacks.h"
#include "legality.h"
#include "makemove.h"
#include "move.h"
#include "movegen.h"

int64_t perft_depth = 0;
uint64_t perft_counts[2][64][8];
uint64_t perft_mismatches = 0;

void ClearPerftCounters() {
  for (auto& colour : perft_counts)
    for (auto& ply : colour)
      for (uint64_t& slot : ply) slot = 0;
  perft_mismatches = 0;
}

namespace {

template <Color C>
int PartialCount(const Position& p, int ply, Move* list) {
  int n = GenerateCaptures<C>(p, ply, list);
  n += GenerateQueenPromotionCaptures<C>(p, ply, list);
  n += GenerateQueenPromotions<C>(p, ply, list);
  n += GenerateUnderPromotionCaptures<C>(p, ply, list);
  n += GenerateUnderPromotions<C>(p, ply, list);
  n += GenerateQuiet<C>(p, ply, list);
  n += GenerateCastling<C>(p, ply, list);
  return n;
}

// Adds the legal moves of list[0, n) to counts by move type, for a side not
// in check. Moves neither from the king's square nor from a pinned man's,
// and not en passant, are legal without further test; `careful` holds those
// two kinds of from-square.
//
// The per-type tallies live in 8-bit fields of one register, so that
// consecutive moves of one type do not wait on each other's store to the
// same array slot; a batch of at most 255 moves cannot overflow a field.
template <Color C>
void CountLegalScalar(Position& p, int ply, const Move* list, int n, Bitboard pinned, Bitboard careful,
                      uint64_t (&counts)[8]) {
  for (int first = 0; first < n; first += 255) {
    const int last = n - first > 255 ? first + 255 : n;
    uint64_t packed = 0;
    for (int i = first; i < last; ++i) {
      const Move m = list[i];
      const bool plain = !Has(careful, FromSq(m)) && TypeOf(m) != ENPASSANT;
      if (plain || IsLegalOutOfCheckT<C>(p, ply, m, pinned)) packed += uint64_t(1) << (8 * TypeOf(m));
    }
    for (int type = 0; type < 8; ++type) counts[type] += (packed >> (8 * type)) & 0xFF;
  }
}

#if defined(__AVX2__)
// Eight moves at a time: each lane reads its from-square's bit of `careful`
// and its type; the plain lanes are counted per type by a compare, a lane
// mask and a population count, and the other lanes get the full test.
template <Color C>
void CountLegalOutOfCheck(Position& p, int ply, const Move* list, int n, Bitboard pinned,
                          uint64_t (&counts)[8]) {
  const Bitboard careful = pinned | SquareBB(p.king_sq[C]);
  const __m256i careful_lo = _mm256_set1_epi32(int(uint32_t(careful)));
  const __m256i careful_hi = _mm256_set1_epi32(int(uint32_t(careful >> 32)));
  const __m256i k31 = _mm256_set1_epi32(31), k63 = _mm256_set1_epi32(63), k7 = _mm256_set1_epi32(7);
  const __m256i k1 = _mm256_set1_epi32(1), kEp = _mm256_set1_epi32(ENPASSANT);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i moves = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(list + i));
    const __m256i from = _mm256_and_si256(_mm256_srli_epi32(moves, 9), k63);
    const __m256i half = _mm256_blendv_epi8(careful_lo, careful_hi, _mm256_cmpgt_epi32(from, k31));
    const __m256i bit = _mm256_and_si256(_mm256_srlv_epi32(half, _mm256_and_si256(from, k31)), k1);
    const __m256i type = _mm256_and_si256(moves, k7);
    const __m256i special = _mm256_or_si256(_mm256_cmpeq_epi32(bit, k1), _mm256_cmpeq_epi32(type, kEp));
    // Special lanes become all ones, which matches no type.
    const __m256i plain_type = _mm256_or_si256(type, special);
    for (int t = 0; t < 8; ++t) {
      const __m256i is_t = _mm256_cmpeq_epi32(plain_type, _mm256_set1_epi32(t));
      counts[t] += uint64_t(PopCount(uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(is_t)))));
    }
    for (uint32_t rest = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(special))); rest; rest &= rest - 1) {
      const Move m = list[i + LowestSquare(rest)];
      if (IsLegalOutOfCheckT<C>(p, ply, m, pinned)) ++counts[TypeOf(m)];
    }
  }
  CountLegalScalar<C>(p, ply, list + i, n - i, pinned, careful, counts);
}
#else
template <Color C>
void CountLegalOutOfCheck(Position& p, int ply, const Move* list, int n, Bitboard pinned,
                          uint64_t (&counts)[8]) {
  CountLegalScalar<C>(p, ply, list, n, pinned, pinned | SquareBB(p.king_sq[C]), counts);
}
#endif

template <Color C>
void PerftT(Position& p, int ply, int k) {
  if (ply >= perft_depth) return;
  Move* list = move_stack + k;
  const int divided = PartialCount<C>(p, ply, list);
  const int n = GenerateAll<C>(p, ply, list);
  if (divided != n) {
    ++perft_mismatches;
    Print("\nERROR- Divided moves count= %d", divided);
    Print("\n       Normal move count= %d", n);
  }
  // Counted locally: stores through a pointer into the global counters could
  // alias the position and force the compiler to reload it.
  uint64_t counts[8] = {};
  const bool leaf = ply + 1 >= perft_depth;
  if (InCheckT<C>(p)) {
    for (int i = 0; i < n; ++i) {
      const Move m = list[i];
      MakeT<C>(p, ply, m);
      if (InCheckT<C>(p)) {
        UnmakeT<C>(p, ply, m);
        continue;
      }
      if (!leaf) PerftT<Opponent(C)>(p, ply + 1, k + n);
      UnmakeT<C>(p, ply, m);
      ++counts[TypeOf(m)];
    }
  } else {
    // Out of check the legality test needs no make, so the last ply only
    // counts its moves.
    const Bitboard pinned = PinnedMenT<C>(p);
    if (leaf) {
      CountLegalOutOfCheck<C>(p, ply, list, n, pinned, counts);
    } else {
      for (int i = 0; i < n; ++i) {
        const Move m = list[i];
        if (!IsLegalOutOfCheckT<C>(p, ply, m, pinned)) continue;
        ++counts[TypeOf(m)];
        MakeT<C>(p, ply, m);
        PerftT<Opponent(C)>(p, ply + 1, k + n);
        UnmakeT<C>(p, ply, m);
      }
    }
  }
  for (int type = 0; type < 8; ++type) perft_counts[C][ply][kPerftSlotOfType[type]] += counts[type];
}

// Writes to the file, or to the console through Print.
void Out(FILE* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Out(FILE* out, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  if (out)
    fputs(text, out);
  else
    Print("%s", text);
}

uint64_t PlyTotal(int ply) {
  uint64_t sum = 0;
  for (int c = 0; c < 2; ++c)
    for (int s = 0; s < 8; ++s) sum += perft_counts[c][ply][s];
  return sum;
}

}  // namespace

void Perft(Position& p, Color side, int ply, int list_index) {
  if (side == WHITE)
    PerftT<WHITE>(p, ply, list_index);
  else
    PerftT<BLACK>(p, ply, list_index);
}

void PerftDisplay(FILE* out, bool verbose) {
  static const char* const kSlotName[8] = {"NORMAL    ", "CAPTURE   ", "ENPASSANT ", "PROMOTION ",
                                           "PCAPTURE  ", "CASTLED_KS", "CASTLED_QS", "PAWN_JUMP "};
  const int depth = int(perft_depth < 0 ? 0 : perft_depth > 64 ? 64 : perft_depth);
  if (verbose) {
    for (int i = 0; i < depth; ++i) {
      Out(out, "\nTotal number of moves for depth ");
      Out(out, "%d: %" PRIu64, i + 1, PlyTotal(i));
      Out(out, "\n");
      Out(out, "\n                White               Black");
      Out(out, "\n                =====               =====");
      for (int s = 0; s < 8; ++s) {
        Out(out, "\n %s     ", kSlotName[s]);
        Out(out, "%-16" PRIu64 "    %-16" PRIu64, perft_counts[WHITE][i][s], perft_counts[BLACK][i][s]);
      }
      Out(out, "\n");
    }
  }
  Out(out, "\n   Depth     Peft(depth)      Total Nodes");
  Out(out, "\n   -----     -----------      -----------");
  uint64_t total = 0;
  for (int i = 0; i < depth; ++i) {
    const uint64_t n = PlyTotal(i);
    total += n;
    Out(out, "\n    %2d  %16" PRIu64 " %16" PRIu64, i + 1, n, total);
  }
  Out(out, "\n");
}

uint64_t EnumerationCount(int ply) {
  if (ply < 0 || ply > kPerftMaxDepth || ply >= perft_depth) {
    Print("\nERROR- The depth parameter is incorrect.");
    InternalError(0, __FILE__, __LINE__);
  }
  return PlyTotal(ply);
}

uint64_t EnumerationTotal() {
  if (perft_depth < 1) {
    Print("\nERROR- The maximum enumeration depth is less than one.");
    InternalError(0, __FILE__, __LINE__);
  }
  if (perft_depth > kPerftMaxDepth) {
    Print("\nERROR- The maximum enumeration depth is larger than the");
    Print("\nmaximum allowed depth of %d", kPerftMaxDepth + 1);
    InternalError(0, __FILE__, __LINE__);
  }
  uint64_t total = 0;
  for (int i = 0; i < perft_depth; ++i) total += PlyTotal(i);
  return total;
}

uint64_t RunPerft(const GamePosition& g, int depth) {
  Position p;
  BuildPosition(g, p);
  perft_depth = depth;
  ClearPerftCounters();
  Perft(p, Color(g.side & 1), 0, 0);
  return depth >= 1 ? PlyTotal(depth - 1) : 0;
}

namespace {

template <Color C>
uint64_t GenerateRounds(const Position& p, int64_t rounds) {
  uint64_t total = 0;
  for (int64_t r = 0; r < rounds; ++r) {
    Move* list = move_stack;
    int n = GenerateCaptures<C>(p, 0, list);
    n += GenerateQueenPromotionCaptures<C>(p, 0, list + n);
    n += GenerateQueenPromotions<C>(p, 0, list + n);
    n += GenerateUnderPromotionCaptures<C>(p, 0, list + n);
    n += GenerateUnderPromotions<C>(p, 0, list + n);
    n += GenerateQuiet<C>(p, 0, list + n);
    n += GenerateCastling<C>(p, 0, list + n);
    total += uint64_t(n);
  }
  return total;
}

template <Color C>
uint64_t MakeRounds(Position& p, int64_t rounds) {
  uint64_t total = 0;
  for (int64_t r = 0; r < rounds; ++r) {
    Move* list = move_stack;
    int n = GenerateCaptures<C>(p, 0, list);
    n += GenerateQuiet<C>(p, 0, list + n);
    total += uint64_t(n);
    for (int i = n - 1; i >= 0; --i) {
      MakeT<C>(p, 0, list[i]);
      UnmakeT<C>(p, 0, list[i]);
    }
  }
  return total;
}

uint64_t PerSecond(uint64_t count, uint64_t ms) { return ms ? uint64_t(double(count) * 1000.0 / double(ms)) : 0; }

}  // namespace

PerfFigures RunPerf(const GamePosition& g, long n) {
  PerfFigures f;
  const int64_t rounds = n > 0 ? int64_t(n) * 1000 : 0;
  Print("\n\n-- Running move generator perform test %lld times...\n", static_cast<long long>(int64_t(n) * 1000));
  Position p;
  BuildPosition(g, p);
  const bool white = (g.side & 1) == WHITE;

  uint64_t t0 = NowMilliseconds();
  f.generated = white ? GenerateRounds<WHITE>(p, rounds) : GenerateRounds<BLACK>(p, rounds);
  f.generate_ms = NowMilliseconds() - t0;
  Print("\nGenerated %" PRIu64 " moves, time= %4.2f seconds", f.generated, double(f.generate_ms) / 1000.0);
  Print("\nGenerated %" PRIu64 " moves/second", PerSecond(f.generated, f.generate_ms));
  Print("\n");

  Print("\n-- Running move generator/make/unmake test %lld times...\n", static_cast<long long>(int64_t(n) * 1000));
  t0 = NowMilliseconds();
  f.made = white ? MakeRounds<WHITE>(p, rounds) : MakeRounds<BLACK>(p, rounds);
  f.make_ms = NowMilliseconds() - t0;
  Print("\nGenerated/Made/Unmade %" PRIu64 " moves, time= %4.2f seconds", f.made, double(f.make_ms) / 1000.0);
  Print("\nGenerated/Made/Unmade %" PRIu64 " moves/second", PerSecond(f.made, f.make_ms));
  Print("\n");
  return f;
}
