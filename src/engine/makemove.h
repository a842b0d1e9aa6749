// Make and unmake: the man primitives (the only code that changes the board)
// and applying a move word forwards and backwards. No legality test and no key
// work happens here; make at ply p fills the per-ply entries p + 1.
//
// The colour-templated versions are defined inline below so that the search
// and perft loops can inline them; the plain functions dispatch on the colour
// of the move word.
#pragma once

#include "../console/output.h"
#include "attacks.h"
#include "move.h"
#include "position.h"
#include "types.h"

void AddMan(Position& p, Color c, PieceType t, int sq);
void RemoveMan(Position& p, Color c, int sq);
void MoveMan(Position& p, Color c, int from, int to);

void Make(Position& p, int ply, Move m);
void Unmake(Position& p, int ply, Move m);
// Passing the move: only the per-ply copy step of Make.
void MakeNull(Position& p, int ply);

// Test builds: reports an inconsistent position after make or unmake of m.
[[noreturn]] void ReportInconsistentPosition(const Position& p, const char* what, Move m, const char* file,
                                             int line);

namespace man_detail {

// Which derived bitboards and counters a man of each type belongs to, so the
// primitives update them without branching on the type.
constexpr Bitboard kAll = ~Bitboard(0);
constexpr Bitboard kOfficerMask[8] = {0, kAll, kAll, kAll, kAll, 0, 0, 0};
constexpr Bitboard kMinorMask[8] = {0, 0, 0, kAll, kAll, 0, 0, 0};
constexpr Bitboard kRooksQueensMask[8] = {0, kAll, kAll, 0, 0, 0, 0, 0};
constexpr Bitboard kBishopsQueensMask[8] = {0, kAll, 0, kAll, 0, 0, 0, 0};
constexpr Bitboard kPawnMask[8] = {0, 0, 0, 0, 0, kAll, 0, 0};
constexpr int32_t kCounted[8] = {0, 1, 1, 1, 1, 1, 0, 0};
constexpr int32_t kIsOfficer[8] = {0, 1, 1, 1, 1, 0, 0, 0};
constexpr int32_t kIsMinor[8] = {0, 0, 0, 1, 1, 0, 0, 0};
constexpr int32_t kIsPawn[8] = {0, 0, 0, 0, 0, 1, 0, 0};

// Toggles the man's bits in its type's bitboards (not men_bb or occupancies).
template <Color C>
inline void ToggleTypeBitboards(Position& p, int t, Bitboard b) {
  p.piece_bb[t][C] ^= b;
  p.officers_bb[C] ^= b & kOfficerMask[t];
  p.minors_bb[C] ^= b & kMinorMask[t];
  p.rooks_queens_bb[C] ^= b & kRooksQueensMask[t];
  p.bishops_queens_bb[C] ^= b & kBishopsQueensMask[t];
  p.pawns_bb ^= b & kPawnMask[t];
}

inline void ToggleOccupancy(Position& p, int sq) {
  p.occupied ^= set_mask[sq];
  p.occupied_a1h8 ^= set_mask_a1h8[sq];
  p.occupied_a8h1 ^= set_mask_a8h1[sq];
  p.occupied_files ^= set_mask_files[sq];
}

}  // namespace man_detail

// Puts a man of type t on the empty square sq.
template <Color C>
inline void AddManT(Position& p, int t, int sq) {
  using namespace man_detail;
  const Bitboard b = set_mask[sq];
  p.men_bb[C] ^= b;
  ToggleOccupancy(p, sq);
  p.men_count += 1;
  p.board[sq] = uint32_t(t) + 8u * C;
  ToggleTypeBitboards<C>(p, t, b);
  p.material += C == WHITE ? kMaterialValue[t] : -kMaterialValue[t];
  p.count[t][C] += kCounted[t];
  p.present[C] |= kPresentBit[t];
  p.piece_material[C] += kPieceMaterial[t];
  p.officer_count[C] += kIsOfficer[t];
  p.minor_count[C] += kIsMinor[t];
  p.pawn_count += kIsPawn[t];
}

