// The multipv, exclude, include and strength commands. None runs inside a
// search: a running analysis stops, the command changes the setting, and
// the analysis starts again with it (at full strength: analysis ignores the
// playing level).
#include "line_commands.h"

#include <climits>
#include <cstring>
#include <optional>

#include "base/numbers.h"
#include "base/output.h"
#include "base/settings.h"
#include "driver.h"
#include "engine/engine.h"
#include "engine/notation.h"
#include "engine/root_lines.h"
#include "options.h"

int MultiPvCommand(int argc, char** argv) {
  if (argc == 2) {
    const std::optional<long> n = ReadWholeNumber(argv[1]);
    // Anything that is no number in range gets the range error.
    if (!SetMultiPv(n && *n >= INT_MIN && *n <= INT_MAX ? int(*n) : 0)) return ST_READY;
  } else if (argc > 2) {
    Print("\nERROR- The syntax for this command is:\n");
    Print("\n   multipv [<N>]\n");
    return ST_READY;
  }
  Print("\nLines shown: %d\n", engine.multi_pv);
  return ST_READY;
}

namespace {

// exclude and include: `all`, or one move of the current position.
int ChangeExclusions(int argc, char** argv, bool exclude) {
  const char* name = exclude ? "exclude" : "include";
  if (argc != 2) {
    Print("\nERROR- The syntax for this command is:\n");
    Print("\n   %s <move>|all\n", name);
    return ST_READY;
  }
  const GamePosition& root = engine.Current();
  if (std::strcmp(argv[1], "all") == 0) {
    if (exclude)
      ExcludeAllRootMoves(root);
    else
      IncludeAllRootMoves();
    return ST_READY;
  }
  Move m = 0;
  const bool legal = !engine.position_refused && ParseMove(root, Color(root.side & 1), argv[1], &m);
  if (!legal || !(exclude ? ExcludeRootMove(root, m) : IncludeRootMove(root, m))) {
    XboardPrint("Error (not a legal move): %s %s", name, argv[1]);
    Print("\nERROR- %s is not a legal move in this position.\n", argv[1]);
  }
  return ST_READY;
}

}  // namespace

int ExcludeCommand(int argc, char** argv) { return ChangeExclusions(argc, argv, true); }
int IncludeCommand(int argc, char** argv) { return ChangeExclusions(argc, argv, false); }

int StrengthCommand(int argc, char** argv) {
  if (argc == 2) {
    if (const Refusal refused = SetStrength(argv[1])) {
      Print("%s", refused->c_str());
      return ST_READY;
    }
  } else if (argc > 2) {
    Print("\nERROR- The syntax for this command is:\n");
    Print("\n   strength [<elo>|off]\n");
    return ST_READY;
  }
  Print("\nPlaying strength: %s\n", StrengthText().c_str());
  return ST_READY;
}
