// Make and unmake: the man primitives (the only code that changes the board)
// and applying a move word forwards and backwards. No legality test and no key
// work happens here; make at ply p fills the per-ply entries p + 1.
//
// The colour-templated versions are defined inline below so that the search
// and perft loops can inline them; the plain functions dispatch on the colour
// of the move word.
#pragma once

#include <array>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "../base/output.h"
#include "attacks.h"
#include "move.h"
#include "position.h"
#include "types.h"

// The man primitives for a runtime colour (defined below; inline because the
// evaluation moves men on its scratch position in its inner loops).
inline void AddMan(Position& p, Color c, PieceType t, int sq);
inline void RemoveMan(Position& p, Color c, int sq);
inline void MoveMan(Position& p, Color c, int from, int to);

void Make(Position& p, int ply, Move m);
void Unmake(Position& p, int ply, Move m);
// MakeT and UnmakeT compiled once per colour (makemove.cpp). The search and
// quiescence loops call these instead of inlining the two large switches at
// each of their make and unmake sites: inlined, the copies made the two node
// functions several times larger than the first-level instruction cache.
template <Color C> void MakeMove(Position& p, int ply, Move m);
template <Color C> void UnmakeMove(Position& p, int ply, Move m);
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
[[gnu::always_inline]] inline void ToggleTypeBitboards(Position& p, int t, Bitboard b) {
  p.piece_bb[t][C] ^= b;
  p.officers_bb[C] ^= b & kOfficerMask[t];
  p.minors_bb[C] ^= b & kMinorMask[t];
  p.rooks_queens_bb[C] ^= b & kRooksQueensMask[t];
  p.bishops_queens_bb[C] ^= b & kBishopsQueensMask[t];
  p.pawns_bb ^= b & kPawnMask[t];
}

// The bit of one square in the four occupancies, side by side in the order
// of the Position's fields, so that the four are toggled with two 16-byte
// operations.
struct alignas(32) OccupancyMasks {
  Bitboard normal, a1h8, a8h1, files;
};

constexpr std::array<OccupancyMasks, 64> MakeOccupancyMasks() {
  std::array<OccupancyMasks, 64> m{};
  for (int sq = 0; sq < 64; ++sq) {
    const int f = sq & 7, r = sq >> 3;
    m[sq].normal = Bitboard(1) << sq;
    m[sq].a1h8 = Bitboard(1) << (8 * ((f + r) & 7) + ((f - 1) & 7));
    m[sq].a8h1 = Bitboard(1) << (8 * ((r - f) & 7) + ((f - 1) & 7));
    m[sq].files = Bitboard(1) << (8 * f + ((r - 1) & 7));
  }
  return m;
}
inline constexpr std::array<OccupancyMasks, 64> kOccupancyMasks = MakeOccupancyMasks();

static_assert(offsetof(Position, occupied_a1h8) == offsetof(Position, occupied) + 8 &&
                  offsetof(Position, occupied_a8h1) == offsetof(Position, occupied) + 16 &&
                  offsetof(Position, occupied_files) == offsetof(Position, occupied) + 24,
              "the four occupancies are adjacent");

// Toggles the occupancy bits of two squares in all four orientations.
[[gnu::always_inline]] inline void ToggleOccupancy2(Position& p, int from, int to) {
  const OccupancyMasks& f = kOccupancyMasks[from];
  const OccupancyMasks& g = kOccupancyMasks[to];
#if defined(__SSE2__)
  char* base = reinterpret_cast<char*>(&p.occupied);
  const __m128i lo = _mm_or_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(&f.normal)),
                                  _mm_load_si128(reinterpret_cast<const __m128i*>(&g.normal)));
  const __m128i hi = _mm_or_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(&f.a8h1)),
                                  _mm_load_si128(reinterpret_cast<const __m128i*>(&g.a8h1)));
  __m128i* occ_lo = reinterpret_cast<__m128i*>(base);
  __m128i* occ_hi = reinterpret_cast<__m128i*>(base + 16);
  _mm_storeu_si128(occ_lo, _mm_xor_si128(_mm_loadu_si128(occ_lo), lo));
  _mm_storeu_si128(occ_hi, _mm_xor_si128(_mm_loadu_si128(occ_hi), hi));
