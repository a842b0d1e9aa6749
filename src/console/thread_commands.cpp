// The commands that set the number of search threads: `threads N` at the
// console (with its errors) and the Xboard protocol's `cores N`, which asks
// for at most N and is quietly held to what the machine has; the reader of
// a thread count they share with the configuration file.
#include "thread_commands.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/output.h"
#include "driver.h"
#include "engine/engine.h"
#include "engine/search_threads.h"
#include "xboard_settings.h"

std::optional<long> ReadThreadCount(const char* text) {
  if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
  return ReadWholeNumber(text);
}

std::optional<int> ReadThreadSetting(const char* text) {
  const std::optional<long> n = ReadThreadCount(text);
  if (!n || *n < 1 || *n > MaxSearchThreads()) return std::nullopt;
  return int(*n);
}

std::string ThreadCountError() {
  return "\nERROR- The number of threads must be a whole number from 1 to " + std::to_string(MaxSearchThreads()) +
         ".\n       Search threads not altered.\n";
}

int ThreadsCommand(int argc, char** argv) {
  if (argc < 2) {
    Print("\nSearch threads: %d (at most %d on this machine)\n", engine.threads, MaxSearchThreads());
    return ST_READY;
  }
  const std::optional<int> n = argc == 2 ? ReadThreadSetting(argv[1]) : std::nullopt;
  if (!n) {
    Print("%s", ThreadCountError().c_str());
    return ST_READY;
  }
  SetSearchThreads(*n);
  RefitTablesToMemory();
  Print("\nSearch threads: %d\n", engine.threads);
  return ST_READY;
}

int CoresCommand(int argc, char** argv) {
  const std::optional<long> n = argc == 2 ? ReadThreadCount(argv[1]) : std::nullopt;
  if (!n || *n < 1) return ST_READY;
  // More cores than the machine has are held to its cores.
  SetSearchThreads(int(std::min<long>(*n, MaxSearchThreads())));
  RefitTablesToMemory();
  return ST_READY;
}
