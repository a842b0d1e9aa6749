// Time management: the time budget of each search under the four kinds of
// time control, the fail-low extension, the iteration-end rule, and the two
// clocks of a console game. All times are centiseconds.
#pragma once

#include <cstdint>

// When the side to move started thinking (0 = not running); the time since it
// is charged to a clock when a move is made.
extern uint32_t clock_mark;
// Start of the current timed search (reset at a ponder hit), and the same
// in milliseconds; StartSearchClock sets both.
extern uint32_t search_start;
extern uint64_t search_start_ms;
void StartSearchClock(uint64_t now_ms);
// time_per_move as computed at the start of the current search; the fail-low
// extension always scales this value, so extensions do not compound.
extern uint32_t base_time_per_move;

// Time lost per move outside the search (reading the move, setting up the
// search, sending the reply, the interface's and the network's lag): the
// engine's move overhead setting in centiseconds, rounded up; every
// allocation leaves it on the clock.
uint32_t MoveOverhead();
// A move never takes more than this share of the clock.
constexpr uint32_t kClockShareDivisor = 2;
// The least time a later move needs; the limit keeps it on the clock for the
// rest of the period, or for kReserveMoves moves when no period ends, where
// the increment does not cover it.
constexpr uint32_t kMinMoveTime = 5;
constexpr int kReserveMoves = 10;
// Moves still to play when no control period ends (sudden death and
// increment games): kMovesLeftAtStart at move 1, one fewer every two moves,
// never fewer than kMinMovesLeft.
constexpr int kMovesLeftAtStart = 50;
constexpr int kMinMovesLeft = 25;
// Within a control period the target is raised by this percentage: a search
// stops after the iteration that passes half its time, so it uses about three
// quarters of the target, and what it saves is lost at the period's end.
constexpr uint32_t kPeriodTargetPercent = 133;
// Within a control period this much of the clock is a reserve that neither
// a move's target nor its limit (a fail-low extension above all) may use: a
// period ends with at least the reserve left, a margin for the interface's
// overhead and for the last moves' searches. What is left carries over to
// the next period, so the reserve costs time in the first period only. It
// is never more than kPeriodReservePercent of the period's base time.
constexpr uint32_t kPeriodReserve = 60;
constexpr uint32_t kPeriodReservePercent = 5;
// Under a clock, no new iteration starts once this share of the move's time
// (in percent) is used: the next iteration would rarely finish in the rest.
constexpr uint32_t kIterationStartPercent = 50;

// A fixed time per move is the most the interface allows a move: the search
// stops kFixedTimeMargin plus kFixedTimeMarginPercent of it earlier, for the
// time the move takes to reach the interface and the interface's own
// overhead. It never stops before kMinFixedTime.
constexpr uint32_t kFixedTimeMargin = 5;
constexpr uint32_t kFixedTimeMarginPercent = 2;
constexpr uint32_t kMinFixedTime = 50;

// The search's budget for a fixed time per move of `fixed` centiseconds.
uint32_t FixedMoveTime(uint32_t fixed);

// The time for one move under a clock.
struct MoveTime {
  uint32_t target = 0;  // what the search is given at its start
  uint32_t limit = 0;   // the most any extension may give it
};

// The one allocation rule for every clock control, shared by the front ends.
// `remaining` is the engine's clock, `increment` what each move adds to it,
// `moves_to_go` the moves until a new period refills it (this move included;
// 0 when no period ends), `move_number` the number of the coming move,
// `period_time` the time each period adds (0 when not known).
MoveTime AllocateMoveTime(uint32_t remaining, uint32_t increment, int moves_to_go, int move_number,
                          uint32_t period_time);

// The part of the clock a control period keeps back (see kPeriodReserve).
uint32_t PeriodReserve(uint32_t period_time);

// Moves the clock is expected to serve when no period ends at move `move_number`.
int EstimatedMovesLeft(int move_number);

// Computes time_per_move for the coming search from the search type, the
// engine's clock and the move number, printing how it got there.
void PrepareMoveTime();

// Lengthens the current move's time after the score dropped by `diff`
// millipawns, scaling `base` (the time the search started with).
void ExtendTimeForFailLow(int32_t diff, uint32_t base);

// Whether a timed search that has used `elapsed` of its time_per_move may
// start another iteration.
bool MayStartIteration(uint32_t elapsed);

// Clock keeping after a move: subtract the elapsed time (never below one
// second), then add the increment and a new period's base time. Nothing is
// charged in Xboard mode or under fixed depth or fixed time per move.
void ChargeEngineClock(uint32_t elapsed);
void ChargeOpponentClock(uint32_t elapsed);

// Counts control periods from move 1 again (a new control).
void ResetPeriodCount();

// Gives the engine the clock of `side` and the opponent the other one.
void AssignClocks(int engine_side);