#else
  p.occupied ^= f.normal | g.normal;
  p.occupied_a1h8 ^= f.a1h8 | g.a1h8;
  p.occupied_a8h1 ^= f.a8h1 | g.a8h1;
  p.occupied_files ^= f.files | g.files;
#endif
}

[[gnu::always_inline]] inline void ToggleOccupancy(Position& p, int sq) {
  const OccupancyMasks& f = kOccupancyMasks[sq];
#if defined(__SSE2__)
  char* base = reinterpret_cast<char*>(&p.occupied);
  __m128i* occ_lo = reinterpret_cast<__m128i*>(base);
  __m128i* occ_hi = reinterpret_cast<__m128i*>(base + 16);
  _mm_storeu_si128(occ_lo,
                   _mm_xor_si128(_mm_loadu_si128(occ_lo), _mm_load_si128(reinterpret_cast<const __m128i*>(&f.normal))));
  _mm_storeu_si128(occ_hi,
                   _mm_xor_si128(_mm_loadu_si128(occ_hi), _mm_load_si128(reinterpret_cast<const __m128i*>(&f.a8h1))));
#else
  p.occupied ^= f.normal;
  p.occupied_a1h8 ^= f.a1h8;
  p.occupied_a8h1 ^= f.a8h1;
  p.occupied_files ^= f.files;
#endif
}

}  // namespace man_detail

