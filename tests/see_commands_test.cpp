// swap/see and swap-all/see-all through the real program: the exchange
// values and verdicts of typed moves and squares, and the usage texts for
// words they do not accept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"

namespace {

const char kSwapUsage[] =
    "\n<< ERROR >> - This syntax for this command is:\n\nswap <w|b> <move>\n"
    "\nThis command tests the static exchange evaluation (or SEE as"
    "\nit is often called).  This command looks at the consequences"
    "\nof a *SPECIFIC* move to a square.  You need to provide"
    "\nthe move color and move (in SAN, i.e. Rxg5+, e4, O-O etc.)."
    "\nThe command will return a +/- (or 0) score if the side"
    "\nmoving will win/lose (or exchange even) material on"
    "\nthe target square.\n ";
const char kSwapAllUsage[] =
    "\n<< ERROR >> - This syntax for this command is:\n\nswap-all <white|black> <A1 .. H8>\n"
    "\nThis command tests the static exchange evaluation (or SEE as"
    "\nit is often called). You need to provide the color to move and"
    "\nthe square to perform the exchanges on (this should be A1 ... H8)."
    "\nThe command will return a +/- (or 0) score if the side"
    "\nmoving will win/lose (or exchange even) material on the square.\n ";

struct Step {
  std::string line;
  std::string output;  // what the line prints
};

// Runs all steps in one program run; each step's output must follow the
// previous one's.
void RunSteps(const std::vector<Step>& steps) {
  std::string input;
  for (const Step& s : steps) input += s.line + "\n";
  e2e::Options o;
  o.args = {"-xlog"};
  o.input = input + "quit\n";
  const e2e::Result r = e2e::Run(o);
  size_t at = 0;
  for (const Step& s : steps) {
    const size_t found = r.out.find(s.output, at);
    ASSERT_NE(found, std::string::npos) << s.line << "\n" << r.out.substr(at);
    at = found + s.output.size();
  }
}

}  // namespace

TEST(SwapCommand, ScoresAndUsage) {
  RunSteps({
      {"swap w Nf3", "\nPerforming the move: Nf3, for WHITE gives a score of 0\n\nThis is an EVEN move.\n"},
      {"swap x Nf3", kSwapUsage},
      {"swap white Nf4", kSwapUsage},  // no such move
      {"swap w", kSwapUsage},
      {"swap w Nf3 Nc3", kSwapUsage},
      // The SAN must match exactly.
      {"swap w nf3", kSwapUsage},
      // A pawn takes an undefended knight.
      {"setboard 4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", ""},
      {"swap w exd5", "\nPerforming the move: exd5, for WHITE gives a score of 3250\n\nThis is a WINNING capture.\n"},
      // A queen takes a pawn defended by a pawn.
      {"setboard 4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", ""},
      {"see w Qxd5", "\nPerforming the move: Qxd5, for WHITE gives a score of -8500\n\nThis is a LOSING capture.\n"},
      // The queen behind the rook joins in once the rook has left.
      {"setboard 5b1k/4r3/8/8/8/8/4R3/4Q1K1 w - - 0 1", ""},
      {"swap w Rxe7", "\nPerforming the move: Rxe7, for WHITE gives a score of 3250\n\nThis is a WINNING capture.\n"},
      {"see b Rxe2", "\nPerforming the move: Rxe2, for BLACK gives a score of 0\n\nThis is an EVEN capture.\n"},
      // A quiet knight move onto a square a pawn guards.
      {"setboard 4k3/8/2p5/8/8/2N5/8/4K3 w - - 0 1", ""},
      {"swap w Nd5", "\nPerforming the move: Nd5, for WHITE gives a score of -3250\n\nThis is a LOSING move.\n"},
      {"swap w Ne4", "\nPerforming the move: Ne4, for WHITE gives a score of 0\n\nThis is an EVEN move.\n"},
  });
}

TEST(SwapAllCommand, ScoresAndUsage) {
  RunSteps({
      {"setboard 5b1k/4r3/8/8/8/8/4R3/4Q1K1 w - - 0 1", ""},
      {"swap-all white e7", "\nIf WHITE exchanges on (or moves to) e7 the resultant score is 3250\n\nThis is a WINNING move.\n"},
      {"see-all WHITE E7x", "\nIf WHITE exchanges on (or moves to) e7 the resultant score is 3250\n"},
      {"swap-all Blacksmith e2", "\nIf BLACK exchanges on (or moves to) e2 the resultant score is 0\n\nThis is an EVEN move.\n"},
      // A square the side does not attack.
      {"swap-all white a6", "\nIf WHITE exchanges on (or moves to) a6 the resultant score is 0\n"},
      {"swap-all blue e7", kSwapAllUsage},
      {"swap-all whit e7", kSwapAllUsage},
      {"swap-all white z9", kSwapAllUsage},
      {"swap-all white e", kSwapAllUsage},
      {"swap-all white", kSwapAllUsage},
  });
}
