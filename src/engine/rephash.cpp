// Repetition table and the draw value.
#include "rephash.h"

#include "engine.h"

Score DrawScore(Color side) { return side == WHITE ? engine.contempt : -engine.contempt; }

void SetContempt(int engine_rating, int opponent_rating) {
  int diff = engine_rating - opponent_rating;
  if (diff <= 50 && diff >= -50) {
    engine.contempt = 0;
    return;
  }
  engine.contempt = int32_t(0.25f * float(opponent_rating - engine_rating + 2000) - 500.0f);
}
