// The settings a user changes from an interface, in one table that UCI's
// handshake and setoption and Xboard's option features and option command
// read: each option's kind, limits, value in force and setter. The setters
// are the ones the console's commands and the configuration file use, so a
// value is checked in one place and refused in the console's words.
#pragma once

#include <optional>
#include <span>
#include <string>

enum class OptionType { kSpin, kCheck, kString, kFile, kPath, kCombo, kButton };

// The interfaces that offer an option.
constexpr unsigned kUciOption = 1;
constexpr unsigned kXboardOption = 2;
constexpr unsigned kBothInterfaces = kUciOption | kXboardOption;

// A value a setter refused: the console's message, or empty when what the
// setter printed while it tried says why.
using Refusal = std::optional<std::string>;
constexpr std::nullopt_t kTaken = std::nullopt;

struct Option {
  const char* name;
  OptionType type;
  long min, max;       // spin
  const char* vars;    // combo: the choices, blank-separated
  unsigned interfaces;
  // The value in force as UCI writes it: check true or false, a string
  // "<empty>" for none, a button "".
  std::string (*current)();
  // Takes a value written as UCI writes it (check true or false, a button
  // ""); the setting keeps its value when refused.
  Refusal (*apply)(const std::string& value);
};

std::span<const Option> AllOptions();
// The option of `interface` called `name` (ignoring case), or null.
const Option* FindOption(const std::string& name, unsigned interface);
// Is `value` of the option's kind? Spin limits and combo choices are the
// setter's to check, with its message.
bool ValueHasKind(const Option& option, const std::string& value, bool has_value);

// The contempt option in centipawns: the first UCI handshake takes over the
// draw value start-up left; a UCI search starts from the option's value.
int ContemptCentipawns();
void TakeStartupContempt();
// UCI_AnalyseMode: the interface analyses; the book stays out.
bool UciAnalyseMode();
// UCI_ShowWDL: the score lines carry the expected result.
bool UciShowWdl();
// UCI_Chess960: castling moves travel as the king taking its own rook.
extern bool uci_chess960;

// The words of a text joined by single blanks: a console message on the
// one line an interface shows or logs.
std::string OneLine(const std::string& text);

// A whole number from `min` to `max`, or nothing.
std::optional<long> ReadInRange(const std::string& text, long min, long max);
// The refusal of a number outside its range in the console's words:
// "The <what> must be a whole number<unit> from <min> to <max>." and
// "<setting> not altered.".
std::string RangeError(const char* what, const char* unit, long min, long max, const char* setting);

// Setters shared with the configuration file: the king-safety scale in
// percent and the resignation cutoff in pawns.
Refusal SetKingSafety(const std::string& percent);
Refusal SetResignationCutoff(const std::string& pawns);

// The playing level: "off" (full strength) or an Elo figure, which turns
// the level on; shared by the strength command and the configuration
// file. StrengthText says what is in force ("Elo 1500", "full strength").
Refusal SetStrength(const std::string& value);
std::string StrengthText();
