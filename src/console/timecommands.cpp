// The time-control commands: time, otim, st, sd and level.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "base/numbers.h"
#include "base/output.h"
#include "commands.h"
#include "driver.h"
#include "engine/engine.h"
#include "engine/timecontrol.h"

namespace {

// The upper bound for sd, used both in its check and in its messages so that they agree.
constexpr int kMaxSearchDepth = 31;

// A whole number of centiseconds that fits a clock.
std::optional<uint32_t> ReadClockValue(const char* text, bool* negative) {
  std::optional<long> n = ReadWholeNumber(text);
  *negative = false;
  if (!n) return std::nullopt;
  // Zero takes this branch as well as numbers below it. The flag lets the caller tell this case
  // from a malformed or too large number, since all of them return nullopt.
  if (*n < 1) {
    *negative = true;
    return std::nullopt;
  }
  if (*n > long(UINT32_MAX)) return std::nullopt;
  return uint32_t(*n);
}

// The shared body of time and otim: `which` is the index into engine.clock, and `syntax_lines`
// must match the number of strings in `syntax`. The clock is written only when the value passed
// every check.
int SetClock(int argc, char** argv, int which, const char* const* syntax, int syntax_lines) {
  if (argc != 2) {
    for (int i = 0; i < syntax_lines; ++i) Print("%s", syntax[i]);
    return ST_READY;
  }
  bool negative = false;
  std::optional<uint32_t> value = ReadClockValue(argv[1], &negative);
  // This test must come before the one for a missing value, because a number below 1 also leaves
  // `value` empty and would get the message about the format.
  if (negative) {
    Print("\nERROR- The time supplied was negative.\n");
  } else if (!value) {
    Print("\nERROR- The format of the number you entered was incorrect.");
    Print("\n");
  } else {
    engine.clock[which] = *value;
  }
  return ST_READY;
}

// Minutes ("5"), minutes and seconds ("0:30", "5:") or seconds after a
// leading colon (":15"), as seconds; nullopt when malformed or not positive.
std::optional<long> ReadLevelTime(const char* text) {
  std::string s(text);
  // Without a colon the whole text counts as minutes and `seconds` stays empty.
  std::string minutes = s, seconds;
  size_t colon = s.find(':');
  if (colon != std::string::npos) {
    minutes = s.substr(0, colon);
    seconds = s.substr(colon + 1);
    // A lone ":" has neither part and is refused; with one part present, the empty one adds
    // nothing, so "5:" is 300 seconds.
    if (minutes.empty() && seconds.empty()) return std::nullopt;
  }
  long total = 0;
  if (!minutes.empty()) {
    std::optional<long> m = ReadWholeNumber(minutes.c_str());
    // A million minutes is 60000000 seconds, the same bound as for the seconds part, so the total
    // stays at or below 120000000 and fits even a 32-bit long.
    if (!m || *m < 0 || *m > 1000000) return std::nullopt;
    total += *m * 60;
  }
  if (!seconds.empty()) {
    std::optional<long> sec = ReadWholeNumber(seconds.c_str());
    // Seconds are not held below 60: "1:90" gives 60 + 90 = 150.
    if (!sec || *sec < 0 || *sec > 60000000) return std::nullopt;
    total += *sec;
  }
  if (total < 1) return std::nullopt;
  return total;
}

// Seconds with an optional decimal fraction ("3", "0.1", "2.5", ".5"), as
// centiseconds; digits past the hundredths are dropped. nullopt when
// malformed, signed or too large for a clock.
std::optional<uint32_t> ReadIncrement(const char* text) {
  const char* p = text;
  uint64_t whole = 0;
  int whole_digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p, ++whole_digits) {
    whole = whole * 10 + uint64_t(*p - '0');
    // Testing after each digit stops a long run of digits before `whole` can wrap; the most
    // allowed is 42949672.
    if (whole > UINT32_MAX / 100) return std::nullopt;
  }
  uint32_t hundredths = 0;
  int fraction_digits = 0;
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p, ++fraction_digits)
      if (fraction_digits < 2) hundredths = hundredths * 10 + uint32_t(*p - '0');
    // A single digit stands for tenths: "2.5" reads 5, which becomes 50, and the result is 250.
    // Without this step it would be 205.
    if (fraction_digits == 1) hundredths *= 10;
  }
  // Whatever stopped the digit loops must be the end of the text, which refuses signs, spaces and
  // a second point. Empty text and a lone "." have no digits and fail too, while "3." passes as
  // 300.
  if (*p != '\0' || whole_digits + fraction_digits == 0) return std::nullopt;
  const uint64_t centiseconds = whole * 100 + hundredths;
  // The bound on the whole part alone is not enough: 42949672.95 just fits as 4294967295, but
  // 42949672.96 is one too many.
  if (centiseconds > UINT32_MAX) return std::nullopt;
  return uint32_t(centiseconds);
}

void PrintLevelSyntax() {
  static const char* const kLines[] = {
      "\n<< ERROR >>-\n",
      "\nThis syntax for this command should be 'level <m><t><inc>'",
      "\nwhere <m> is the number of moves in the game, <t> is the",
      "\ninitial time on the clock, and ,<inc> is the Fischer-clock",
      "\nincrement.  This increment is added back to the clock after",
      "\neach move when <m> moves have been made.",
      "\n\nFor example:\n",
      "\n      level 40 5  0    (40 moves in  5 minutes)",
      "\n      level 40 0:30 0  (40 moves in 30 seconds)",
      "\n      level 0  5  0    (ICS  5 min  +0 increment game)",
      "\n      level 0  5  3    (ICS  5 min  +3 increment game)",
      "\n      level 0  0:15 30 (ICS 15 sec +30 increment game)",
  };
  for (const char* line : kLines) Print("%s", line);
}

}  // namespace