// Removes the man of type t (the one the board holds) from sq.
template <Color C>
inline void RemoveManT(Position& p, int t, int sq) {
  using namespace man_detail;
  const Bitboard b = set_mask[sq];
  p.men_bb[C] ^= b;
  ToggleOccupancy(p, sq);
  p.men_count -= 1;
  p.board[sq] = EMPTY;
  ToggleTypeBitboards<C>(p, t, b);
  p.material -= C == WHITE ? kMaterialValue[t] : -kMaterialValue[t];
  const int32_t left = (p.count[t][C] -= kCounted[t]);
  if (left == 0) p.present[C] &= uint8_t(~kPresentBit[t]);
  p.piece_material[C] -= kPieceMaterial[t];
  p.officer_count[C] -= kIsOfficer[t];
  p.minor_count[C] -= kIsMinor[t];
  p.pawn_count -= kIsPawn[t];
}

// Moves the man of type t from `from` to the empty square `to`.
template <Color C>
inline void MoveManT(Position& p, int t, int from, int to) {
  using namespace man_detail;
  const Bitboard b = set_mask[from] | set_mask[to];
  p.men_bb[C] ^= b;
  p.occupied ^= b;
  p.occupied_a1h8 ^= set_mask_a1h8[from] | set_mask_a1h8[to];
  p.occupied_a8h1 ^= set_mask_a8h1[from] | set_mask_a8h1[to];
  p.occupied_files ^= set_mask_files[from] | set_mask_files[to];
  ToggleTypeBitboards<C>(p, t, b);
  p.board[to] = p.board[from];
  p.board[from] = EMPTY;
}

namespace man_detail {

// Castling rights after the move, for a position where some right is left.
template <Color C>
inline uint8_t RightsAfter(uint8_t rights, MoveType type, int piece, int captured, int from, int to) {
  constexpr int kOwn = C == WHITE ? CASTLE_WHITE : CASTLE_BLACK;
  constexpr int kOpp = C == WHITE ? CASTLE_BLACK : CASTLE_WHITE;
  constexpr int kOwnKingSide = C == WHITE ? CASTLE_WK : CASTLE_BK;
  constexpr int kOwnQueenSide = C == WHITE ? CASTLE_WQ : CASTLE_BQ;
  constexpr int kOppKingSide = C == WHITE ? CASTLE_BK : CASTLE_WK;
  constexpr int kOppQueenSide = C == WHITE ? CASTLE_BQ : CASTLE_WQ;
  constexpr int kOwnH = C == WHITE ? H1 : H8, kOwnA = C == WHITE ? A1 : A8;
  constexpr int kOppH = C == WHITE ? H8 : H1, kOppA = C == WHITE ? A8 : A1;
  // NORMAL (0) and CAPTURE (4) are the two types with (type & 3) == 0.
  const bool plain = (type & 3) == 0;
  if (rights & kOwn) {
    if (type == CASTLED_KS || type == CASTLED_QS || (plain && piece == KING)) {
      rights &= uint8_t(~kOwn);
    } else if (plain && piece == ROOK) {
      if (from == kOwnH) rights &= uint8_t(~kOwnKingSide);
      if (from == kOwnA) rights &= uint8_t(~kOwnQueenSide);
    }
  }
  if ((rights & kOpp) && (type == CAPTURE || type == PCAPTURE) && captured == ROOK) {
    if (to == kOppH) rights &= uint8_t(~kOppKingSide);
    if (to == kOppA) rights &= uint8_t(~kOppQueenSide);
  }
  return rights;
}

}  // namespace man_detail

