// One refereed game between two Xboard engines: the time control and the
// clocks the referee keeps, the protocol exchange with each engine, the
// faults it detects (illegal moves, time losses, crashes, hangs, rejected or
// false claims) and the game's PGN text and one-line result.
#pragma once

#include <cstdint>
#include <string>

#include "engine_process.h"
#include "rules.h"

namespace referee {

// A control is moves per period, base time and increment ("40/15",
// "15+0.1", "40/5+2", "1:00+1"), or fixed seconds per move ("st=1").
struct Control {
  int moves_per_period = 0;  // 0: the whole game
  int64_t base_ms = 0;
  int64_t increment_ms = 0;
  int64_t per_move_ms = 0;  // fixed time per move, else 0
  std::string text;         // as given, for the PGN
};
bool ParseControl(const std::string& text, Control* control, std::string* error);
// The engine command that sets the control ("level 40 0:15 0", "st 1").
std::string ControlCommand(const Control& c);

struct EngineSlot {
  std::string command;
  std::string name;       // for the PGN and the reports
  std::string directory;  // working directory of the process
  EngineProcess process;
  bool usermove = false;  // moves are sent as "usermove ..."
  bool san = false;       // moves are sent in SAN, else in coordinates
  bool ping = false;      // answers "ping" (synchronises before each game)
  std::string variants = "normal";  // the variants its features name
  int pings_sent = 0;
  std::string log;        // what went wrong at start-up
  // Starts the engine (if not running) and negotiates the protocol.
  bool Ready(int timeout_ms);
};

struct GameSettings {
  Control controls[2];   // of engines[0] and engines[1], usually the same
  int margin_ms = 50;    // allowed lateness before a time loss
  int hang_ms = 5000;    // time after the flag fell before the engine counts as hung
  int max_plies = 0;     // 0: no limit; else the game is drawn at that length
  int start_timeout_ms = 60000;
  std::string variant;   // "" for normal chess, or "fischerandom"
};

struct GameResult {
  std::string result;       // "1-0", "0-1", "1/2-1/2"
  double first_score = 0;   // points of engines[0]
  std::string reason;       // "White mates", "engine2 lost on time (over by 80 ms)"
  std::string termination;  // PGN Termination tag
  std::string fault;        // "none" or kind:engine[:detail]
  int plies = 0;
  // Least time either engine had left after one of its moves, before the
  // increment (engines[0], engines[1]; the base time under st=).
  int64_t lowest_clock_ms[2] = {0, 0};
  std::string pgn;
};

// Plays one game: engines[0] is White when first_is_white. The opening line
// (moves or a FEN text) must have been accepted by Board::Setup.
GameResult PlayGame(EngineSlot engines[2], bool first_is_white, const std::string& opening,
                    const GameSettings& settings, int round);

// The one-line result of a game ("game=3 opening=1 white=engine2 ...").
std::string ResultLine(int game, int opening, const EngineSlot engines[2], bool first_is_white,
                       const GameResult& r);

}  // namespace referee