int TimeCommand(int argc, char** argv) {
  static const char* const kSyntax[] = {
      "\nCommand syntax is 'time <N>', where N is a value given",
      "\nin centiseconds (1/100th of a second.)  This command is used",
      "\nto set the internal clock maintained by the program.",
      "\n\nFor example... 'time 10500' would set the program's clock",
      "\nto 105 seconds even.\n",
  };
  // The clock is found through engine.engine_clock, so the value goes to whichever side that index
  // names at the time of the command.
  return SetClock(argc, argv, engine.engine_clock, kSyntax, 5);
}

int OtimCommand(int argc, char** argv) {
  static const char* const kSyntax[] = {
      "\nCommand syntax is 'time <N>', where N is a value given",
      "\nin centiseconds (1/100th of a second.)  This command sets",
      "\nthe clock kept for the program's opponent.",
      "\n\nFor example... 'time 10500' would set the opponent's clock",
      "\nto 105 seconds even.\n",
  };
  return SetClock(argc, argv, engine.opponent_clock, kSyntax, 5);
}

int StCommand(int argc, char** argv) {
  if (argc != 2) {
    Print("\n<< ERROR >>-\n");
    Print("This syntax for this command should be 'st <seconds/move>'\n");
    return ST_READY;
  }
  std::optional<long> seconds = ReadWholeNumber(argv[1]);
  // Zero gives the half-second floor; a negative number would mean an
  // unlimited time once the value is treated as unsigned.
  if (!seconds || *seconds < 0 || *seconds > long(UINT32_MAX / 100)) {
    Print("\nOops, the value you entered for the seconds per move");
    Print("\nis incorrect.");
    return ST_READY;
  }
  engine.search_type = SEARCH_FIXED_TIME;
  engine.fixed_time = uint32_t(*seconds) * 100;
  PrepareMoveTime();
  return ST_READY;
}

int SdCommand(int argc, char** argv) {
  if (argc != 2) {
    Print("\nCommand syntax is 'sd <DEPTH>' where <DEPTH> is");
    Print("\nthe depth the program will search.");
    Print("\n\nThis number should be between 2 and %d.", kMaxSearchDepth);
    Print("\n\n Fixed Depth currently is: %d\n", engine.max_depth);
    return ST_READY;
  }
  std::optional<long> depth = ReadWholeNumber(argv[1]);
  if (!depth) {
    Print("\n ERROR- The number you entered was incorrect.");
    Print("\n        Enter a number between 2-%d\n", kMaxSearchDepth);
    return ST_READY;
  }
  // Both checks on the depth come before the first write, so a refused number keeps the search
  // type and depth that were set before.
  if (*depth < 2 || *depth > kMaxSearchDepth) {
    Print("\n ERROR-");
    Print("Please, enter a depth between 2-%d\n", kMaxSearchDepth);
    return ST_READY;
  }
  engine.search_type = SEARCH_FIXED_DEPTH;
  engine.max_depth = int(*depth);
  return ST_READY;
}

// All three arguments are read and checked before the engine record is touched, so one bad
// argument leaves the whole earlier time control in place. For example, "level 0 5 3" gives 300
// seconds, a base of 30000 centiseconds and an increment of 300.
int LevelCommand(int argc, char** argv) {
  if (argc != 4) {
    PrintLevelSyntax();
    return ST_READY;
  }
  std::optional<long> moves = ReadWholeNumber(argv[1]);
  if (!moves || *moves < 0 || *moves > 100000) {
    Print("\nOops, the value you entered for the number of moves");
    Print("\nin the game is incorrect.");
    Print("\n");
    return ST_READY;
  }
  std::optional<long> seconds = ReadLevelTime(argv[2]);
  // ReadLevelTime accepts totals up to 120000000 seconds, more than a 32-bit clock in centiseconds
  // can hold, so the narrower limit is applied here, before the multiplication.
  if (!seconds || *seconds > long(UINT32_MAX / 100)) {
    Print("\nOops, the value you entered for the initial time on the");
    Print("\nclock was incorrect.");
    Print("\n");
    return ST_READY;
  }
  std::optional<uint32_t> increment = ReadIncrement(argv[3]);
  if (!increment) {
    Print("\nThe Fischer-clock time increment was incorrect.");
    Print("\n");
    return ST_READY;
  }
  uint32_t base = uint32_t(*seconds) * 100;
  // m = 0 is sudden death or an increment game; m > 0 a control of periods,
  // whose clock also gains the increment after every move when there is one.
  if (*moves == 0) {
    engine.search_type = SEARCH_INCREMENT;
    engine.moves_per_control = 40;
  } else {
    engine.search_type = SEARCH_CONVENTIONAL;
    engine.moves_per_control = int(*moves);
  }
  engine.increment = *increment;
  engine.base_time = base;
  ResetPeriodCount();
  // Both sides start with the same time, whichever one the engine plays; a later time or otim
  // command overwrites one clock without changing the base.
  engine.clock[WHITE] = base;
  engine.clock[BLACK] = base;
  return ST_READY;
}
