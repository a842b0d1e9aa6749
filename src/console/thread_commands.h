// The commands that set the number of search threads: `threads N` at the
// console and the Xboard protocol's `cores N`.
#pragma once

#include <optional>
#include <string>

// A thread count as the commands and the configuration file take it:
// decimal digits only (no sign, no spaces), or nothing.
std::optional<long> ReadThreadCount(const char* text);
// A count from 1 to the machine's cores, read as above, or nothing.
std::optional<int> ReadThreadSetting(const char* text);
// What `threads` says when it refuses a count.
std::string ThreadCountError();

int ThreadsCommand(int argc, char** argv);
int CoresCommand(int argc, char** argv);
