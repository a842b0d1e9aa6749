// The Xboard protocol's settings: the memory, egt and option features, and
// the commands that answer them: memory (the hash tables' memory together),
// egtpath (the tablebase directories of each kind) and option (the engine
// settings dialog, through the option table shared with UCI). A refused
// value is sent to the interface as tellusererror in the console's words.
#pragma once

#include <cstdint>

// The feature lines of memory, egt and every option, for protover.
void SendSettingFeatures();

// How `memory` shares its bytes among the tables: the main table and each
// search thread's pawn and evaluation tables get equal shares (power-of-two
// sizes, as the defaults are), and the main table then takes what the
// others leave (no table below its smallest size, which a memory of less
// than about two megabytes a thread cannot hold). Exponents as the tables
// count their entries.
struct MemorySplit {
  int main_exponent;
  int pawn_exponent;
  int eval_exponent;
};
MemorySplit SplitMemory(uint64_t bytes, int threads);

// After the number of threads changed: the tables fit the memory `memory`
// gave again (nothing when it was never given).
void RefitTablesToMemory();

int MemoryCommand(int argc, char** argv);
int EgtpathCommand(int argc, char** argv);
int OptionCommand(int argc, char** argv);
