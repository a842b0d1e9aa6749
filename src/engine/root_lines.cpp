// The number of lines and the root moves left out of analysis.
#include "root_lines.h"

#include <algorithm>

#include "../base/output.h"
#include "engine.h"
#include "movegen.h"

namespace {

// The moves left out and the position (key and side to move) they belong to.
struct RootExclusions {
  std::vector<Move> moves;
  HashKey key = 0;
  int side = 0;
};
RootExclusions exclusions;

// The list as it applies to `root`: emptied first when it was made for
// another position.
std::vector<Move>& ListFor(const GamePosition& root) {
  if (exclusions.key != root.key || exclusions.side != root.side) {
    exclusions.moves.clear();
    exclusions.key = root.key;
    exclusions.side = root.side;
  }
  return exclusions.moves;
}

// The legal moves of `root`.
int LegalMoves(const GamePosition& root, Move* list) {
  Position p;
  BuildPosition(root, p);
  return GenerateLegal(p, Color(root.side & 1), 0, list);
}

// The legal move of `root` that `m` names, as the move generator writes it
// (the search compares moves with its own), or 0.
Move AsGenerated(const GamePosition& root, Move m) {
  Move legal[kMaxMoves];
  const int n = LegalMoves(root, legal);
  for (int i = 0; i < n; ++i)
    if ((legal[i] & kMoveMask) == (m & kMoveMask)) return legal[i];
  return 0;
}

}  // namespace

bool SetMultiPv(int lines) {
  if (lines < 1 || lines > kMaxMultiPv) {
    Print("\nERROR- The number of lines must be a whole number from 1 to %d.\n", kMaxMultiPv);
    Print("       Lines not altered.\n");
    return false;
  }
  engine.multi_pv = lines;
  return true;
}

bool ExcludeRootMove(const GamePosition& root, Move m) {
  m = AsGenerated(root, m);
  if (!m) return false;
  std::vector<Move>& list = ListFor(root);
  if (std::find(list.begin(), list.end(), m) == list.end()) list.push_back(m);
  return true;
}

bool IncludeRootMove(const GamePosition& root, Move m) {
  m = AsGenerated(root, m);
  if (!m) return false;
  std::vector<Move>& list = ListFor(root);
  list.erase(std::remove(list.begin(), list.end(), m), list.end());
  return true;
}

void ExcludeAllRootMoves(const GamePosition& root) {
  Move legal[kMaxMoves];
  const int n = LegalMoves(root, legal);
  ListFor(root).assign(legal, legal + n);
}

void IncludeAllRootMoves() { exclusions.moves.clear(); }

const std::vector<Move>& ExcludedRootMoves(const GamePosition& root) { return ListFor(root); }
