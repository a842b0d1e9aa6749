// Standard input: the line reader over read(2), the queue of lines it fills,
// the non-blocking test for waiting input, and the one way for commands that
// need the next line (pager, questions, edit mode) to get it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Longest line kept; the rest of a longer line is dropped as it is read, so
// that input without newlines cannot fill the memory. A UCI position line
// carries every move of the game (about 5 characters a ply), so the bound is
// far above the 511 characters the command interpreter takes of a line.
constexpr size_t kMaxInputLineLength = 65535;

// Results of ReadInput: a line "?" (move now) or "." (analysis status) was seen.
constexpr int INPUT_MOVE_NOW = 1;
constexpr int INPUT_STATUS = 3;

// Reads from descriptor fd in chunks of at most 80 bytes until a chunk ends
// with a newline, queueing the lines. Returns INPUT_MOVE_NOW or INPUT_STATUS
// when such a line was seen (the later one wins), else 0. Lines "?", "." and
// empty lines are kept in the queue for NextInputLine only; the command
// processor never sees them. At end of input it returns at once.
int ReadInput(int fd);

// Nonzero when input is waiting on standard input (pipe, file or terminal),
// without blocking. Zero once the input has ended.
int InputAvailable();

// True when a command line is at the front of the queue; lines meant only for
// NextInputLine that reach the front are dropped.
bool CommandQueued();

// Takes the front command line off the queue; nullopt when there is none.
std::optional<std::string> TakeCommandLine();

// Waits for the next line, whatever it holds (including empty lines, "?" and
// "."), reading standard input when the queue is empty. nullopt once the
// input has ended and the queue is empty.
std::optional<std::string> NextInputLine();

// True once read(2) reported the end of standard input.
bool InputEnded();

// SIGTERM asks for a clean end: the input waiting then is still read and
// queued (a bounded amount), and from then on the input counts as ended, so
// the running search stops, the queued lines run (at most a few hundred),
// and the program ends as "quit" ends it (a second SIGTERM ends it at once).
// The request is seen however the input behaves, even when it never blocks.
void InstallTerminationHandler();
bool TerminationRequested();

// Empties the queue and forgets the end of input (tests).
void ResetInput();
