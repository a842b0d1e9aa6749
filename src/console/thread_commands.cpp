// The commands that set the number of search threads: `threads N` at the
// console (with its errors) and the Xboard protocol's `cores N`, which asks
// for at most N and is quietly held to what the machine has.
#include "thread_commands.h"

#include <optional>
#include <string>

#include "driver.h"
#include "engine/engine.h"
#include "engine/search_threads.h"
#include "output.h"

namespace {

// A whole number in decimal, or nothing.
std::optional<long> ReadCount(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  long n = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return std::nullopt;
    n = n * 10 + (*c - '0');
    if (n > 1000000) return std::nullopt;
  }
  return n;
}

}  // namespace

int ThreadsCommand(int argc, char** argv) {
  if (argc < 2) {
    Print("\nSearch threads: %d (at most %d on this machine)\n", engine.threads, MaxSearchThreads());
    return ST_READY;
  }
  const std::optional<long> n = argc == 2 ? ReadCount(argv[1]) : std::nullopt;
  if (!n || *n < 1 || *n > MaxSearchThreads()) {
    Print("\nERROR- The number of threads must be a whole number from 1 to %d.", MaxSearchThreads());
    Print("\n       Search threads not altered.\n");
    return ST_READY;
  }
  SetSearchThreads(int(*n));
  Print("\nSearch threads: %d\n", engine.threads);
  return ST_READY;
}

int CoresCommand(int argc, char** argv) {
  const std::optional<long> n = argc == 2 ? ReadCount(argv[1]) : std::nullopt;
  if (!n || *n < 1) return ST_READY;
  SetSearchThreads(int(*n > MaxSearchThreads() ? MaxSearchThreads() : *n));
  return ST_READY;
}
