// Repetition table (occurrence counts of the positions on the current line,
// in two-entry buckets), its rebuilding from the game record, its line of the
// size report, and the draw value with contempt.
#include "rephash.h"

#include "../base/output.h"
#include "engine.h"

namespace {

bool IsBlankRecord(const GamePosition& g) {
  for (const auto& colour : g.bb)
    for (Bitboard b : colour)
      if (b != 0) return false;
  return g.key == 0 && g.move == 0 && g.ep_square == 0 && g.score == 0 && g.side == 0 &&
         g.fullmove == 0 && g.fifty == 0 && g.castle == 0 && g.repetitions == 0;
}

}  // namespace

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
