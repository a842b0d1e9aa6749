// Time management: the time per move under each control, the fail-low
// extension, clock charging, and the time-control commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/timecontrol.h"
#include "frontend_fixture.h"

namespace {

struct Control {
  int type;
  uint32_t engine_clock;
  uint32_t opponent_clock;
  int moves_per_control;
  uint32_t increment;
  int current_pos;
};

void Apply(const Control& c) {
  ResetFrontEnd();
  engine.search_type = c.type;
  engine.clock[engine.engine_clock] = c.engine_clock;
  engine.clock[engine.opponent_clock] = c.opponent_clock;
  engine.moves_per_control = c.moves_per_control;
  engine.increment = c.increment;
  engine.current_pos = c.current_pos;
}

// Runs a handler on the words of `line`, returning what it printed.
std::string RunCommand(CommandHandler handler, const std::string& line, int* state_out = nullptr) {
  std::vector<std::string> words;
  size_t i = 0;
  while ((i = line.find_first_not_of(' ', i)) != std::string::npos) {
    size_t end = line.find(' ', i);
    words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
    i = end;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  int s = handler(int(words.size()), argv.data());
  if (state_out) *state_out = s;
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(TimeControl, TimePerMove) {
  struct Case {
    Control control;
    uint32_t fixed_time;
    uint32_t expected;
    const char* message;  // a piece of what is printed
  } cases[] = {
      // 40 moves in 5 minutes, move 1: the clock less the 0.6 s reserve and
      // each move's overhead over 40 moves, raised by a third (746 * 1.33).
      {{SEARCH_CONVENTIONAL, 30000, 30000, 40, 0, 0}, 0, 992,
       "\nConventional time control (no increment)\nEngine time: 30000, Moves left in time control= 40"},
      // Move 40, the last of the period (as UCI's movestogo 1): half of the
      // clock less the reserve.
      {{SEARCH_CONVENTIONAL, 30000, 30000, 40, 0, 78}, 0, 14970,
       "\nTime/move greater than 1/2 of all available time (398.17)--- scaling back time to 149.7 seconds"},
      // Move 41 starts the next period: 40 moves left again.
      {{SEARCH_CONVENTIONAL, 30000, 30000, 40, 0, 80}, 0, 992, "Moves left in time control= 40"},
      // 40 moves in 15 seconds: no half-second floor that would spend 20 s.
      {{SEARCH_CONVENTIONAL, 1500, 1500, 40, 0, 0}, 0, 45, "\nTime/Move= 0.45 seconds\n"},
      {{SEARCH_CONVENTIONAL, 300, 0, 40, 0, 0}, 0, 5, "Moves left in time control= 40"},
      // Too little for the moves to come (here, less than the reserve): the
      // least time a search may have.
      {{SEARCH_CONVENTIONAL, 30, 0, 40, 0, 0}, 0, 1, "\nTime/Move= 0.01 seconds\n"},
      // No moves per control: reported, one move assumed.
      {{SEARCH_CONVENTIONAL, 30000, 0, 0, 0, 0}, 0, 14970, "\nERROR- moves left in time control == 0"},
      // 40 moves in 5 minutes plus 2 s a move: the 39 later increments count.
      {{SEARCH_CONVENTIONAL, 30000, 0, 40, 200, 0}, 0, 1251,
       "\nConventional time control (increment 2 seconds)"},
      // 300 s + 3 s at move 1: 50 moves expected, (30000 + 49 * 300 - 100) / 50.
      {{SEARCH_INCREMENT, 30000, 29000, 40, 300, 0}, 0, 892, "\n timeN= 30000\notimeN= 29000\n"},
      // 7 s + 3 s: about the increment, no cut to half of it.
      {{SEARCH_INCREMENT, 700, 0, 40, 300, 0}, 0, 306, "\nTime/Move= 3.06 seconds\n"},
      // Sudden death, 15 s: no floor that lives on the increment.
      {{SEARCH_INCREMENT, 1500, 0, 40, 0, 0}, 0, 28, "\nTime/Move= 0.28 seconds\n"},
      {{SEARCH_INCREMENT, 1500, 0, 40, 10, 0}, 0, 37, "\nTime/Move= 0.37 seconds\n"},
      // Move 60: never fewer than 25 moves expected.
      {{SEARCH_INCREMENT, 1000, 0, 40, 0, 118}, 0, 38, "\nTime/Move= 0.38 seconds\n"},
      {{SEARCH_INCREMENT, 60, 0, 40, 0, 158}, 0, 1, "\nTime/Move= 0.01 seconds\n"},
      // An increment far larger than the clock: half of the clock.
      {{SEARCH_INCREMENT, 3000, 0, 40, 10000, 0}, 0, 1500,
       "\nTime/move is too large. Time > 1/2 of all available time, 98.58 seconds\n--- scaling back to: 15 seconds"},
      // A fixed time per move ends 0.05 s and 2% early, for the way to the
      // interface: st 30 and st 1.
      {{SEARCH_FIXED_TIME, 0, 0, 40, 0, 0}, 3000, 2935, "\nTime/Move= 29.35 seconds\n"},
      {{SEARCH_FIXED_TIME, 0, 0, 40, 0, 0}, 100, 93, "\nTime/Move= 0.93 seconds\n"},
      // Never below half a second: 0.55 s less the margin would be.
      {{SEARCH_FIXED_TIME, 0, 0, 40, 0, 0}, 55, 50, "\nTime/Move= 0.5 seconds\n"},
      {{SEARCH_FIXED_TIME, 0, 0, 40, 0, 0}, 20, 50, "\nTime/Move= 0.5 seconds\n"},
      {{SEARCH_FIXED_TIME, 0, 0, 40, 0, 0}, 0, 50, "\nTime/Move= 0.5 seconds\n"},
  };
  for (const Case& c : cases) {
    Apply(c.control);
    engine.fixed_time = c.fixed_time;
    testing::internal::CaptureStdout();
    PrepareMoveTime();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.time_per_move, c.expected) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

// A game of 120 moves under each control, the engine's clock kept by a
// referee that charges what the allocation asked for and sets the clock
// before each move as an interface does.
TEST(TimeControl, WholeGamesKeepTheClockAndSpendIt) {
  constexpr int kGameMoves = 120;
  struct Case {
    const char* command;
    bool worst_case;  // every move takes the most a fail-low extension may give
  } cases[] = {
      {"level 40 0:15 0", false}, {"level 40 2:00 0", false}, {"level 0 0:15 0.1", false},
      {"level 0 0:30 0", false},  {"level 0 1:00 1", false},  {"level 0 5:00 3", false},
      {"level 40 5 2", false},    {"st 1", false},            {"sd 6", false},
      // Even a fail-low extension on every move leaves enough for the moves
      // until the next period or increment (sudden death has no such bound:
      // every move at five times its share would empty any clock).
      {"level 40 0:15 0", true},  {"level 0 0:15 0.1", true}, {"level 40 5 2", true},
      {"level 0 5:00 3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.worst_case ? " (worst case)" : ""));
    ResetFrontEnd();
    xboard_mode = true;  // the referee alone keeps the clock
    const std::string line = c.command;
    CommandHandler handler = line.rfind("level", 0) == 0 ? LevelCommand
                             : line.rfind("st", 0) == 0  ? StCommand
                                                         : SdCommand;
    RunCommand(handler, line);
    if (engine.search_type == SEARCH_FIXED_DEPTH) {
      EXPECT_EQ(engine.max_depth, 6);
      engine.time_per_move = 0;
      RunCommand([](int, char**) { PrepareMoveTime(); return 0; }, "x");
      EXPECT_EQ(engine.time_per_move, 0u);  // no clock, no time limit
      continue;
    }
    if (engine.search_type == SEARCH_FIXED_TIME) {
      for (int move = 1; move <= kGameMoves; ++move) {
        engine.current_pos = 2 * (move - 1);
        RunCommand([](int, char**) { PrepareMoveTime(); return 0; }, "x");
        // Every move ends safely inside its second.
        ASSERT_EQ(engine.time_per_move, 93u) << move;
      }
      continue;
    }
    const int m = engine.search_type == SEARCH_CONVENTIONAL ? engine.moves_per_control : 0;
    const uint32_t base = engine.base_time, increment = engine.increment;
    uint64_t clock = base;
    uint64_t available = base;  // at the start of the period and added during it
    for (int move = 1; move <= kGameMoves; ++move) {
      engine.current_pos = 2 * (move - 1);
      engine.clock[engine.engine_clock] = uint32_t(clock);
      testing::internal::CaptureStdout();
      PrepareMoveTime();
      if (c.worst_case) ExtendTimeForFailLow(3250, engine.time_per_move);
      testing::internal::GetCapturedStdout();
      const uint64_t spent = engine.time_per_move + (c.worst_case ? MoveOverhead() : 0);
      ASSERT_LT(spent, clock) << "lost on time at move " << move;
      clock = clock - spent + increment;
      // Even when every search takes all of its time, or all that a
      // fail-low extension may give it, the period's reserve stays on the
      // clock.
      if (m > 0) {
        EXPECT_GE(clock, PeriodReserve(base)) << "move " << move;
      }
      available += increment;
      const bool period_ends = m > 0 && move % m == 0;
      if (!c.worst_case && (period_ends || move == kGameMoves)) {
        const uint64_t used = available - clock;
        EXPECT_GE(used * 100, available * 80) << "move " << move << ": " << used << " of " << available;
      }
      if (period_ends) {
        clock += base;
        available = clock;
      }
    }
  }
  ResetFrontEnd();
}

// An interface that counts the periods from another move than the engine's
// record (the move number of a position it set up): once the first period
// is refilled, the engine counts the moves left as the interface does.
TEST(TimeControl, PeriodsFollowTheClockOfTheInterface) {
  for (int first_period : {35, 45}) {
    SCOPED_TRACE(first_period);
    ResetFrontEnd();
    RunCommand(LevelCommand, "level 40 0:15 0");
    uint64_t clock = 1500;
    int period_end = first_period;
    for (int move = 1; move <= 120; ++move) {
      engine.current_pos = 2 * (move - 1);
      engine.clock[engine.engine_clock] = uint32_t(clock);
      testing::internal::CaptureStdout();
      PrepareMoveTime();
      const std::string out = testing::internal::GetCapturedStdout();
      const size_t at = out.find("Moves left in time control= ");
      ASSERT_NE(at, std::string::npos) << out;
      const int engine_count = std::atoi(out.c_str() + at + 28);
      if (move > first_period) {
        EXPECT_EQ(engine_count, period_end - move + 1) << "move " << move;
      }
      ASSERT_LT(engine.time_per_move, clock) << "lost on time at move " << move;
      clock -= engine.time_per_move;
      if (move == period_end) {
        clock += 1500;
        period_end += 40;
      }
    }
  }
  ResetFrontEnd();
}

// A period keeps back a reserve that neither a move's target nor its limit
// uses: 0.6 s, never more than 5% of the period's time.
TEST(TimeControl, PeriodKeepsItsReserve) {
  struct Case {
    uint32_t remaining;
    uint32_t increment;
    int moves_to_go;
    int move_number;
    uint32_t period_time;  // 0: not known (UCI)
    uint32_t reserve, target, limit;
  } cases[] = {
      // 40/15 at move 1: (1440 - 80) / 40 * 1.33, half of 14.4 s.
      {1500, 0, 40, 1, 1500, 60, 45, 720},
      // Move 33 with 3.04 s for 8 moves: a fail-low extension may take half
      // of the 2.44 s beyond the reserve, no more.
      {304, 0, 8, 33, 1500, 60, 37, 122},
      // 40/5: 5% of the period, 0.25 s.
      {304, 0, 8, 33, 500, 25, 42, 139},
      // A period of unknown length and a long one: 0.6 s.
      {304, 0, 8, 33, 0, 60, 37, 122},
      {304, 0, 8, 33, 30000, 60, 37, 122},
      // The last move of a period: half of what is beyond the reserve.
      {160, 0, 1, 40, 1500, 60, 130, 50},
      // Nothing beyond the reserve: nothing to spend.
      {50, 0, 3, 38, 1500, 60, 0, 0},
      // No period ends (an increment game): no reserve.
      {1500, 0, 0, 1, 1500, 60, 28, 750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.remaining << " for " << c.moves_to_go << " moves, period " << c.period_time);
    EXPECT_EQ(PeriodReserve(c.period_time), c.reserve);
    const MoveTime mt = AllocateMoveTime(c.remaining, c.increment, c.moves_to_go, c.move_number, c.period_time);
    EXPECT_EQ(mt.target, c.target);
    EXPECT_EQ(mt.limit, c.limit);
  }
}

TEST(TimeControl, FixedDepthAndUnknownTypeLeaveTheTime) {
  for (int type : {SEARCH_FIXED_DEPTH, 9}) {
    Apply({type, 30000, 0, 40, 0, 0});
    engine.time_per_move = 1234;
    testing::internal::CaptureStdout();
    PrepareMoveTime();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.time_per_move, 1234u);
    EXPECT_EQ(out, type == 9 ? "\nERROR- Unrecognized search type!!" : "");
  }
}

TEST(TimeControl, FailLowExtension) {
  struct Case {
    Control control;
    int32_t diff;
    uint32_t base;
    uint32_t expected;
  } cases[] = {
      {{SEARCH_CONVENTIONAL, 1000000, 0, 40, 0, 0}, 1625, 1000, 3000},
      {{SEARCH_CONVENTIONAL, 1000000, 0, 40, 0, 0}, 5000, 1000, 5000},
      {{SEARCH_CONVENTIONAL, 1000000, 0, 40, 0, 0}, 3250, 1000, 5000},
      {{SEARCH_CONVENTIONAL, 1000000, 0, 40, 0, 0}, 0, 1000, 1000},
      {{SEARCH_CONVENTIONAL, 1000000, 0, 40, 0, 0}, -2000, 1000, 1000},
      {{SEARCH_INCREMENT, 1000000, 0, 40, 0, 0}, 1625, 1000, 3000},
      // Still bounded by half of the clock; in a period, by half of the
      // clock less the reserve.
      {{SEARCH_INCREMENT, 4000, 0, 40, 0, 0}, 3250, 1000, 2000},
      {{SEARCH_CONVENTIONAL, 4000, 0, 40, 0, 0}, 3250, 1000, 1970},
      // Move 33 with 3.04 s for 8 moves: five times the time of 0.34 s
      // would be 1.7 s, half of the 2.44 s beyond the reserve is 1.22 s.
      {{SEARCH_CONVENTIONAL, 304, 0, 40, 0, 64}, 3250, 34, 122},
      // With 1 s for 8 moves, 0.4 s beyond the reserve: each later move
      // keeps 0.05 s of it.
      {{SEARCH_CONVENTIONAL, 100, 0, 40, 0, 64}, 3250, 34, 3},
  };
  for (const Case& c : cases) {
    Apply(c.control);
    testing::internal::CaptureStdout();
    ExtendTimeForFailLow(c.diff, c.base);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.time_per_move, c.expected) << c.diff << out;
    EXPECT_NE(out.find("\nFail-low, fail-low diff="), std::string::npos);
  }
  // The cut says which rule made it.
  const struct {
    uint32_t clock;
    const char* message;
  } cuts[] = {
      {304, "\nTime/move greater than 1/2 of all available time (1.7)--- scaling back time to 1.22 seconds"},
      {100, "\nTime/move greater than the moves still to play allow (1.7)--- scaling back time to 0.03 seconds"},
  };
  for (const auto& cut : cuts) {
    Apply({SEARCH_CONVENTIONAL, cut.clock, 0, 40, 0, 64});
    testing::internal::CaptureStdout();
    ExtendTimeForFailLow(3250, 34);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(cut.message), std::string::npos) << out;
  }
  // Extensions scale the base, not the previous result.
  Apply({SEARCH_CONVENTIONAL, 1000000, 0, 40, 0, 0});
  testing::internal::CaptureStdout();
  ExtendTimeForFailLow(1625, 1000);
  ExtendTimeForFailLow(1625, 1000);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(engine.time_per_move, 3000u);
  EXPECT_NE(out.find("\nFail-low, fail-low diff= 1.625 PAWNS, move time extended to= 30 seconds"),
            std::string::npos);

  Apply({SEARCH_FIXED_TIME, 1000000, 0, 40, 0, 0});
  engine.time_per_move = 777;
  testing::internal::CaptureStdout();
  ExtendTimeForFailLow(1625, 1000);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(engine.time_per_move, 777u);
  EXPECT_NE(out.find("\nERROR- Incorrect search type!!\n      Type= 2"), std::string::npos);
}

TEST(TimeControl, ClockCharging) {
  struct Case {
    Control control;
    bool xboard;
    bool engine_side;  // charge the engine's clock, else the opponent's
    uint32_t base_time;
    uint32_t elapsed;
    uint32_t expected;
  } cases[] = {
      {{SEARCH_CONVENTIONAL, 10000, 10000, 40, 0, 10}, false, true, 30000, 3000, 7000},
      {{SEARCH_CONVENTIONAL, 10000, 10000, 40, 0, 10}, false, false, 30000, 3000, 7000},
      // Never below one second.
      {{SEARCH_CONVENTIONAL, 3000, 3000, 40, 0, 10}, false, true, 30000, 2950, 100},
      {{SEARCH_CONVENTIONAL, 3000, 3000, 40, 0, 10}, false, true, 30000, 2899, 101},
      {{SEARCH_INCREMENT, 10000, 10000, 40, 300, 10}, false, true, 30000, 3000, 7300},
      {{SEARCH_INCREMENT, 10000, 10000, 40, 300, 10}, false, false, 30000, 3000, 7300},
      // The engine is about to make move 41: a new period.
      {{SEARCH_CONVENTIONAL, 10000, 10000, 40, 0, 80}, false, true, 30000, 3000, 37000},
      // Moves per period and an increment: both.
      {{SEARCH_CONVENTIONAL, 10000, 10000, 40, 200, 80}, false, true, 30000, 3000, 37200},
      {{SEARCH_CONVENTIONAL, 10000, 10000, 40, 200, 10}, false, false, 30000, 3000, 7200},
      {{SEARCH_CONVENTIONAL, 10000, 10000, 40, 0, 80}, false, false, 30000, 3000, 7000},
      // The opponent has just made move 40.
      {{SEARCH_CONVENTIONAL, 10000, 10000, 40, 0, 78}, false, false, 30000, 3000, 37000},
      {{SEARCH_CONVENTIONAL, 10000, 10000, 40, 0, 78}, false, true, 30000, 3000, 7000},
      // Nothing is charged in Xboard mode or without a clock control.
      {{SEARCH_CONVENTIONAL, 10000, 10000, 40, 0, 10}, true, true, 30000, 3000, 10000},
      {{SEARCH_INCREMENT, 10000, 10000, 40, 300, 10}, true, false, 30000, 3000, 10000},
      {{SEARCH_FIXED_TIME, 10000, 10000, 40, 0, 10}, false, true, 30000, 3000, 10000},
      {{SEARCH_FIXED_DEPTH, 10000, 10000, 40, 0, 10}, false, false, 30000, 3000, 10000},
  };
  for (const Case& c : cases) {
    Apply(c.control);
    xboard_mode = c.xboard;
    engine.base_time = c.base_time;
    if (c.engine_side)
      ChargeEngineClock(c.elapsed);
    else
      ChargeOpponentClock(c.elapsed);
    uint32_t charged = c.engine_side ? engine.clock[engine.engine_clock]
                                     : engine.clock[engine.opponent_clock];
    uint32_t other = c.engine_side ? engine.clock[engine.opponent_clock]
                                   : engine.clock[engine.engine_clock];
    EXPECT_EQ(charged, c.expected) << c.control.current_pos << " " << c.engine_side;
    EXPECT_EQ(other, c.engine_side ? c.control.opponent_clock : c.control.engine_clock);
  }
  ResetFrontEnd();
}

TEST(TimeCommands, ClocksTimeAndOtim) {
  struct Case {
    CommandHandler handler;
    std::string line;
    uint32_t engine_clock, opponent_clock;
    std::string output;
  } cases[] = {
      {TimeCommand, "time 10500", 10500, 0, ""},
      {OtimCommand, "otim 2900", 0, 2900, ""},
      {TimeCommand, "time +77", 77, 0, ""},
      {TimeCommand, "time 0", 0, 0, "\nERROR- The time supplied was negative.\n"},
      {OtimCommand, "otim -5", 0, 0, "\nERROR- The time supplied was negative.\n"},
      {TimeCommand, "time 12x", 0, 0,
       "\nERROR- The format of the number you entered was incorrect.\n"},
      {TimeCommand, "time 99999999999", 0, 0,
       "\nERROR- The format of the number you entered was incorrect.\n"},
      {TimeCommand, "time", 0, 0,
       "\nCommand syntax is 'time <N>', where N is a value given\nin centiseconds (1/100th of a "
       "second.)  This command is used\nto set the internal clock maintained by the program.\n\nFor "
       "example... 'time 10500' would set the program's clock\nto 105 seconds even.\n"},
      {OtimCommand, "otim 1 2", 0, 0,
       "\nCommand syntax is 'time <N>', where N is a value given\nin centiseconds (1/100th of a "
       "second.)  This command sets\nthe clock kept for the program's opponent.\n\nFor example... "
       "'time 10500' would set the opponent's clock\nto 105 seconds even.\n"},
  };
  for (const Case& c : cases) {
    ResetFrontEnd();
    int next = -1;
    EXPECT_EQ(RunCommand(c.handler, c.line, &next), c.output) << c.line;
    EXPECT_EQ(next, ST_READY);
    EXPECT_EQ(engine.clock[engine.engine_clock], c.engine_clock) << c.line;
    EXPECT_EQ(engine.clock[engine.opponent_clock], c.opponent_clock) << c.line;
  }
  ResetFrontEnd();
}

TEST(TimeCommands, StAndSd) {
  const std::string st_bad = "\nOops, the value you entered for the seconds per move\nis incorrect.";
  const std::string st_syntax =
      "\n<< ERROR >>-\nThis syntax for this command should be 'st <seconds/move>'\n";
  const std::string sd_range = "\n ERROR-Please, enter a depth between 2-31\n";
  struct Case {
    CommandHandler handler;
    std::string line;
    int type;
    uint32_t fixed_time;
    int depth;
    std::string output;
  } cases[] = {
      {StCommand, "st 7", SEARCH_FIXED_TIME, 700, 6, "\nTime/Move= 6.81 seconds\n"},
      {StCommand, "st 0", SEARCH_FIXED_TIME, 0, 6, "\nTime/Move= 0.5 seconds\n"},
      {StCommand, "st -3", SEARCH_FIXED_TIME, 3000, 6, st_bad},
      {StCommand, "st 7s", SEARCH_FIXED_TIME, 3000, 6, st_bad},
      {StCommand, "st 99999999", SEARCH_FIXED_TIME, 3000, 6, st_bad},
      {StCommand, "st", SEARCH_FIXED_TIME, 3000, 6, st_syntax},
      {StCommand, "st 1 2", SEARCH_FIXED_TIME, 3000, 6, st_syntax},
      {SdCommand, "sd 5", SEARCH_FIXED_DEPTH, 3000, 5, ""},
      {SdCommand, "sd 2", SEARCH_FIXED_DEPTH, 3000, 2, ""},
      {SdCommand, "sd 31", SEARCH_FIXED_DEPTH, 3000, 31, ""},
      {SdCommand, "sd 1", SEARCH_FIXED_TIME, 3000, 6, sd_range},
      {SdCommand, "sd 32", SEARCH_FIXED_TIME, 3000, 6, sd_range},
      {SdCommand, "sd 0", SEARCH_FIXED_TIME, 3000, 6, sd_range},
      {SdCommand, "sd -4", SEARCH_FIXED_TIME, 3000, 6, sd_range},
      {SdCommand, "sd five", SEARCH_FIXED_TIME, 3000, 6,
       "\n ERROR- The number you entered was incorrect.\n        Enter a number between 2-31\n"},
      {SdCommand, "sd", SEARCH_FIXED_TIME, 3000, 6,
       "\nCommand syntax is 'sd <DEPTH>' where <DEPTH> is\nthe depth the program will search."
       "\n\nThis number should be between 2 and 31.\n\n Fixed Depth currently is: 6\n"},
  };
  for (const Case& c : cases) {
    ResetFrontEnd();
    int next = -1;
    EXPECT_EQ(RunCommand(c.handler, c.line, &next), c.output) << c.line;
    EXPECT_EQ(next, ST_READY);
    EXPECT_EQ(engine.search_type, c.type) << c.line;
    EXPECT_EQ(engine.fixed_time, c.fixed_time) << c.line;
    EXPECT_EQ(engine.max_depth, c.depth) << c.line;
  }
  ResetFrontEnd();
}

TEST(TimeCommands, Level) {
  const std::string bad_m =
      "\nOops, the value you entered for the number of moves\nin the game is incorrect.\n";
  const std::string bad_t =
      "\nOops, the value you entered for the initial time on the\nclock was incorrect.\n";
  const std::string bad_inc = "\nThe Fischer-clock time increment was incorrect.\n";
  struct Case {
    std::string line;
    int type;
    int moves;
    uint32_t base, increment, clocks;
    std::string output;  // empty: nothing printed
  } cases[] = {
      {"level 40 5 0", SEARCH_CONVENTIONAL, 40, 30000, 0, 30000, ""},
      {"level 40 0:30 0", SEARCH_CONVENTIONAL, 40, 3000, 0, 3000, ""},
      {"level 30 5: 0", SEARCH_CONVENTIONAL, 30, 30000, 0, 30000, ""},
      {"level 0 5 3", SEARCH_INCREMENT, 40, 30000, 300, 30000, ""},
      {"level 0 5 0", SEARCH_INCREMENT, 40, 30000, 0, 30000, ""},
      {"level 0 :15 30", SEARCH_INCREMENT, 40, 1500, 3000, 1500, ""},
      {"level 0 0:15 30", SEARCH_INCREMENT, 40, 1500, 3000, 1500, ""},
      {"level 0 2:30 0", SEARCH_INCREMENT, 40, 15000, 0, 15000, ""},
      // Moves per control with an increment.
      {"level 40 5 3", SEARCH_CONVENTIONAL, 40, 30000, 300, 30000, ""},
      // Increments with a decimal fraction, in centiseconds.
      {"level 0 0:15 0.1", SEARCH_INCREMENT, 40, 1500, 10, 1500, ""},
      {"level 0 2 2.5", SEARCH_INCREMENT, 40, 12000, 250, 12000, ""},
      {"level 0 2 .25", SEARCH_INCREMENT, 40, 12000, 25, 12000, ""},
      {"level 0 2 1.", SEARCH_INCREMENT, 40, 12000, 100, 12000, ""},
      {"level 0 2 0.129", SEARCH_INCREMENT, 40, 12000, 12, 12000, ""},
      {"level 40 0:15 0.5", SEARCH_CONVENTIONAL, 40, 1500, 50, 1500, ""},
      {"level 0 5 .", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_inc},
      {"level 0 5 -0.1", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_inc},
      {"level 0 5 +1", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_inc},
      {"level 0 5 0.1.2", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_inc},
      {"level 0 5 1,5", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_inc},
      {"level 0 5 99999999999", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_inc},
      {"level -1 5 0", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_m},
      {"level x 5 0", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_m},
      {"level 40 0 0", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_t},
      {"level 40 -5 0", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_t},
      {"level 40 : 0", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_t},
      {"level 40 1:-5 0", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_t},
      {"level 40 five 0", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_t},
      {"level 0 5 -1", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_inc},
      {"level 0 5 x", SEARCH_FIXED_TIME, 40, 0, 0, 0, bad_inc},
  };
  for (const Case& c : cases) {
    ResetFrontEnd();
    int next = -1;
    EXPECT_EQ(RunCommand(LevelCommand, c.line, &next), c.output) << c.line;
    EXPECT_EQ(next, ST_READY);
    EXPECT_EQ(engine.search_type, c.type) << c.line;
    EXPECT_EQ(engine.moves_per_control, c.moves) << c.line;
    EXPECT_EQ(engine.base_time, c.base) << c.line;
    EXPECT_EQ(engine.increment, c.increment) << c.line;
    EXPECT_EQ(engine.clock[WHITE], c.clocks) << c.line;
    EXPECT_EQ(engine.clock[BLACK], c.clocks) << c.line;
  }
  ResetFrontEnd();
  std::string syntax = RunCommand(LevelCommand, "level 40 5");
  EXPECT_EQ(syntax.rfind("\n<< ERROR >>-\n\nThis syntax for this command should be 'level <m><t><inc>'", 0), 0u);
  EXPECT_NE(syntax.find("\n      level 0  0:15 30 (ICS 15 sec +30 increment game)"), std::string::npos);
  EXPECT_EQ(engine.search_type, SEARCH_FIXED_TIME);
}
