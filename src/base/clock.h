// Time sources: a monotonic millisecond tick and centiseconds derived from it.
#pragma once

#include <chrono>
#include <cstdint>

inline uint64_t NowMilliseconds() {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Centiseconds: the millisecond tick divided by 10, as 32 bits.
inline uint32_t NowCentiseconds() { return uint32_t(NowMilliseconds() / 10); }
