// Playing levels: the engine plays at a chosen strength, given as an Elo
// figure on the public scale the levels were calibrated against. A level
// searches a small budget of nodes that grows with the level, keeps the best
// few root moves with their exact scores, and chooses among them at random,
// each move weighted by how far its score lies below the best, the spread
// narrowing as the level rises. Analysis always runs at full strength.
#pragma once

#include <cstdint>

#include "types.h"

constexpr int kMinLevelElo = 800;
constexpr int kMaxLevelElo = 1900;
constexpr int kDefaultLevelElo = 1500;

// What a level searches and how it chooses.
struct LevelPlan {
  int64_t nodes;  // the budget once the first iteration has finished
  int lines;      // root moves the choice is made among
  int spread;     // a move this much below the best (in the scores' millipawns) is e times less likely
};

// The plan of the level `elo` (clamped to the levels' range).
LevelPlan PlanForLevel(int elo);

// The level in force: engine.level_on and engine.level_elo. A level outside
// kMinLevelElo..kMaxLevelElo is refused (false) and changes nothing.
bool SetLevelElo(int elo);
void SetLevelOn(bool on);
// Does the level hold for a search (never for analysis)?
bool LevelHolds(bool analysis);

// A root move of the level's choice with its score for the side to move.
struct LevelCandidate {
  Move move;
  Score score;
};

// Chooses among `count` candidates, best first, the index of the move to
// play: a winning mate is always played, a move into a mate only when every
// move loses so, and otherwise move k is chosen with weight
// exp((score_k - score_best) / spread).
int ChooseLevelMove(const LevelCandidate* candidates, int count, int spread);

// The level's choices follow one random sequence; tests fix it.
void SeedLevelChoice(uint64_t seed);

// How long a level waits before it plays a move it found sooner: a quarter
// of the move's time, at most 3 seconds (centiseconds in and out), so that
// it does not answer every move at once at a long control.
uint32_t LevelDelay(uint32_t time_per_move);
