// Time of building the king-and-pawn table at start-up: best and median of
// repeated builds, plus the first (cold) build.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/kpk.h"

int main() {
  using Clock = std::chrono::steady_clock;
  constexpr int kRuns = 50;
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    auto start = Clock::now();
    BuildKpkTable();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const double first = ms[0];
  std::sort(ms.begin(), ms.end());
  int wins = 0;
  for (uint32_t w : KpkTable) wins += __builtin_popcount(w);
  std::printf("KPK build: first %.3f ms, best %.3f ms, median %.3f ms over %d runs (%d win bits)\n",
              first, ms[0], ms[kRuns / 2], kRuns, wins);
  return 0;
}
