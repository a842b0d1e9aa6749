// The castling rules of one game, for normal chess and for every Chess960
// start: which rook each right belongs to, the move word that castles with
// it, the squares that must be empty and those the king must not find
// attacked, the rights a rook's square carries, and the rights' part of the
// main hash key.
//
// The rights byte is the same as in normal chess: one right per colour and
// side of the king (right i, 0 WK, 1 WQ, 2 BK, 3 BQ, is the bit 8 >> i),
// whatever file its rook starts on. Whatever the start, castling ends with
// the king on g1/c1 (g8/c8) and the rook on f1/d1 (f8/d8).
#pragma once

#include "move.h"
#include "types.h"

constexpr int kCastleBit[4] = {CASTLE_WK, CASTLE_WQ, CASTLE_BK, CASTLE_BQ};
constexpr Color RightColor(int i) { return Color(i >> 1); }
constexpr bool RightIsKingSide(int i) { return (i & 1) == 0; }
constexpr int RightIndex(Color c, bool king_side) { return 2 * int(c) + (king_side ? 0 : 1); }
// The rook file of each right in normal chess (h, a, h, a).
constexpr int StandardRookFile(int i) { return RightIsKingSide(i) ? 7 : 0; }
constexpr uint8_t kStandardRookFiles[4] = {7, 0, 7, 0};

// The castling part of the main key: one key per colour and rook file. The
// h- and a-file keys are the four keys of normal chess's rights, so every
// position of normal chess keeps its key.
// clang-format off
inline constexpr HashKey kCastleFileKey[2][8] = {
    {0x51EEA6EEEFBCC66DULL, 0x63087C6EF1224D1BULL, 0xE2A0A5811F73354FULL, 0xD55BE90F88582B8BULL,
     0xEF10411E84F08765ULL, 0x85F3ED1FA90EE4D9ULL, 0x3EB234B5BC1EAE36ULL, 0x306DCBB48AD5A4A8ULL},
    {0x01ED845BE525E25EULL, 0xB324521D6E73D2D0ULL, 0x53AC9FCF0F005BD1ULL, 0xA19DCC80A8E62A8FULL,
     0xC95D7B224DDF47A9ULL, 0x0216B7E8C00297F4ULL, 0xBF08F128D674040FULL, 0x5126722737023BFEULL},
};
// clang-format on

struct CastlingRules {
  Move move[4];         // the castling word of each right
  Bitboard empty[4];    // squares that must be empty: all the king and the rook
                        // cross or land on, except their own two squares
  Bitboard path[4];     // the king's square, its target and all between: none
                        // may be attacked
  HashKey key[16];      // main-key part of each rights byte
  uint8_t rook_sq[4];   // the square each right's rook starts on
  uint8_t rook_rights[64];  // the rights of the rook on the square
  bool standard;        // every right as in normal chess (king on e1/e8,
                        // rooks in the corners), whose code paths it takes
};

namespace castling_detail {

// The squares of row `row` from file a to file b, both included.
constexpr Bitboard RowSpan(int row, int a, int b) {
  if (a > b) {
    const int t = a;
    a = b;
    b = t;
  }
  Bitboard s = 0;
  for (int f = a; f <= b; ++f) s |= Bitboard(1) << MakeSquare(f, row);
  return s;
}

}  // namespace castling_detail

// The rules for the rights in `held`: rook_file[i] is the file of right i's
// rook and king_sq the kings' squares. A right that is not held, or whose
// king and rook cannot castle (king off its back rank, rook on the wrong
// side), takes the geometry of normal chess; the generator's tests of the
// men then refuse it.
constexpr CastlingRules MakeCastlingRules(const uint8_t rook_file[4], const int king_sq[2], int held) {
  using castling_detail::RowSpan;
  CastlingRules r{};
  r.standard = true;
  for (int i = 0; i < 4; ++i) {
    const Color c = RightColor(i);
    const bool king_side = RightIsKingSide(i);
    const int row = c == WHITE ? 7 : 0;
    int king = king_sq[c], file = rook_file[i];
    const bool usable = (held & kCastleBit[i]) && RowOf(king) == row && file < 8 &&
                        (king_side ? file > FileOf(king) : file < FileOf(king));
    if (!usable) {
      king = MakeSquare(4, row);
      file = StandardRookFile(i);
    }
    const int rook = MakeSquare(file, row);
    const int king_to = MakeSquare(king_side ? 6 : 2, row), rook_to = MakeSquare(king_side ? 5 : 3, row);
    const bool standard = FileOf(king) == 4 && file == StandardRookFile(i);
    if (!standard) r.standard = false;
    const MoveType type = king_side ? CASTLED_KS : CASTLED_QS;
    r.move[i] = standard ? EncodeMove(type, king_to, king, KING, PieceType(0), c) : EncodeMove(type, rook, king, KING, ROOK, c);
    const Bitboard own = (Bitboard(1) << king) | (Bitboard(1) << rook);
    r.empty[i] = (RowSpan(row, FileOf(king), FileOf(king_to)) | RowSpan(row, file, FileOf(rook_to))) & ~own;
    r.path[i] = RowSpan(row, FileOf(king), FileOf(king_to));
    r.rook_sq[i] = uint8_t(rook);
    r.rook_rights[rook] |= uint8_t(kCastleBit[i]);
  }
  for (int x = 0; x < 16; ++x) {
    HashKey k = 0;
    for (int i = 0; i < 4; ++i)
      if (x & kCastleBit[i]) k ^= kCastleFileKey[RightColor(i)][FileOf(r.rook_sq[i])];
    r.key[x] = k;
  }
  return r;
}

namespace castling_detail {
constexpr int kStandardKings[2] = {E1, E8};
}  // namespace castling_detail

inline constexpr CastlingRules kStandardCastling =
    MakeCastlingRules(kStandardRookFiles, castling_detail::kStandardKings, CASTLE_WHITE | CASTLE_BLACK);
