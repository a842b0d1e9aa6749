// Time management: the allocation of each move's time under every control,
// the fail-low extension, the iteration-end rule and the clock charging of
// console games.
#include "timecontrol.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "../base/output.h"
#include "../base/settings.h"
#include "engine.h"

uint32_t clock_mark = 0;
uint32_t search_start = 0;
uint64_t search_start_ms = 0;
uint32_t base_time_per_move = 0;

void StartSearchClock(uint64_t now_ms) {
  search_start_ms = now_ms;
  search_start = uint32_t(now_ms / 10);
}

namespace {

double Seconds(uint32_t centiseconds) { return centiseconds / 100.0; }

uint32_t EngineClock() { return engine.clock[engine.engine_clock]; }

int CurrentMoveNumber() { return engine.current_pos / 2 + 1; }

// The move that began the current period. Periods are counted from move 1
// of the game record, but an interface may count them from another move (the
// move number of a position it set up): a clock that grew by more than the
// increment since the engine's previous move shows that a period began.
struct PeriodTracker {
  int origin = 1;
  int move = 0, previous_move = 0;  // the move of the last computation, and the one before
  uint32_t clock = 0, previous_clock = 0;

  void Note(int n, uint32_t remaining) {
    if (n < origin) origin = 1;  // a new game
    if (n != move) {
      previous_move = move;
      previous_clock = clock;
      move = n;
    }
    clock = remaining;
    const uint64_t expected = uint64_t(previous_clock) + engine.increment + engine.base_time / 2;
    if (n == previous_move + 1 && remaining > expected) origin = n;
  }
};
PeriodTracker period;

// Moves until the clock gains a new period, this one included (1 to m), or 0
// when no period ends.
int MovesToGo() {
  if (engine.search_type != SEARCH_CONVENTIONAL) return 0;
  const int m = engine.moves_per_control;
  if (m <= 0) return 0;
  const int into = (CurrentMoveNumber() - period.origin) % m;
  return m - (into < 0 ? into + m : into);
}

// The most one move may take: a share of the clock, and never so much that
// the moves before the clock is refilled (or, when no period ends, the next
// kReserveMoves moves) could not each have kMinMoveTime beyond what the
// increment gives back.
uint32_t MoveTimeLimit(uint32_t remaining, uint32_t increment, int moves_to_go) {
  const int later_moves = moves_to_go > 0 ? moves_to_go - 1 : kReserveMoves;
  const uint64_t shortfall = increment >= kMinMoveTime ? 0 : kMinMoveTime - increment;
  const uint64_t reserve = uint64_t(later_moves) * shortfall + MoveOverhead();
  const uint64_t room = remaining > reserve ? remaining - reserve : 0;
  return uint32_t(std::min<uint64_t>(remaining / kClockShareDivisor, room));
}

// Cuts t to the clock's limit, printing what was done: a limit below half the
// clock (less a period's reserve) is kept for the moves still to play;
// `conventional` picks the wording of a control with periods for the
// half-clock cut.
uint32_t LimitToClock(uint32_t t, uint32_t limit, bool conventional) {
  if (t <= limit) return t;
  const uint32_t reserve = conventional ? PeriodReserve(engine.base_time) : 0;
  const uint32_t available = EngineClock() > reserve ? EngineClock() - reserve : 0;
  if (limit < available / kClockShareDivisor) {
    Print("\nTime/move greater than the moves still to play allow");
    Print(" (%g)--- ", Seconds(t));
    Print("scaling back time to %g seconds", Seconds(limit));
  } else if (conventional) {
    Print("\nTime/move greater than 1/2 of all available time");
    Print(" (%g)--- ", Seconds(t));
    Print("scaling back time to %g seconds", Seconds(limit));
  } else {
    Print("\nTime/move is too large. ");
    Print("Time > 1/2 of all available time, %g seconds", Seconds(t));
    Print("\n--- scaling back to: %g seconds", Seconds(limit));
  }
  return limit;
}

// The allocation for the engine's clock with `moves_to_go` moves to the end
// of the period (0: none ends).
MoveTime AllocateForEngine(int moves_to_go) {
  return AllocateMoveTime(EngineClock(), engine.increment, moves_to_go, CurrentMoveNumber(), engine.base_time);
}

// A search needs at least a centisecond to finish its first iteration.
void SetClockTimePerMove(uint32_t t) { engine.time_per_move = std::max<uint32_t>(t, 1); }

bool ClockControl() {
  return engine.search_type == SEARCH_CONVENTIONAL || engine.search_type == SEARCH_INCREMENT;
}

void Charge(int which, uint32_t elapsed, bool new_period) {
  if (xboard_mode) return;
  if (!ClockControl()) return;
  uint32_t& c = engine.clock[which];
  if (uint64_t(c) > uint64_t(elapsed) + 100)
    c -= elapsed;
  else
    c = 100;
  c += engine.increment;
  if (engine.search_type == SEARCH_CONVENTIONAL && new_period) c += engine.base_time;
}

}  // namespace

