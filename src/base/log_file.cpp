// The numbered log file, opened at start-up or when a front end turns
// logging on.
#include "log_file.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "files.h"
#include "output.h"
#include "settings.h"

int log_number = -1;

namespace {

constexpr int kLogFileLimit = 1000;

}  // namespace

void OpenLogFile() {
  if (!logging) return;
  if (log_dir && !IsDirectory(log_dir->c_str())) {
    PrintAlways("\nERROR(1)- The path to the log file directory is invalid.");
    PrintAlways("\n  Path supplied: \"%s\"", log_dir->c_str());
    PrintAlways("\n  The log file will be saved to the current working dir.\n");
    log_dir.reset();
  }
  std::string base;
  try {
    base = log_dir ? *log_dir + "/torvolog" : std::string("torvolog");
  } catch (const std::bad_alloc&) {
    PrintAlways("\nERROR(1.2)- Unable to allocate enough memory to open the ");
    PrintAlways("log file.");
    logging = false;
    return;
  }
  for (int n = 0; n < kLogFileLimit; ++n) {
    std::string name;
    try {
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, ".%03d", n);
      name = base + suffix;
    } catch (const std::bad_alloc&) {
      PrintAlways("\nERROR(2)- Unable to allocate enough memory");
      PrintAlways("\n          to open the log file.");
      return;
    }
    if (CanOpenForReading(name) || IsDirectory(name.c_str())) continue;
    // Exclusive creation: a file that appeared since the test is skipped,
    // never overwritten.
    FILE* f = std::fopen(name.c_str(), "wx");
    if (f) {
      log_file = f;
      log_number = n;
      return;
    }
    if (errno == EEXIST) continue;
    PrintAlways("\nUnable to open log file < %s >", name.c_str());
    logging = false;
    return;
  }
  // All 1000 names are taken: the run goes unlogged.
}
