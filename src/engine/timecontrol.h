// Time management: the time budget of each search under the four kinds of
// time control, the fail-low extension, and the two clocks of a console game.
// All times are centiseconds.
#pragma once

#include <cstdint>

// When the side to move started thinking (0 = not running); the time since it
// is charged to a clock when a move is made.
extern uint32_t clock_mark;
// Start of the current timed search (reset at a ponder hit).
extern uint32_t search_start;
// time_per_move as computed at the start of the current search; the fail-low
// extension always scales this value, so extensions do not compound.
extern uint32_t base_time_per_move;

// time_per_move := max(t, 50), except that the half-second floor never goes
// above a tenth of `remaining` (the engine's clock) when the clock is that low.
void SetTimePerMove(uint32_t t, uint32_t remaining);

// Computes time_per_move for the coming search from the search type, the
// engine's clock and the move number, printing how it got there.
void PrepareMoveTime();

// Lengthens the current move's time after the score dropped by `diff`
// millipawns, scaling `base` (the time the search started with).
void ExtendTimeForFailLow(int32_t diff, uint32_t base);

// Clock keeping after a move: subtract the elapsed time (never below one
// second), then add the increment or a new period's base time. Nothing is
// charged in Xboard mode or under fixed depth or fixed time per move.
void ChargeEngineClock(uint32_t elapsed);
void ChargeOpponentClock(uint32_t elapsed);

// Gives the engine the clock of `side` and the opponent the other one.
void AssignClocks(int engine_side);
