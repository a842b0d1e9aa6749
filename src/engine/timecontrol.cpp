// Time management: budgets per search type, the fail-low extension and the
// clock charging of console games.
#include "timecontrol.h"

#include <algorithm>
#include <cstdio>

#include "../console/output.h"
#include "../console/settings.h"
#include "engine.h"

uint32_t clock_mark = 0;
uint32_t search_start = 0;
uint32_t base_time_per_move = 0;

namespace {

double Seconds(uint32_t centiseconds) { return centiseconds / 100.0; }

uint32_t EngineClock() { return engine.clock[engine.engine_clock]; }

int CurrentMoveNumber() { return engine.current_pos / 2 + 1; }

// Limits of a conventional control (m moves in t): keep a reserve when the
// clock runs low and never spend more than half of what is left.
uint32_t LimitConventional(uint32_t t, uint32_t remaining) {
  if (remaining < 800) {
    Print("\nLess than 8 seconds left (%g)--- ", Seconds(t));
    t = std::min(t, remaining / 8);
    Print("scaling back time to %g seconds", Seconds(t));
  } else if (remaining < 1500) {
    Print("\nLess than 15 seconds left (%g)--- ", Seconds(t));
    t = std::min(t, remaining / 4);
    Print("scaling back time to %g seconds", Seconds(t));
  } else if (t > remaining / 2) {
    Print("\nTime/move greater than 1/2 of all available time");
    Print(" (%g)--- ", Seconds(t));
    t = remaining / 2;
    Print("scaling back time to %g seconds", Seconds(t));
  }
  return t;
}

// Limits of an increment game: at most half the clock, at least half the
// increment, and close to the increment itself when the clock is nearly gone.
uint32_t LimitIncrement(uint32_t t, uint32_t remaining, uint32_t increment) {
  if (t > remaining / 2) {
    Print("\nTime/move is too large. ");
    Print("Time > 1/2 of all available time, %g seconds", Seconds(t));
    t = remaining / 2;
    Print("\n--- scaling back to: %g seconds", Seconds(t));
  }
  if (t < increment / 2) {
    Print("\nTime/move is too small, (it's less than 1/2 the increment) ");
    Print(" (%g)--- ", Seconds(t));
    t = increment / 2;
    Print("\nincreasing to: %g seconds", Seconds(t));
  }
  if (remaining < 800) {
    Print("\nLess than 8 seconds left-- ");
    t = increment / 2;
    Print("setting time/move to 1/2 the increment: %g", Seconds(t));
  } else if (remaining < 1500) {
    Print("\nLess than 15 seconds left-- ");
    t = increment;
    Print("setting time/move equal to the increment: %g", Seconds(t));
  }
  return t;
}

void Charge(int which, uint32_t elapsed, bool new_period) {
  if (xboard_mode) return;
  if (engine.search_type != SEARCH_CONVENTIONAL && engine.search_type != SEARCH_INCREMENT) return;
  uint32_t& c = engine.clock[which];
  if (uint64_t(c) > uint64_t(elapsed) + 100)
    c -= elapsed;
  else
    c = 100;
  if (engine.search_type == SEARCH_INCREMENT) c += engine.increment;
  if (engine.search_type == SEARCH_CONVENTIONAL && new_period) c += engine.base_time;
}

}  // namespace

void SetTimePerMove(uint32_t t, uint32_t remaining) {
  // A fixed half-second floor would spend half of a one-second clock on one
  // move and lose on time; below five seconds the floor shrinks with it.
  engine.time_per_move = std::max<uint32_t>(t, std::min<uint32_t>(50, remaining / 10));
}

void PrepareMoveTime() {
  switch (engine.search_type) {
    case SEARCH_FIXED_DEPTH:
      return;
    case SEARCH_FIXED_TIME:
      engine.time_per_move = engine.fixed_time <= 50 ? 50 : engine.fixed_time;
      break;
    case SEARCH_CONVENTIONAL: {
      uint32_t remaining = EngineClock();
      int n = CurrentMoveNumber();
      int m = engine.moves_per_control;
      int moves_left = 0;
      if (m > 0) {
        int into = n % m;
        if (into == 0) into = m;
        moves_left = m - into + 1;
      }
      Print("\nConventional time control (no increment)");
      Print("\nEngine time: %lu, ", (unsigned long)remaining);
      Print("Moves left in time control= %d", moves_left);
      if (moves_left <= 0) {
        Print("\nERROR- moves left in time control == 0");
        moves_left = 1;
      }
      SetTimePerMove(LimitConventional(remaining / uint32_t(moves_left), remaining), remaining);
      break;
    }
    case SEARCH_INCREMENT: {
      uint32_t remaining = EngineClock();
      Print("\n timeN= %d", int(remaining));
      Print("\notimeN= %d", int(engine.clock[engine.opponent_clock]));
      Print("\n");
      uint32_t t = remaining / 25 + uint32_t(0.65 * engine.increment);
      SetTimePerMove(LimitIncrement(t, remaining, engine.increment), remaining);
      break;
    }
    default:
      Print("\nERROR- Unrecognized search type!!");
      return;
  }
  Print("\nTime/Move= %g seconds", Seconds(engine.time_per_move));
  Print("\n");
}

void ExtendTimeForFailLow(int32_t diff, uint32_t base) {
  // A minor piece or more lost gives five times the base time; a rise in
  // score is no reason to extend.
  int32_t d = std::clamp<int32_t>(diff, 0, 3250);
  double scaled = double(base) * (1.0 + 4.0 * d / 3250.0);
  uint32_t t = scaled >= 4294967295.0 ? 4294967295u : uint32_t(scaled);
  const uint32_t remaining = EngineClock();
  if (engine.search_type == SEARCH_INCREMENT) {
    SetTimePerMove(LimitIncrement(t, remaining, engine.increment), remaining);
  } else if (engine.search_type == SEARCH_CONVENTIONAL) {
    SetTimePerMove(LimitConventional(t, remaining), remaining);
  } else {
    Print("\nERROR- Incorrect search type!!");
    std::printf("\n      Type= %d", engine.search_type);
    std::fflush(stdout);
  }
  Print("\nFail-low, fail-low diff= %g PAWNS, ", d / 1000.0);
  Print("move time extended to= %g seconds", Seconds(engine.time_per_move));
}

void ChargeEngineClock(uint32_t elapsed) {
  int n = CurrentMoveNumber();
  int m = engine.moves_per_control;
  // The engine is about to make move m + 1, 2m + 1, ...: a new period begins.
  bool new_period = m > 0 && n > m && n % m == 1;
  Charge(engine.engine_clock, elapsed, new_period);
}

void ChargeOpponentClock(uint32_t elapsed) {
  int n = CurrentMoveNumber();
  int m = engine.moves_per_control;
  // The opponent has just made move m, 2m, ...
  bool new_period = m > 0 && n >= m && n % m == 0;
  Charge(engine.opponent_clock, elapsed, new_period);
}

void AssignClocks(int engine_side) {
  engine.engine_clock = engine_side;
  engine.opponent_clock = engine_side ^ 1;
}
