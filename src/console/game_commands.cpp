// Commands that steer the game in progress: resign (the resignation rule's
// threshold and move count), takeback/undo and remove.
#include <climits>
#include <cstdio>
#include <optional>

#include "commands.h"
#include "driver.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/setup.h"
#include "game_commands.h"
#include "numbers.h"
#include "output.h"
#include "position_commands.h"
#include "settings.h"

namespace {

// Takebacks change the position in both modes, but the board is drawn again only outside xboard
// mode.
void RedrawAtConsole() {
  if (!xboard_mode) RedrawBoard();
}

// After a takeback the prediction of the later position means nothing.
void AfterTakeBack() {
  ComputeHint();
  RedrawAtConsole();
}

}  // namespace

int ResignCommand(int argc, char** argv) {
  if (argc != 3) {
    Print("\n\n<< ERROR >>\n");
    Print("\nThis command is used to set the engine's");
    Print("\nresignation threshold\n");
    Print("\nThe syntax for this command is:\n");
    Print("\n  resign <m> <n>\n");
    Print("\n    <m> - An integer that is multiplied by the value of");
    Print("\n          a pawn to set the resignation threshold.");
    Print("\n    <n> - The number of consecutive engine moves that");
    Print("\n          exceed the threshold.  Once this number of move");
    Print("\n          has been made the program will resign.");
    Print("\n");
    PressEnterToContinue();
    return ST_IDLE;
  }
  // With a 32-bit int the limit is 2147483, whose product 2147483000 still fits; 2147484 is
  // refused. Testing before multiplying avoids the overflow.
  const std::optional<long> m = ReadWholeNumber(argv[1]);
  // m pawns in millipawns must fit the threshold.
  if (!m || *m > INT_MAX / 1000 || *m < -(INT_MAX / 1000)) {
    Print("\n<< ERROR- >> The pawn multiplier entered was incorrect.");
    Print("\n");
    return ST_IDLE;
  }
  const std::optional<long> n = ReadWholeNumber(argv[2]);
  if (!n || *n > INT_MAX || *n < INT_MIN) {
    Print("\n<< ERROR- >> The move count entered was incorrect.");
    Print("\n");
    return ST_IDLE;
  }
  // Both settings are stored only after both arguments have passed, so a bad count leaves the old
  // threshold in place. An m of 5 is stored as 5000.
  engine.resign_threshold = int(*m) * 1000;
  engine.resign_moves = int(*n);
  return ST_IDLE;
}

int TakebackCommand(int, char**) {
  // The position must go back before AfterTakeBack, which computes the hint for the position it
  // finds.
  TakeBack();
  AfterTakeBack();
  return ST_READY;
}

int RemoveCommand(int, char**) {
  Print("\nRetract the last TWO moves made.");
  // Two moves back leaves the same side to move as before. The hint and the board are refreshed
  // once, after both.
  TakeBack();
  TakeBack();
  AfterTakeBack();
  return ST_READY;
}
