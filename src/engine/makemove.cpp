// Make and unmake entry points for a runtime colour, the null move, and the
// report of an inconsistent position found by test builds. The hot code,
// the untemplated man primitives included, is inline in makemove.h.
#include "makemove.h"

void Make(Position& p, int ply, Move m) {
  if (ColorOf(m) == WHITE)
    MakeT<WHITE>(p, ply, m);
  else
    MakeT<BLACK>(p, ply, m);
}

void Unmake(Position& p, int ply, Move m) {
  if (ColorOf(m) == WHITE)
    UnmakeT<WHITE>(p, ply, m);
  else
    UnmakeT<BLACK>(p, ply, m);
}

template <Color C> void MakeMove(Position& p, int ply, Move m) { MakeT<C>(p, ply, m); }
template <Color C> void UnmakeMove(Position& p, int ply, Move m) { UnmakeT<C>(p, ply, m); }
template void MakeMove<WHITE>(Position&, int, Move);
template void MakeMove<BLACK>(Position&, int, Move);
template void UnmakeMove<WHITE>(Position&, int, Move);
template void UnmakeMove<BLACK>(Position&, int, Move);

void MakeNull(Position& p, int ply) {
  p.castle_rights[ply + 1] = p.castle_rights[ply];
  p.fifty[ply + 1] = uint8_t(p.fifty[ply] + 1);
  p.ep_state[ply + 1] = 0;
}

void ReportInconsistentPosition(const Position& p, const char* what, Move m, const char* file, int line) {
  Print("\nERROR- The position is inconsistent after %s of ", what);
  PrintMove(m);
  PrintBoard(p.board);
  InternalError(0, file, line);
}
