// The main loop: its state numbers, the driver globals that commands steer,
// and the loop that reads and dispatches commands until the quit state.
#pragma once

#include "engine/timecontrol.h"
#include "engine/types.h"

// Main-loop states; every command handler returns one of them.
constexpr int ST_IDLE = 0;
constexpr int ST_WAIT = 1;
constexpr int ST_READY = 2;
constexpr int ST_ANALYZE = 3;
constexpr int ST_PONDER = 4;
constexpr int ST_PONDER_HIT = 5;
constexpr int ST_PONDER_MISS = 6;
constexpr int ST_RUN_COMMAND = 7;
constexpr int ST_USER_MOVE = 8;
constexpr int ST_AFTER_USER_MOVE = 9;
constexpr int ST_THINK = 10;
constexpr int ST_AFTER_ENGINE_MOVE = 11;
constexpr int ST_QUIT = 12;

extern int state;            // current main-loop state
extern bool force_mode;      // the engine makes no moves of its own
extern Move user_move;       // the move parsed by the command processor
extern Move predicted_move;  // copy of the predicted move while pondering

// Executes states until quit_requested is set.
void RunMainLoop();
