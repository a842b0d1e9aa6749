// The help command and its pager.
#include <cstdio>

#include "commands.h"
#include "driver.h"
#include "input.h"
#include "output.h"

namespace {

constexpr int kPageLines = 20;

// Waits for the user to press enter: takes the next input line, so the line
// is not read again as a command.
void WaitForEnter() {
  std::fflush(nullptr);
  NextInputLine();
}

}  // namespace

void PageHelpLines(const char* const* lines, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0 && i % kPageLines == 0) {
      Print("\n\n More... (press 'enter' to continue)\n");
      WaitForEnter();
    }
    Print("\n%s", lines[i]);
  }
  // A last page of one line was just preceded by the "More" prompt.
  if (!(count > 1 && count % kPageLines == 1)) {
    Print("\n\nPress 'enter' to continue...\n");
    WaitForEnter();
  }
}

int HelpCommand(int argc, char** argv) {
  const CommandEntry* entry = FindCommandRow(argc < 2 ? "help" : argv[1]);
  if (!entry) {
    Print("\n\nERROR- Unrecognized command.");
    Print("  Unable to provide help for << %s >>.\n", argv[1]);
    return ST_IDLE;
  }
  PageHelpLines(entry->help_lines, entry->help_count);
  Print("\n");
  return ST_IDLE;
}
