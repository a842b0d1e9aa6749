// Repetition table (occurrence counts of the positions on the current line,
// in two-entry buckets), its rebuilding from the game record, its line of the
// size report, and the draw value with contempt.
#include "rephash.h"

#include "../console/output.h"
#include "engine.h"

namespace {

constexpr uint64_t kKeyBits = (uint64_t(1) << 56) - 1;
constexpr int kCountShift = 56;
constexpr uint64_t kCountField = uint64_t(127) << kCountShift;
constexpr uint64_t kSideBit = uint64_t(1) << 63;
constexpr uint64_t kMaxCount = 127;

uint64_t NewEntry(Color side, HashKey key) {
  return (key >> 8) | (uint64_t(1) << kCountShift) | (side == BLACK ? kSideBit : 0);
}

bool Matches(uint64_t e, Color side, HashKey key) {
  return e != 0 && (e & kKeyBits) == (key >> 8) && ((e & kSideBit) != 0) == (side == BLACK);
}

int CountOf(uint64_t e) { return int((e & kCountField) >> kCountShift); }

// One more occurrence; the count saturates instead of running into the
// side bit.
void Increment(uint64_t& e) {
  if (uint64_t(CountOf(e)) < kMaxCount) e += uint64_t(1) << kCountShift;
}

bool IsBlankRecord(const GamePosition& g) {
  for (const auto& colour : g.bb)
    for (Bitboard b : colour)
      if (b != 0) return false;
  return g.key == 0 && g.move == 0 && g.ep_square == 0 && g.score == 0 && g.side == 0 &&
         g.fullmove == 0 && g.fifty == 0 && g.castle == 0 && g.repetitions == 0;
}

}  // namespace

int RepetitionTable::Count(Color side, HashKey key) const {
  const uint32_t i = uint32_t(key) & kMask;
  if (Matches(entry[i], side, key)) return CountOf(entry[i]);
  if (Matches(entry[i + 1], side, key)) return CountOf(entry[i + 1]);
  return 0;
}

void RepetitionTable::Add(Color side, HashKey key) {
  const uint32_t i = uint32_t(key) & kMask;
  uint64_t& a = entry[i];
  uint64_t& b = entry[i + 1];
  if (a == 0) {
    if (Matches(b, side, key))
      Increment(b);
    else
      a = NewEntry(side, key);
  } else if (Matches(a, side, key)) {
    Increment(a);
  } else if (b == 0) {
    b = NewEntry(side, key);
  } else if (Matches(b, side, key)) {
    Increment(b);
  }
  // Otherwise the bucket is full and the occurrence goes unrecorded.
}

void RepetitionTable::Remove(Color side, HashKey key) {
  const uint32_t i = uint32_t(key) & kMask;
  uint64_t* e = nullptr;
  if (Matches(entry[i], side, key))
    e = &entry[i];
  else if (Matches(entry[i + 1], side, key))
    e = &entry[i + 1];
  if (e == nullptr) return;
  if (CountOf(*e) <= 1)
    *e = 0;
  else
    *e -= uint64_t(1) << kCountShift;
}

void RepetitionTable::Clear() {
  for (uint64_t& e : entry) e = 0;
}

void FillRepetitionsFromGame() {
  RepetitionTable& rep = engine.rep;
  rep.Clear();
  const int last = engine.current_pos < int(engine.game.size()) ? engine.current_pos
                                                                 : int(engine.game.size()) - 1;
  for (int i = 0; i <= last; ++i) {
    const GamePosition& g = engine.game[i];
    // A game started with Black to move begins with an all-zero placeholder.
    if (i == 0 && IsBlankRecord(g)) continue;
    rep.Add(Color(g.side & 1), g.key);
  }
}

void PrintRepHashSize() {
  constexpr int kEntrySize = int(sizeof(uint64_t));
  Print("\n Rep hash: %8d entries, size of each entry= %3d (%g Mbytes)",
        int(RepetitionTable::kEntries), kEntrySize,
        double(RepetitionTable::kEntries) * kEntrySize / 1048576.0);
}

Score DrawScore(Color side) { return side == WHITE ? engine.contempt : -engine.contempt; }

void SetContempt(int engine_rating, int opponent_rating) {
  int diff = engine_rating - opponent_rating;
  if (diff <= 50 && diff >= -50) {
    engine.contempt = 0;
    return;
  }
  engine.contempt = int32_t(0.25f * float(opponent_rating - engine_rating + 2000) - 500.0f);
}