template <Color C>
inline void MakeT(Position& p, int ply, Move m) {
  constexpr Color O = Opponent(C);
  const int from = FromSq(m), to = ToSq(m);
  const int t = PieceOf(m);
  const MoveType type = TypeOf(m);
  const uint8_t rights = p.castle_rights[ply];
  p.castle_rights[ply + 1] =
      rights ? man_detail::RightsAfter<C>(rights, type, t, CapturedOf(m), from, to) : rights;
  p.ep_state[ply + 1] = 0;
  const uint8_t next_fifty = uint8_t(p.fifty[ply] + 1);
  switch (type) {
    case NORMAL:
      p.fifty[ply + 1] = t == PAWN ? 0 : next_fifty;
      MoveManT<C>(p, t, from, to);
      if (t == KING) p.king_sq[C] = to;
      break;
    case CAPTURE:
      p.fifty[ply + 1] = 0;
      RemoveManT<O>(p, CapturedOf(m), to);
      MoveManT<C>(p, t, from, to);
      if (t == KING) p.king_sq[C] = to;
      break;
    case CASTLED_KS:
      p.fifty[ply + 1] = 0;
      MoveManT<C>(p, KING, from, to);
      MoveManT<C>(p, ROOK, to + 1, to - 1);
      p.castled[C] += 300;
      p.king_sq[C] = to;
      break;
    case CASTLED_QS:
      p.fifty[ply + 1] = 0;
      MoveManT<C>(p, KING, from, to);
      MoveManT<C>(p, ROOK, to - 2, to + 1);
      p.castled[C] += 200;
      p.king_sq[C] = to;
      break;
    case PAWN_JUMP: {
      p.fifty[ply + 1] = 0;
      // The en passant state is set only when an enemy pawn can use it.
      const int passed = C == WHITE ? to + 8 : to - 8;
      if (pawn_captures[C][passed] & p.piece_bb[PAWN][O])
        p.ep_state[ply + 1] = C == WHITE ? uint8_t((8 + FileOf(to)) << 4) : uint8_t(8 + FileOf(to));
      MoveManT<C>(p, PAWN, from, to);
      break;
    }
    case ENPASSANT:
      p.fifty[ply + 1] = 0;
      MoveManT<C>(p, PAWN, from, to);
      RemoveManT<O>(p, PAWN, C == WHITE ? to + 8 : to - 8);
      break;
    case PROMOTION:
      p.fifty[ply + 1] = 0;
      RemoveManT<C>(p, PAWN, from);
      AddManT<C>(p, t, to);
      break;
    case PCAPTURE:
      p.fifty[ply + 1] = 0;
      RemoveManT<C>(p, PAWN, from);
      RemoveManT<O>(p, CapturedOf(m), to);
      AddManT<C>(p, t, to);
      break;
  }
  if constexpr (kChecks) {
    if (!PositionIsConsistent(p)) ReportInconsistentPosition(p, "Make", m, __FILE__, __LINE__);
  }
}

template <Color C>
inline void UnmakeT(Position& p, int /*ply*/, Move m) {
  constexpr Color O = Opponent(C);
  const int from = FromSq(m), to = ToSq(m);
  const int t = PieceOf(m);
  switch (TypeOf(m)) {
    case NORMAL:
      MoveManT<C>(p, t, to, from);
      if (t == KING) p.king_sq[C] = from;
      break;
    case PAWN_JUMP:
      MoveManT<C>(p, PAWN, to, from);
      break;
    case CAPTURE:
      MoveManT<C>(p, t, to, from);
      AddManT<O>(p, CapturedOf(m), to);
      if (t == KING) p.king_sq[C] = from;
      break;
    case CASTLED_KS:
      MoveManT<C>(p, KING, to, from);
      MoveManT<C>(p, ROOK, to - 1, to + 1);
      p.castled[C] -= 300;
      p.king_sq[C] = from;
      break;
    case CASTLED_QS:
      MoveManT<C>(p, KING, to, from);
      MoveManT<C>(p, ROOK, to + 1, to - 2);
      p.castled[C] -= 200;
      p.king_sq[C] = from;
      break;
    case ENPASSANT:
      MoveManT<C>(p, PAWN, to, from);
      AddManT<O>(p, PAWN, C == WHITE ? to + 8 : to - 8);
      break;
    case PROMOTION:
      RemoveManT<C>(p, t, to);
      AddManT<C>(p, PAWN, from);
      break;
    case PCAPTURE:
      RemoveManT<C>(p, t, to);
      AddManT<O>(p, CapturedOf(m), to);
      AddManT<C>(p, PAWN, from);
      break;
  }
  if constexpr (kChecks) {
    if (!PositionIsConsistent(p)) ReportInconsistentPosition(p, "Unmake", m, __FILE__, __LINE__);
  }
}
