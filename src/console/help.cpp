// The help command and its pager, which pauses only for a person at a
// terminal.
#include <unistd.h>

#include <cstdio>

#include "commands.h"
#include "driver.h"
#include "input.h"
#include "output.h"
#include "settings.h"

namespace {

constexpr int kPageLines = 20;

// Only a person at a terminal presses enter: an interface or a pipe sends
// no key presses, and the line it sends next is a command.
bool PagerPauses() { return !xboard_mode && !uci_mode && isatty(STDIN_FILENO); }

// Waits for the user to press enter: takes the next input line, so the line
// is not read again as a command.
void WaitForEnter() {
  std::fflush(nullptr);
  NextInputLine();
}

}  // namespace

void PressEnterToContinue() {
  if (!PagerPauses()) return;
  Print("\n\nPress 'enter' to continue...\n");
  WaitForEnter();
}

void PageHelpLines(const char* const* lines, int count) {
  const bool pause = PagerPauses();
  for (int i = 0; i < count; ++i) {
    if (pause && i > 0 && i % kPageLines == 0) {
      Print("\n\n More... (press 'enter' to continue)\n");
      WaitForEnter();
    }
    Print("\n%s", lines[i]);
  }
  // A last page of one line was just preceded by the "More" prompt.
  if (!(count > 1 && count % kPageLines == 1)) PressEnterToContinue();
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
