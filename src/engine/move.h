// The 32-bit move word and the shared move stack.
//
// Bits 0-2 type, 3-8 to-square, 9-14 from-square, 15-17 piece (the promoted
// type for PROMOTION and PCAPTURE), 18-20 captured type, 21 mover's colour.
// The word 0 means "no move". Everything make and unmake need is in the word.
#pragma once

#include "types.h"

constexpr MoveType TypeOf(Move m) { return MoveType(m & 7); }
constexpr int ToSq(Move m) { return (m >> 3) & 63; }
constexpr int FromSq(Move m) { return (m >> 9) & 63; }
constexpr PieceType PieceOf(Move m) { return PieceType((m >> 15) & 7); }
constexpr PieceType CapturedOf(Move m) { return PieceType((m >> 18) & 7); }
constexpr Color ColorOf(Move m) { return Color((m >> 21) & 1); }

// Bits 0-21: the defined part of a move (tables may pack data above it).
constexpr Move kMoveMask = (1u << 22) - 1;

constexpr Move EncodeMove(MoveType type, int to, int from, PieceType piece, PieceType captured,
                          Color c) {
  return Move(type) | (Move(to) << 3) | (Move(from) << 9) | (Move(piece) << 15) |
         (Move(captured) << 18) | (Move(c) << 21);
}

// Castling words. In normal chess the word holds the king's two squares
// (e1g1). From any other start it holds the king's square and its own
// rook's, with ROOK in the captured field: the king "takes" its rook. That
// form tells the two apart where the rook stands on the king's target (a
// king on e1 castling with a rook on g1), and it is the same whether the
// king moves or not.
constexpr bool IsCastling(Move m) { return TypeOf(m) == CASTLED_KS || TypeOf(m) == CASTLED_QS; }
constexpr bool IsRookCastling(Move m) { return IsCastling(m) && CapturedOf(m) == ROOK; }
// Where the castling king and rook end: g1/c1 and f1/d1 (rank 8 for Black).
constexpr int CastlingKingTarget(Move m) {
  return MakeSquare(TypeOf(m) == CASTLED_KS ? 6 : 2, ColorOf(m) == WHITE ? 7 : 0);
}
constexpr int CastlingRookTarget(Move m) {
  return MakeSquare(TypeOf(m) == CASTLED_KS ? 5 : 3, ColorOf(m) == WHITE ? 7 : 0);
}
// The square the castling rook starts on.
constexpr int CastlingRookSquare(Move m) {
  if (IsRookCastling(m)) return ToSq(m);
  return TypeOf(m) == CASTLED_KS ? FromSq(m) + 3 : FromSq(m) - 4;
}

constexpr bool IsCaptureOrPromotion(Move m) {
  MoveType t = TypeOf(m);
  return t == CAPTURE || t == ENPASSANT || t == PROMOTION || t == PCAPTURE;
}

// Cheap test of a move word taken from a table or from text (no position).
bool IsWellFormed(Move m);

// Diagnostic description of the word through Print; no newline.
void PrintMove(Move m);

// One stack for the generators of every ply; callers pass index + count down.
// These are perft's and the notation's; each search thread has its own pair
// in its record.
constexpr int kMoveStackSize = 8256;
// Bound on the pseudo-legal moves of one position: 16 men with at most 27
// moves each, plus two castlings.
constexpr int kMaxMoves = 16 * 27 + 2;
// A ply whose per-ply entries no search or perft line uses: trial makes of
// the notation code run there.
constexpr int kScratchPly = MAX_PLY - 2;
extern Move move_stack[kMoveStackSize];
extern int32_t move_order[kMoveStackSize];  // ordering scores beside the stack

// Square names "a8" .. "h1" and piece letters/names by type.
extern const char* const kSquareName[64];
constexpr char kPieceLetter[7] = "KQRBNP";
extern const char* const kPieceName[6];
