// Playing levels: the plan of each level, the level in force and the
// weighted choice among the best root moves.
#include "play_level.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine.h"

namespace {

// The calibrated levels: at each anchor the node budget and the spread;
// between anchors the budget grows geometrically and the spread narrows
// linearly. The top level plays its one best line.
struct LevelAnchor {
  int elo;
  double nodes;
  int spread;
  int lines;
};
constexpr LevelAnchor kAnchors[] = {
    {800, 1, 2200, 7},       {1100, 24, 970, 5},        {1350, 6900, 387, 4}, {1500, 11200, 330, 4},
    {1650, 38000, 190, 4},   {1800, 105000, 90, 4},   {1900, 1000000, 0, 1},
};

static_assert(kAnchors[0].elo == kMinLevelElo);
static_assert(kAnchors[std::size(kAnchors) - 1].elo == kMaxLevelElo);

uint64_t random_state = 0;

// splitmix64: small, fast and good enough for choosing a move.
uint64_t NextLevelRandom() {
  if (random_state == 0)
    random_state = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
  uint64_t z = (random_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

bool IsWinningMate(Score s) { return IsMateScore(s) && s > 0; }
bool IsLosingMate(Score s) { return IsMateScore(s) && s < 0; }

}  // namespace

LevelPlan PlanForLevel(int elo) {
  elo = std::clamp(elo, kMinLevelElo, kMaxLevelElo);
  size_t i = 1;
  while (i + 1 < std::size(kAnchors) && kAnchors[i].elo < elo) ++i;
  const LevelAnchor& lo = kAnchors[i - 1];
  const LevelAnchor& hi = kAnchors[i];
  const double t = double(elo - lo.elo) / double(hi.elo - lo.elo);
  LevelPlan plan;
  plan.nodes = int64_t(std::llround(std::exp(std::log(lo.nodes) + t * (std::log(hi.nodes) - std::log(lo.nodes)))));
  plan.spread = int(std::lround(lo.spread + t * (hi.spread - lo.spread)));
  plan.lines = plan.spread > 0 ? std::max(2, int(std::lround(lo.lines + t * (hi.lines - lo.lines)))) : 1;
  return plan;
}

bool SetLevelElo(int elo) {
  if (elo < kMinLevelElo || elo > kMaxLevelElo) return false;
  engine.level_elo = elo;
  return true;
}

void SetLevelOn(bool on) { engine.level_on = on; }

bool LevelHolds(bool analysis) { return engine.level_on && !analysis; }

int ChooseLevelMove(const LevelCandidate* c, int count, int spread) {
  if (count <= 1 || IsWinningMate(c[0].score) || spread <= 0) return 0;
  // A move into a mate is no choice while the best move avoids it.
  int usable = count;
  if (!IsLosingMate(c[0].score))
    while (usable > 1 && IsLosingMate(c[usable - 1].score)) --usable;
  double weight[64];
  const int n = std::min(usable, int(std::size(weight)));
  double total = 0.0;
  for (int k = 0; k < n; ++k) {
    weight[k] = std::exp(double(c[k].score - c[0].score) / double(spread));
    total += weight[k];
  }
  // A uniform draw in [0, total).
  double pick = double(NextLevelRandom() >> 11) * (1.0 / 9007199254740992.0) * total;
  for (int k = 0; k < n; ++k) {
    if (pick < weight[k]) return k;
    pick -= weight[k];
  }
  return n - 1;
}

void SeedLevelChoice(uint64_t seed) { random_state = seed | 1; }

uint32_t LevelDelay(uint32_t time_per_move) { return std::min<uint32_t>(time_per_move / 4, 300); }
