// swap/see and swap-all/see-all: the static exchange evaluation of a move
// typed in SAN, or of the captures on a square, shown for the current
// position (on a private copy, so the game is untouched).
#include "see_commands.h"

#include <cctype>
#include <cstring>
#include <string>

#include "driver.h"
#include "engine/engine.h"
#include "engine/move.h"
#include "engine/movegen.h"
#include "engine/notation.h"
#include "engine/position.h"
#include "engine/see.h"
#include "output.h"

namespace {

// Reads a colour with either a SAN move or a square, and prints the exchange score followed by a
// verdict in words. Both commands fill a local Position from the current one with BuildPosition,
// then call See for a single move or SeeSquare for a square. Arguments that cannot be matched lead
// to the usage text instead, and the command returns ST_IDLE in either case. Verdict looks only at
// the sign of the score, which is seen from the moving side.
const char* Verdict(Score score) { return score == 0 ? "an EVEN" : score < 0 ? "a LOSING" : "a WINNING"; }

// Each usage names the command as typed: see and see-all are the same
// commands under other names.
void PrintSwapUsage(const char* name) {
  Print("\n<< ERROR >> - This syntax for this command is:\n");
  Print("\n%s <w|b> <move>\n", name);
  Print("\nThis command tests the static exchange evaluation (or SEE as");
  Print("\nit is often called).  This command looks at the consequences");
  Print("\nof a *SPECIFIC* move to a square.  You need to provide");
  Print("\nthe move color and move (in SAN, i.e. Rxg5+, e4, O-O etc.).");
  Print("\nThe command will return a +/- (or 0) score if the side");
  Print("\nmoving will win/lose (or exchange even) material on");
  Print("\nthe target square.");
  Print("\n ");
}

void PrintSwapAllUsage(const char* name) {
  Print("\n<< ERROR >> - This syntax for this command is:\n");
  Print("\n%s <white|black> <A1 .. H8>\n", name);
  Print("\nThis command tests the static exchange evaluation (or SEE as");
  Print("\nit is often called). You need to provide the color to move and");
  Print("\nthe square to perform the exchanges on (this should be A1 ... ");
  Print("H8).\nThe command will return a +/- (or 0) score if the side");
  Print("\nmoving will win/lose (or exchange even) material on the square.");
  Print("\n ");
}

// The cast matters because tolower is undefined for negative char values other than EOF.
std::string Lower(const char* text) {
  std::string s(text);
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int SwapCommand(int argc, char** argv) {
  // The first letter alone decides the colour and its case counts: "w" and "white" pass, "W" does
  // not.
  if (argc != 3 || (argv[1][0] != 'w' && argv[1][0] != 'b')) {
    PrintSwapUsage(argv[0]);
    return ST_IDLE;
  }
  const Color side = argv[1][0] == 'w' ? WHITE : BLACK;
  Position p;
  BuildPosition(engine.Current(), p);
  Move list[kMaxMoves];
  const int n = GenerateAll(p, side, 0, list);
  // Zero means no match yet, which also lets the loop stop at the first move found.
  Move found = 0;
  for (int i = 0; i < n && !found; ++i)
    if (std::strcmp(MoveToSan(p, list[i]), argv[2]) == 0) found = list[i];
  if (!found) {
    PrintSwapUsage(argv[0]);
    return ST_IDLE;
  }
  const Score score = See(p, side, found);
  Print("\nPerforming the move: %s, for %s", argv[2], side == WHITE ? "WHITE" : "BLACK");
  Print(" gives a score of %d", score);
  Print("\n\nThis is %s %s.", Verdict(score), TypeOf(found) == CAPTURE ? "capture" : "move");
  Print("\n");
  return ST_IDLE;
}

int SwapAllCommand(int argc, char** argv) {
  // The value -1 stands for every kind of bad input, so a wrong word count, colour or square ends
  // in the same usage text below.
  int square = -1;
  Color side = WHITE;
  if (argc == 3) {
    const std::string colour = Lower(argv[1]);
    const std::string name = Lower(argv[2]);
    // Five letters are compared, so "White" passes after lowering but "w" does not; a shorter word
    // simply compares unequal.
    const bool white = colour.compare(0, 5, "white") == 0;
    const bool black = colour.compare(0, 5, "black") == 0;
    if ((white || black) && name.size() >= 2) {
      // Only the first two characters of the lowered name count, so "E4" and "e4+" both select e4.
      // An unknown name matches nothing and leaves -1.
      for (int sq = 0; sq < 64; ++sq)
        if (name.compare(0, 2, kSquareName[sq]) == 0) square = sq;
    }
    side = white ? WHITE : BLACK;
    if (!white && !black) square = -1;
  }
  if (square < 0) {
    PrintSwapAllUsage(argv[0]);
    return ST_IDLE;
  }
  Position p;
  BuildPosition(engine.Current(), p);
  const Score score = SeeSquare(p, side, square);
  Print("\nIf %s exchanges on (or moves to) %s the resultant score is %d", side == WHITE ? "WHITE" : "BLACK",
        kSquareName[square], score);
  Print("\n\nThis is %s move.", Verdict(score));
  Print("\n");
  return ST_IDLE;
}
