// Basic types shared by the whole engine: squares, colours, piece types, board
// codes, move types, scores, depths and castling bits.
//
// Square numbering: 0 = a8, 7 = h8, 56 = a1, 63 = h1. Row 0 is rank 8, so a
// White pawn advances from s to s - 8 and a Black pawn from s to s + 8.
#pragma once

#include <cstdint>

using Bitboard = uint64_t;
using HashKey = uint64_t;
using Score = int32_t;
using Move = uint32_t;

// clang-format off
enum Square : int {
  A8, B8, C8, D8, E8, F8, G8, H8,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A1, B1, C1, D1, E1, F1, G1, H1,
};
// clang-format on

enum Color : int { WHITE = 0, BLACK = 1 };

constexpr Color Opponent(Color c) { return Color(c ^ 1); }

enum PieceType : int { KING = 0, QUEEN = 1, ROOK = 2, BISHOP = 3, KNIGHT = 4, PAWN = 5 };

// Board code of a square: piece type + 8 * colour; 7 marks an empty square.
constexpr uint32_t EMPTY = 7;
constexpr uint32_t BoardCode(Color c, PieceType t) { return uint32_t(t) + 8u * uint32_t(c); }
constexpr PieceType CodeType(uint32_t code) { return PieceType(code & 7); }
constexpr Color CodeColor(uint32_t code) { return Color(code >> 3); }

constexpr int FileOf(int sq) { return sq & 7; }       // 0 = file a
constexpr int RowOf(int sq) { return sq >> 3; }       // 0 = rank 8
constexpr int RankOf(int sq) { return 8 - (sq >> 3); }  // 1..8
constexpr int MakeSquare(int file, int row) { return row * 8 + file; }
constexpr int MirrorTopBottom(int sq) { return sq ^ 56; }
constexpr int MirrorLeftRight(int sq) { return sq ^ 7; }

enum MoveType : int {
  NORMAL = 0,
  CASTLED_KS = 1,
  CASTLED_QS = 2,
  PAWN_JUMP = 3,
  CAPTURE = 4,
  ENPASSANT = 5,
  PROMOTION = 6,
  PCAPTURE = 7,
};

// Castling-rights byte.
constexpr int CASTLE_WK = 8;
constexpr int CASTLE_WQ = 4;
constexpr int CASTLE_BK = 2;
constexpr int CASTLE_BQ = 1;
constexpr int CASTLE_WHITE = CASTLE_WK | CASTLE_WQ;
constexpr int CASTLE_BLACK = CASTLE_BK | CASTLE_BQ;

// Scores are millipawns; mate n plies from the root scores MATE_SCORE - n.
constexpr Score MATE_SCORE = 999999;
constexpr Score MATE_BAND = 998999;
constexpr bool IsMateScore(Score s) { return s >= MATE_BAND || s <= -MATE_BAND; }

enum BoundType : int { EXACT = 1, LOWER = 2, UPPER = 3 };

// Depth is counted in 1/64 ply; ply is the distance from the root.
constexpr int ONE_PLY = 64;
constexpr int MAX_PLY = 64;
// The deepest ply any node may reach; deeper lines are not searched.
constexpr int kMaxSearchPly = 31;

// Material values in millipawns, indexed by piece type.
constexpr int32_t kMaterialValue[6] = {100000, 9500, 5375, 3250, 3250, 1000};
// Piece material in whole pawns (pawns and king do not count).
constexpr int32_t kPieceMaterial[6] = {0, 9, 5, 3, 3, 0};

// Set by the build: true in test builds, where make/unmake verify the position.
#ifdef TORVO_CHECKS
constexpr bool kChecks = true;
#else
constexpr bool kChecks = false;
#endif