// Puts a man of type t on the empty square sq.
template <Color C>
[[gnu::always_inline]] inline void AddManT(Position& p, int t, int sq) {
  using namespace man_detail;
  const Bitboard b = kOccupancyMasks[sq].normal;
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
[[gnu::always_inline]] inline void RemoveManT(Position& p, int t, int sq) {
  using namespace man_detail;
  const Bitboard b = kOccupancyMasks[sq].normal;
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
[[gnu::always_inline]] inline void MoveManT(Position& p, int t, int from, int to) {
  using namespace man_detail;
  const Bitboard b = kOccupancyMasks[from].normal | kOccupancyMasks[to].normal;
  p.men_bb[C] ^= b;
  ToggleOccupancy2(p, from, to);
  ToggleTypeBitboards<C>(p, t, b);
  p.board[to] = uint32_t(t) + 8u * C;  // the man of type t stands on from
  p.board[from] = EMPTY;
}

inline void AddMan(Position& p, Color c, PieceType t, int sq) {
  if (c == WHITE)
    AddManT<WHITE>(p, t, sq);
  else
    AddManT<BLACK>(p, t, sq);
}

inline void RemoveMan(Position& p, Color c, int sq) {
  const int t = int(p.board[sq] & 7);
  if (c == WHITE)
    RemoveManT<WHITE>(p, t, sq);
  else
    RemoveManT<BLACK>(p, t, sq);
}

inline void MoveMan(Position& p, Color c, int from, int to) {
  const int t = int(p.board[from] & 7);
  if (c == WHITE)
    MoveManT<WHITE>(p, t, from, to);
  else
    MoveManT<BLACK>(p, t, from, to);
}

// Castling from any start: the king goes from kf to kt and the rook from rf
// to rt, where either may stay put or land on the other's square. Every bit
// is toggled once for each square a man leaves and once for each it enters,
// so the overlaps cancel; the board codes are written after both have left.
// Unmaking is the same call with the squares exchanged.
template <Color C>
inline void MoveKingAndRookT(Position& p, int kf, int kt, int rf, int rt) {
  using namespace man_detail;
  const Bitboard king = kOccupancyMasks[kf].normal ^ kOccupancyMasks[kt].normal;
  const Bitboard rook = kOccupancyMasks[rf].normal ^ kOccupancyMasks[rt].normal;
  p.men_bb[C] ^= king ^ rook;
  for (Bitboard changed = king ^ rook; changed; changed &= changed - 1) ToggleOccupancy(p, LowestSquare(changed));
  ToggleTypeBitboards<C>(p, KING, king);
  ToggleTypeBitboards<C>(p, ROOK, rook);
  p.board[kf] = EMPTY;
  p.board[rf] = EMPTY;
  p.board[kt] = BoardCode(C, KING);
  p.board[rt] = BoardCode(C, ROOK);
}

// A capture: the victim of type v leaves `to` and the mover's man of type t
// goes from `from` to `to`. The same end state as removing the victim and
// then moving the man, but the occupancies change only on `from`.
template <Color C>
[[gnu::always_inline]] inline void CaptureManT(Position& p, int t, int v, int from, int to) {
  using namespace man_detail;
  constexpr Color O = Opponent(C);
  const Bitboard f = kOccupancyMasks[from].normal, g = kOccupancyMasks[to].normal;
  p.men_bb[O] ^= g;
  ToggleTypeBitboards<O>(p, v, g);
  p.men_count -= 1;
  p.material -= O == WHITE ? kMaterialValue[v] : -kMaterialValue[v];
  if ((p.count[v][O] -= kCounted[v]) == 0) p.present[O] &= uint8_t(~kPresentBit[v]);
  p.piece_material[O] -= kPieceMaterial[v];
  p.officer_count[O] -= kIsOfficer[v];
  p.minor_count[O] -= kIsMinor[v];
  p.pawn_count -= kIsPawn[v];
  p.men_bb[C] ^= f | g;
  ToggleOccupancy(p, from);
  ToggleTypeBitboards<C>(p, t, f | g);
  p.board[to] = uint32_t(t) + 8u * C;
  p.board[from] = EMPTY;
}

// Takes back CaptureManT: the man returns to `from`, the victim reappears.
template <Color C>
[[gnu::always_inline]] inline void UncaptureManT(Position& p, int t, int v, int from, int to) {
  using namespace man_detail;
  constexpr Color O = Opponent(C);
  const Bitboard f = kOccupancyMasks[from].normal, g = kOccupancyMasks[to].normal;
  p.men_bb[C] ^= f | g;
  ToggleOccupancy(p, from);
  ToggleTypeBitboards<C>(p, t, f | g);
  p.men_bb[O] ^= g;
  ToggleTypeBitboards<O>(p, v, g);
  p.men_count += 1;
  p.material += O == WHITE ? kMaterialValue[v] : -kMaterialValue[v];
  p.count[v][O] += kCounted[v];
  p.present[O] |= kPresentBit[v];
  p.piece_material[O] += kPieceMaterial[v];
  p.officer_count[O] += kIsOfficer[v];
  p.minor_count[O] += kIsMinor[v];
  p.pawn_count += kIsPawn[v];
  p.board[from] = uint32_t(t) + 8u * C;
  p.board[to] = uint32_t(v) + 8u * O;
}

// Captures with the victim's type fixed at compile time in each branch, so
// the victim's bitboards and counters are updated without table lookups.
template <Color C, int T>
[[gnu::always_inline]] inline void CaptureByVictim(Position& p, int v, int from, int to) {
  switch (v) {
    case QUEEN: CaptureManT<C>(p, T, QUEEN, from, to); break;
    case ROOK: CaptureManT<C>(p, T, ROOK, from, to); break;
    case BISHOP: CaptureManT<C>(p, T, BISHOP, from, to); break;
    case KNIGHT: CaptureManT<C>(p, T, KNIGHT, from, to); break;
    default: CaptureManT<C>(p, T, PAWN, from, to); break;  // generators never take a king
  }
}

template <Color C, int T>
[[gnu::always_inline]] inline void UncaptureByVictim(Position& p, int v, int from, int to) {
  switch (v) {
    case QUEEN: UncaptureManT<C>(p, T, QUEEN, from, to); break;
    case ROOK: UncaptureManT<C>(p, T, ROOK, from, to); break;
    case BISHOP: UncaptureManT<C>(p, T, BISHOP, from, to); break;
    case KNIGHT: UncaptureManT<C>(p, T, KNIGHT, from, to); break;
    default: UncaptureManT<C>(p, T, PAWN, from, to); break;
  }
}

namespace man_detail {

// The dispatch key of a move: type in bits 0-2, piece in bits 3-5. Every
// case below then works on compile-time types; since generators emit moves
// grouped by type and piece, the one indirect branch predicts well.
constexpr int Key(int type, int piece) { return type | (piece << 3); }
inline int KeyOf(Move m) { return int(m & 7) | int((m >> 12) & 0x38); }

}  // namespace man_detail

namespace man_detail {

// Where a castling king ends (the rook beside it, towards the centre).
template <Color C>
inline constexpr int kKingSideKingOf = C == WHITE ? G1 : G8;
template <Color C>
inline constexpr int kQueenSideKingOf = C == WHITE ? C1 : C8;

}  // namespace man_detail

template <Color C>
[[gnu::always_inline]] inline void MakeT(Position& p, int ply, Move m) {
  using man_detail::Key;
  constexpr int kKingSideKing = man_detail::kKingSideKingOf<C>, kQueenSideKing = man_detail::kQueenSideKingOf<C>;
  constexpr Color O = Opponent(C);
  constexpr uint8_t kOwnRights = C == WHITE ? CASTLE_WHITE : CASTLE_BLACK;
  const int from = FromSq(m), to = ToSq(m);
  // The right a rook of C gives up by leaving its start square (the rules
  // mark both colours' rook squares).
  const uint8_t* const rook_rights = p.castling.rook_rights;
  const auto rook_leaves = [&] { return uint8_t(rook_rights[from] & kOwnRights); };
  // Castling rights change only by king and rook moves and rook captures;
  // every other case keeps the copy made here.
  const uint8_t rights = p.castle_rights[ply];
  uint8_t& next_rights = p.castle_rights[ply + 1];
  next_rights = rights;
  p.ep_state[ply + 1] = 0;
  uint8_t& fifty = p.fifty[ply + 1];
  const uint8_t next_fifty = uint8_t(p.fifty[ply] + 1);
  // A captured rook on its start square takes the opponent's right.
  const auto rook_taken = [&] {
    return CapturedOf(m) == ROOK ? uint8_t(rook_rights[to] & ~kOwnRights) : uint8_t(0);
  };
  switch (man_detail::KeyOf(m)) {
    case Key(NORMAL, KING):
      next_rights = rights & uint8_t(~kOwnRights);
      fifty = next_fifty;
      MoveManT<C>(p, KING, from, to);
      p.king_sq[C] = to;
      break;
    case Key(NORMAL, QUEEN):
      fifty = next_fifty;
      MoveManT<C>(p, QUEEN, from, to);
      break;
    case Key(NORMAL, ROOK):
      next_rights = rights & uint8_t(~rook_leaves());
      fifty = next_fifty;
      MoveManT<C>(p, ROOK, from, to);
      break;
    case Key(NORMAL, BISHOP):
      fifty = next_fifty;
      MoveManT<C>(p, BISHOP, from, to);
      break;
    case Key(NORMAL, KNIGHT):
      fifty = next_fifty;
      MoveManT<C>(p, KNIGHT, from, to);
      break;
    case Key(NORMAL, PAWN):
      fifty = 0;
      MoveManT<C>(p, PAWN, from, to);
      break;
    case Key(CAPTURE, KING):
      next_rights = rights & uint8_t(~(kOwnRights | rook_taken()));
      fifty = 0;
      CaptureByVictim<C, KING>(p, CapturedOf(m), from, to);
      p.king_sq[C] = to;
      break;
    case Key(CAPTURE, QUEEN):
      next_rights = rights & uint8_t(~rook_taken());
      fifty = 0;
      CaptureByVictim<C, QUEEN>(p, CapturedOf(m), from, to);
      break;
    case Key(CAPTURE, ROOK):
      next_rights = rights & uint8_t(~(rook_leaves() | rook_taken()));
      fifty = 0;
      CaptureByVictim<C, ROOK>(p, CapturedOf(m), from, to);
      break;
    case Key(CAPTURE, BISHOP):
      next_rights = rights & uint8_t(~rook_taken());
      fifty = 0;
      CaptureByVictim<C, BISHOP>(p, CapturedOf(m), from, to);
      break;
    case Key(CAPTURE, KNIGHT):
      next_rights = rights & uint8_t(~rook_taken());
      fifty = 0;
      CaptureByVictim<C, KNIGHT>(p, CapturedOf(m), from, to);
      break;
    case Key(CAPTURE, PAWN):
      next_rights = rights & uint8_t(~rook_taken());
      fifty = 0;
      CaptureByVictim<C, PAWN>(p, CapturedOf(m), from, to);
      break;
    case Key(CASTLED_KS, KING):
      next_rights = rights & uint8_t(~kOwnRights);
      fifty = 0;
      if (CapturedOf(m) == ROOK) [[unlikely]] {
        MoveKingAndRookT<C>(p, from, kKingSideKing, to, kKingSideKing - 1);
      } else {
        MoveManT<C>(p, KING, from, to);
        MoveManT<C>(p, ROOK, to + 1, to - 1);
      }
      p.castled[C] += 300;
      p.king_sq[C] = kKingSideKing;
      break;
    case Key(CASTLED_QS, KING):
      next_rights = rights & uint8_t(~kOwnRights);
      fifty = 0;
      if (CapturedOf(m) == ROOK) [[unlikely]] {
        MoveKingAndRookT<C>(p, from, kQueenSideKing, to, kQueenSideKing + 1);
      } else {
        MoveManT<C>(p, KING, from, to);
        MoveManT<C>(p, ROOK, to - 2, to + 1);
      }
      p.castled[C] += 200;
      p.king_sq[C] = kQueenSideKing;
      break;
    case Key(PAWN_JUMP, PAWN): {
      fifty = 0;
      // The en passant state is set only when an enemy pawn can use it.
      const int passed = C == WHITE ? to + 8 : to - 8;
      if (pawn_captures[C][passed] & p.piece_bb[PAWN][O])
        p.ep_state[ply + 1] = C == WHITE ? uint8_t((8 + FileOf(to)) << 4) : uint8_t(8 + FileOf(to));
      MoveManT<C>(p, PAWN, from, to);
      break;
    }
    case Key(ENPASSANT, PAWN):
      fifty = 0;
      MoveManT<C>(p, PAWN, from, to);
      RemoveManT<O>(p, PAWN, C == WHITE ? to + 8 : to - 8);
      break;
    case Key(PROMOTION, QUEEN):
    case Key(PROMOTION, ROOK):
    case Key(PROMOTION, BISHOP):
    case Key(PROMOTION, KNIGHT):
      fifty = 0;
      RemoveManT<C>(p, PAWN, from);
      AddManT<C>(p, PieceOf(m), to);
      break;
    case Key(PCAPTURE, QUEEN):
    case Key(PCAPTURE, ROOK):
    case Key(PCAPTURE, BISHOP):
    case Key(PCAPTURE, KNIGHT):
      next_rights = rights & uint8_t(~rook_taken());
      fifty = 0;
      RemoveManT<C>(p, PAWN, from);
      RemoveManT<O>(p, CapturedOf(m), to);
      AddManT<C>(p, PieceOf(m), to);
      break;
    default:
      // Not a move any generator writes (e.g. a pawn jump by a knight).
      fifty = next_fifty;
      break;
  }
  if constexpr (kChecks) {
    if (!PositionIsConsistent(p)) ReportInconsistentPosition(p, "Make", m, __FILE__, __LINE__);
  }
}

template <Color C>
[[gnu::always_inline]] inline void UnmakeT(Position& p, int /*ply*/, Move m) {
  using man_detail::Key;
  constexpr int kKingSideKing = man_detail::kKingSideKingOf<C>, kQueenSideKing = man_detail::kQueenSideKingOf<C>;
  constexpr Color O = Opponent(C);
  const int from = FromSq(m), to = ToSq(m);
  switch (man_detail::KeyOf(m)) {
    case Key(NORMAL, KING):
      MoveManT<C>(p, KING, to, from);
      p.king_sq[C] = from;
      break;
    case Key(NORMAL, QUEEN):
      MoveManT<C>(p, QUEEN, to, from);
      break;
    case Key(NORMAL, ROOK):
      MoveManT<C>(p, ROOK, to, from);
      break;
    case Key(NORMAL, BISHOP):
      MoveManT<C>(p, BISHOP, to, from);
      break;
    case Key(NORMAL, KNIGHT):
      MoveManT<C>(p, KNIGHT, to, from);
      break;
    case Key(NORMAL, PAWN):
    case Key(PAWN_JUMP, PAWN):
      MoveManT<C>(p, PAWN, to, from);
      break;
    case Key(CAPTURE, KING):
      UncaptureByVictim<C, KING>(p, CapturedOf(m), from, to);
      p.king_sq[C] = from;
      break;
    case Key(CAPTURE, QUEEN):
      UncaptureByVictim<C, QUEEN>(p, CapturedOf(m), from, to);
      break;
    case Key(CAPTURE, ROOK):
      UncaptureByVictim<C, ROOK>(p, CapturedOf(m), from, to);
      break;
    case Key(CAPTURE, BISHOP):
      UncaptureByVictim<C, BISHOP>(p, CapturedOf(m), from, to);
      break;
    case Key(CAPTURE, KNIGHT):
      UncaptureByVictim<C, KNIGHT>(p, CapturedOf(m), from, to);
      break;
    case Key(CAPTURE, PAWN):
      UncaptureByVictim<C, PAWN>(p, CapturedOf(m), from, to);
      break;
    case Key(CASTLED_KS, KING):
      if (CapturedOf(m) == ROOK) [[unlikely]] {
        MoveKingAndRookT<C>(p, kKingSideKing, from, kKingSideKing - 1, to);
      } else {
        MoveManT<C>(p, KING, to, from);
        MoveManT<C>(p, ROOK, to - 1, to + 1);
      }
      p.castled[C] -= 300;
      p.king_sq[C] = from;
      break;
    case Key(CASTLED_QS, KING):
      if (CapturedOf(m) == ROOK) [[unlikely]] {
        MoveKingAndRookT<C>(p, kQueenSideKing, from, kQueenSideKing + 1, to);
      } else {
        MoveManT<C>(p, KING, to, from);
        MoveManT<C>(p, ROOK, to + 1, to - 2);
      }
      p.castled[C] -= 200;
      p.king_sq[C] = from;
      break;
    case Key(ENPASSANT, PAWN):
      MoveManT<C>(p, PAWN, to, from);
      AddManT<O>(p, PAWN, C == WHITE ? to + 8 : to - 8);
      break;
    case Key(PROMOTION, QUEEN):
    case Key(PROMOTION, ROOK):
    case Key(PROMOTION, BISHOP):
    case Key(PROMOTION, KNIGHT):
      RemoveManT<C>(p, PieceOf(m), to);
      AddManT<C>(p, PAWN, from);
      break;
    case Key(PCAPTURE, QUEEN):
    case Key(PCAPTURE, ROOK):
    case Key(PCAPTURE, BISHOP):
    case Key(PCAPTURE, KNIGHT):
      RemoveManT<C>(p, PieceOf(m), to);
      AddManT<O>(p, CapturedOf(m), to);
      AddManT<C>(p, PAWN, from);
      break;
    default:
      break;
  }
  if constexpr (kChecks) {
    if (!PositionIsConsistent(p)) ReportInconsistentPosition(p, "Unmake", m, __FILE__, __LINE__);
  }
}
