// The move word's well-formedness test and diagnostic printer, the shared
// move stack, and the square and piece name tables.
#include "move.h"

#include "../base/output.h"

Move move_stack[kMoveStackSize];
int32_t move_order[kMoveStackSize];

// clang-format off
const char* const kSquareName[64] = {
  "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8",
  "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7",
  "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
  "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5",
  "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
  "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3",
  "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
  "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1",
};
// clang-format on

const char* const kPieceName[6] = {"King", "Queen", "Rook", "Bishop", "Knight", "Pawn"};

bool IsWellFormed(Move m) {
  if (m == 0) return false;
  const int from = FromSq(m);
  const int to = ToSq(m);
  if (from == to) return false;
  const bool white = ColorOf(m) == WHITE;
  // The piece field has room for 8 values; only the 6 piece types exist.
  if (PieceOf(m) > PAWN) return false;
  switch (TypeOf(m)) {
    case NORMAL:
    case CAPTURE:
      return true;
    case CASTLED_KS:
    case CASTLED_QS:
      if (IsRookCastling(m)) {
        // King and rook on the mover's back rank, the rook on the side the
        // castling is named after.
        const int row = white ? 7 : 0;
        if (PieceOf(m) != KING || RowOf(from) != row || RowOf(to) != row) return false;
        return TypeOf(m) == CASTLED_KS ? to > from : to < from;
      }
      if (TypeOf(m) == CASTLED_KS) return white ? (from == E1 && to == G1) : (from == E8 && to == G8);
      return white ? (from == E1 && to == C1) : (from == E8 && to == C8);
    case PAWN_JUMP:
      return from - to == 16 || to - from == 16;
    case ENPASSANT:
      return white ? (to == from - 9 || to == from - 7) : (from == to - 9 || from == to - 7);
    case PROMOTION:
    case PCAPTURE:
      // A pawn becomes a queen, rook, bishop or knight, nothing else.
      if (PieceOf(m) < QUEEN || PieceOf(m) > KNIGHT) return false;
      return white ? (RowOf(from) == 1 && RowOf(to) == 0) : (RowOf(from) == 6 && RowOf(to) == 7);
  }
  return false;
}

void PrintMove(Move m) {
  if (m == 0) {
    Print("Empty move");
    return;
  }
  Print("%s", ColorOf(m) == WHITE ? "White " : "Black ");
  const int piece = PieceOf(m);
  const int captured = CapturedOf(m);
  const MoveType type = TypeOf(m);
  if (piece > PAWN) {
    Print(" ERROR-->No piece specified");
    return;
  }
  if ((type == CAPTURE || type == PCAPTURE) && captured > PAWN) {
    Print(" ERROR %s -->No captured piece specified", type == CAPTURE ? "CAPTURE" : "PCAPTURE");
    return;
  }
  const int from = FromSq(m);
  const int to = ToSq(m);
  if (from == to) {
    Print(" ERROR-> FROM equals TO, value= %d", from);
    return;
  }
  // The captured field of a non-capturing word may hold anything; name it
  // only where it is printed.
  const char* captured_name = captured <= PAWN ? kPieceName[captured] : "?";
  switch (type) {
    case NORMAL:
      Print("NORMAL:     %s moved from %s to %s", kPieceName[piece], kSquareName[from], kSquareName[to]);
      break;
    case CASTLED_KS:
      Print("CASTLED_KS: castled kingside");
      break;
    case CASTLED_QS:
      Print("CASTLED_QS: castled queenside");
      break;
    case PAWN_JUMP:
      Print("PAWN_JUMP:  %s to %s", kSquareName[from], kSquareName[to]);
      break;
    case CAPTURE:
      Print("CAPTURE:    %s captured %s (%s to %s)", kPieceName[piece], captured_name, kSquareName[from],
            kSquareName[to]);
      break;
    case ENPASSANT:
      Print("ENPASSANT:  %s to %s", kSquareName[from], kSquareName[to]);
      break;
    case PROMOTION:
      Print("PROMOTION:  %s to %s promoted to %s", kSquareName[from], kSquareName[to], kPieceName[piece]);
      break;
    case PCAPTURE:
      Print("PCAPTURE:   %s to %s promoted to %s captured %s", kSquareName[from], kSquareName[to],
            kPieceName[piece], captured_name);
      break;
  }
}
