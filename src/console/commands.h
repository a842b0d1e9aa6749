// The command interpreter: the command table, the processing of queued lines
// (commands or moves), the poll that a running search calls, and the
// progress figures the search leaves for the analysis status line.
#pragma once

#include <cstdint>

#include "engine/types.h"

// A handler receives the word count and the words of its line and returns
// the next main-loop state.
using CommandHandler = int (*)(int argc, char** argv);

struct CommandEntry {
  const char* name;
  CommandHandler handler;  // null while the command is not built
  const char* const* help_lines;
  int help_count;
  bool runs_in_search;  // safe to run inside a ponder or analysis search
};

extern const CommandEntry command_table[];
extern const int command_count;

// The row whose name equals `word` exactly, counting only rows with a
// handler; null for an unknown word. FindCommandRow also finds rows that
// have no handler yet (help texts exist for every command).
const CommandEntry* FindCommand(const char* word);
const CommandEntry* FindCommandRow(const char* word);

struct CommandResult {
  bool continue_search;
  int next_state;
};

// What the command processor returned last (stored by the driver).
extern CommandResult last_command_result;

// A command that must wait for the running search to end; the main loop's
// ST_RUN_COMMAND state runs it with the words below.
extern CommandHandler deferred_handler;

// Words of the line processed last (pointers into the line buffer); they stay
// valid until the next line is split.
constexpr int kMaxWords = 128;
constexpr int kMaxLineLength = 511;
extern int word_count;
extern char* words[kMaxWords + 1];

// Runs the queued lines in order. A command runs now, or, when it may not run
// inside the running search, is left in deferred_handler and the search is
// asked to stop (ST_RUN_COMMAND). A word that is no command is read as a move
// (ST_USER_MOVE) or reported as unknown; either ends the batch, as do an
// empty line, quit, and a command whose state starts thinking or analysis
// (the lines after it stay queued). Otherwise the state of the last command
// is returned.
// At the end of input with nothing queued it returns quit's state.
CommandResult ProcessCommands();

// Called by the search every poll interval of nodes: true means the calling
// node must stop now.
bool PollInput();

// Figures of the running search for the "stat01" analysis status line; the
// search keeps them current.
struct SearchProgress {
  int64_t nodes = 0;
  int depth = 0;        // current iteration
  int moves_left = 0;   // root moves still to search in this iteration
  int moves_total = 0;  // root moves in all
  char current_move[16] = "";  // root move being searched, as text
};
extern SearchProgress search_progress;

// Prints help lines one per line, pausing after every 20 for the user to
// press enter, and once more at the end. It pauses only when standard input
// is a terminal outside the protocol modes; otherwise the lines follow each
// other and no input line is taken.
void PageHelpLines(const char* const* lines, int count);
// The pager's "Press 'enter' to continue..." and its wait, on the same terms.
void PressEnterToContinue();

// Handlers of this module.
int HelpCommand(int argc, char** argv);
int QuitCommand(int argc, char** argv);     // bye, quit
int NothingCommand(int argc, char** argv);  // computer, random, noop, "."

// Time-control commands.
int TimeCommand(int argc, char** argv);
int OtimCommand(int argc, char** argv);
int StCommand(int argc, char** argv);
int SdCommand(int argc, char** argv);
int LevelCommand(int argc, char** argv);
