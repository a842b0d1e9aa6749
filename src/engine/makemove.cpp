// Make and unmake entry points for a runtime colour, the man primitives in
// their untemplated form, the null move, and the report of an inconsistent
// position found by test builds. The hot code is inline in makemove.h.
#include "makemove.h"

void AddMan(Position& p, Color c, PieceType t, int sq) {
  if (c == WHITE)
    AddManT<WHITE>(p, t, sq);
  else
    AddManT<BLACK>(p, t, sq);
}

void RemoveMan(Position& p, Color c, int sq) {
  const int t = int(p.board[sq] & 7);
  if (c == WHITE)
    RemoveManT<WHITE>(p, t, sq);
  else
    RemoveManT<BLACK>(p, t, sq);
}

void MoveMan(Position& p, Color c, int from, int to) {
  const int t = int(p.board[from] & 7);
  if (c == WHITE)
    MoveManT<WHITE>(p, t, from, to);
  else
    MoveManT<BLACK>(p, t, from, to);
}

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
