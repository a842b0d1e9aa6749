// The main loop. It reads input, lets the command processor run the queued
// lines, runs a command that had to wait for a search, and ends at the quit
// state. States that play or search are added with the game driver; until
// then they fall back to reading commands, as an unknown state does.
#include "driver.h"

#include "commands.h"
#include "engine/engine.h"
#include "input.h"
#include "settings.h"

int state = ST_IDLE;
bool force_mode = false;
Move user_move = 0;
Move predicted_move = 0;

namespace {

void ReadAndProcess() {
  if (!CommandQueued()) ReadInput(0);
  last_command_result = ProcessCommands();
  state = last_command_result.next_state;
}

void Step() {
  switch (state) {
    case ST_QUIT:
      quit_requested = true;
      break;
    case ST_RUN_COMMAND: {
      CommandHandler handler = deferred_handler;
      deferred_handler = nullptr;
      state = handler ? handler(word_count, words) : ST_IDLE;
      if (!force_mode && engine.analysis_mode) state = ST_ANALYZE;
      break;
    }
    default:
      ReadAndProcess();
      break;
  }
}

}  // namespace

void RunMainLoop() {
  while (!quit_requested) Step();
}