uint32_t MoveOverhead() { return (engine.move_overhead_ms + 9) / 10; }

int EstimatedMovesLeft(int move_number) {
  return std::max(kMinMovesLeft, kMovesLeftAtStart - move_number / 2);
}

uint32_t PeriodReserve(uint32_t period_time) {
  if (period_time == 0) return kPeriodReserve;
  return uint32_t(std::min<uint64_t>(kPeriodReserve, uint64_t(period_time) * kPeriodReservePercent / 100));
}

MoveTime AllocateMoveTime(uint32_t remaining, uint32_t increment, int moves_to_go, int move_number,
                          uint32_t period_time) {
  // Within a period the reserve is left out of the clock the moves share.
  if (moves_to_go > 0) {
    const uint32_t reserve = PeriodReserve(period_time);
    remaining = remaining > reserve ? remaining - reserve : 0;
  }
  // Spread the clock and the increments still to come over the moves they
  // must serve, less each move's overhead.
  const int moves = moves_to_go > 0 ? moves_to_go : EstimatedMovesLeft(move_number);
  const uint64_t coming = uint64_t(remaining) + uint64_t(increment) * uint64_t(moves - 1);
  const uint64_t overhead = uint64_t(MoveOverhead()) * uint64_t(moves);
  uint64_t share = coming > overhead ? (coming - overhead) / uint64_t(moves) : 0;
  if (moves_to_go > 0) share = share * kPeriodTargetPercent / 100;
  MoveTime result;
  result.limit = MoveTimeLimit(remaining, increment, moves_to_go);
  result.target = uint32_t(std::min<uint64_t>(share, 0xffffffffu));
  return result;
}

uint32_t FixedMoveTime(uint32_t fixed) {
  const uint64_t margin = kFixedTimeMargin + uint64_t(fixed) * kFixedTimeMarginPercent / 100;
  return uint64_t(fixed) > margin + kMinFixedTime ? uint32_t(fixed - margin) : kMinFixedTime;
}

void PrepareMoveTime() {
  switch (engine.search_type) {
    case SEARCH_FIXED_DEPTH:
      return;
    case SEARCH_FIXED_TIME:
      engine.time_per_move = FixedMoveTime(engine.fixed_time);
      break;
    case SEARCH_CONVENTIONAL: {
      const uint32_t remaining = EngineClock();
      period.Note(CurrentMoveNumber(), remaining);
      int moves_to_go = MovesToGo();
      if (engine.increment == 0)
        Print("\nConventional time control (no increment)");
      else
        Print("\nConventional time control (increment %g seconds)", Seconds(engine.increment));
      Print("\nEngine time: %lu, ", (unsigned long)remaining);
      Print("Moves left in time control= %d", moves_to_go);
      if (moves_to_go <= 0) {
        Print("\nERROR- moves left in time control == 0");
        moves_to_go = 1;
      }
      const MoveTime mt = AllocateForEngine(moves_to_go);
      SetClockTimePerMove(LimitToClock(mt.target, mt.limit, true));
      break;
    }
    case SEARCH_INCREMENT: {
      const uint32_t remaining = EngineClock();
      Print("\n timeN= %d", int(remaining));
      Print("\notimeN= %d", int(engine.clock[engine.opponent_clock]));
      Print("\n");
      const MoveTime mt = AllocateForEngine(0);
      SetClockTimePerMove(LimitToClock(mt.target, mt.limit, false));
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
  if (ClockControl()) {
    const uint32_t limit = AllocateForEngine(MovesToGo()).limit;
    SetClockTimePerMove(LimitToClock(t, limit, engine.search_type == SEARCH_CONVENTIONAL));
  } else {
    Print("\nERROR- Incorrect search type!!");
    std::printf("\n      Type= %d", engine.search_type);
    std::fflush(stdout);
  }
  Print("\nFail-low, fail-low diff= %g PAWNS, ", d / 1000.0);
  Print("move time extended to= %g seconds", Seconds(engine.time_per_move));
}

bool MayStartIteration(uint32_t elapsed) {
  // Under a clock an iteration that cannot finish is time thrown away; under
  // a fixed time per move that time is not worth saving.
  if (ClockControl()) return uint64_t(elapsed) * 100 <= uint64_t(engine.time_per_move) * kIterationStartPercent;
  return elapsed <= engine.time_per_move;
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

void ResetPeriodCount() { period = PeriodTracker{}; }

void AssignClocks(int engine_side) {
  // Under Xboard, time and otim set the engine's and the opponent's clocks,
  // whatever colour the engine plays next; a go or a move that changes the
  // engine's colour after them must not hand it the opponent's clock.
  if (xboard_mode && engine_side != engine.engine_clock) std::swap(engine.clock[0], engine.clock[1]);
  engine.engine_clock = engine_side;
  engine.opponent_clock = engine_side ^ 1;
}
