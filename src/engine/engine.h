// The single engine record: the current Position, the hash tables, the game
// record, clocks and time control, modes, ratings, names and the search's
// working tables (killers, history, principal variation).
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "play_level.h"
#include "position.h"
#include "recognizers.h"
#include "rephash.h"
#include "search_thread.h"
#include "types.h"

struct TranspositionTable;
struct PawnHashTable;
struct EvalHashTable;
struct BookTable;

// Search types of the time control.
constexpr int SEARCH_FIXED_DEPTH = 1;
constexpr int SEARCH_FIXED_TIME = 2;
constexpr int SEARCH_CONVENTIONAL = 3;
constexpr int SEARCH_INCREMENT = 4;

// How often a search polls the clock and the input: often enough that a
// timed search ends within a hundredth of a second of its budget.
constexpr int kPollsPerSecond = 100;

struct engine_t {
  // The main search thread's position: the one the commands and the
  // search work on.
  Position& pos = main_thread.pos;

  // Hash tables (entries = 2^exponent) and the embedded repetition table.
  TranspositionTable* tt = nullptr;
  // The main thread's pawn and evaluation tables; helper threads have their own.
  PawnHashTable*& pawn_hash = main_thread.pawn_hash;
  EvalHashTable*& eval_hash = main_thread.eval_hash;
  uint8_t tt_exponent = 20;
  uint8_t pawn_exponent = 18;
  uint8_t eval_exponent = 20;
  RepetitionTable& rep = main_thread.rep;
  uint8_t search_age = 0;  // 4 bits

  // Endgame recognizers by material signature, filled at start-up.
  RecognizerRegistry recognizers;
  // Side to move at the root of the current search: recognized draws are
  // scored from its point of view.
  Color root_side = WHITE;

  // Game record; current_pos indexes the entry of the current position.
  std::vector<GamePosition> game;
  int current_pos = 0;

  // Time control (centiseconds).
  int search_type = SEARCH_FIXED_TIME;
  uint32_t fixed_time = 3000;
  int max_depth = 6;
  int moves_per_control = 40;
  uint32_t base_time = 0;
  uint32_t increment = 0;
  uint32_t clock[2] = {0, 0};
  int engine_clock = BLACK;    // index into clock[] of the engine's clock
  int opponent_clock = WHITE;  // index of the opponent's clock
  uint32_t time_per_move = 0;
  // Kept back on every move for the interface's and the network's lag
  // (milliseconds; the clock rules count it in whole centiseconds).
  uint32_t move_overhead_ms = 20;

  // Resignation.
  int resign_threshold = 7000;
  int resign_moves = 5;

  // Tablebases: the largest number of men of all tables found and of each
  // kind (0 = none); enabled once the cache is set up. The distance-to-mate
  // library owns its block cache of tb_cache_size bytes.
  int tb_max_men = 0;
  int tb_dtm_men = 0;
  int tb_syzygy_men = 0;
  bool tb_enabled = false;
  bool tb_probes_allowed = false;  // per search, set by the root
  bool swindle = false;
  uint32_t tb_cache_size = 8388608;
  // Syzygy probes in the search: only where at least this many plies are
  // left (a fraction rounds up), only positions of at most
  // syzygy_probe_limit men, and with the fifty-move rule's draws or
  // without them (cursed wins then count as wins, blessed losses as losses).
  int syzygy_probe_depth = 4;
  int syzygy_probe_limit = 7;
  bool syzygy_50_move_rule = true;

  // Evaluation and draw settings.
  float king_safety_scale = 1.25f;
  int32_t contempt = 0;
  int pov_display = 0;  // 0 not set (White, or the side to move in Xboard mode), 1 black, 2 engine, 3 player

  // Opening book.
  BookTable* book = nullptr;
  int book_style = 1;  // 1 solid, 2 freq, 3 random, 4 first
  bool book_loaded = false;
  bool book_on = true;

  int threads = 1;  // search threads (the main one and threads - 1 helpers)

  uint32_t poll_interval = 10000;  // nodes between input polls (about kPollsPerSecond a second)

  // Prediction of the opponent's reply.
  Move predicted_move = 0;
  char hint[16] = "???";

  // Modes and search flags.
  // The game is Chess960 (Xboard's variant fischerandom, or a Chess960 start
  // set at the console); a new game from the initial position clears it.
  bool chess960 = false;
  bool analysis_mode = false;
  bool pondering = false;    // pondering enabled
  // Cleared to stop a search: every search thread polls it.
  std::atomic<bool> searching{false};
  bool infinite = false;     // no time limit: pondering and analysis searches
  bool timed_out = false;
  bool ponder_hit = false;
  // An interface's position was refused: the record still holds the one
  // before, in which nothing may be played or searched until a position is
  // accepted.
  bool position_refused = false;
  // Root moves the next searches may choose from; empty = every legal move.
  std::vector<Move> root_moves_only;
  // Lines a search shows at once, the best root moves in order (1 to
  // kMaxMultiPv of root_lines.h; set through SetMultiPv).
  int multi_pv = 1;
  // The playing level (play_level.h): off, or an Elo figure the engine's
  // play and the test runner keep to; analysis ignores it.
  bool level_on = false;
  int level_elo = kDefaultLevelElo;

  // Players.
  int engine_color = BLACK;
  int engine_rating = 0;
  int opponent_rating = 0;
  std::string opponent_name;
  std::string ics_host;
  std::string display_name;

  // The main thread's search working tables, rewritten by every search.
  KillerSlot (&killers)[MAX_PLY][2] = main_thread.killers;
  int32_t (&history)[2][4][4096] = main_thread.history;
  PvEntry (&pv)[MAX_PLY][MAX_PLY] = main_thread.pv;

  const GamePosition& Current() const;
  GamePosition& Current();
};

extern engine_t engine;

// The draw value for the side to move: +contempt for the side that was to
// move at the root, -contempt for its opponent.
inline Score DrawValue(Color side) {
  return side == engine.root_side ? engine.contempt : -engine.contempt;
}
