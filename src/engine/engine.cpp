// The engine record and access to the current game-record entry.
#include "engine.h"

#include "../base/output.h"

engine_t engine;

GamePosition& engine_t::Current() {
  if (current_pos < 0) {
    Print("\nERROR- The engine_t::current_pos cannot be less than zero.");
    InternalError(9, __FILE__, __LINE__);
  }
  return game[current_pos];
}

const GamePosition& engine_t::Current() const { return const_cast<engine_t*>(this)->Current(); }
