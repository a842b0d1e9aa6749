// Attack tables built once at start-up (step and ray tables via a 12x12
// mailbox, between/direction/distance, the rotated sliding-attack tables,
// knight move counts, rotation maps and masks), the per-position function
// tables with the per-signature attacker functions generated from templates,
// and the in-check test.
#include "attacks.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "../console/output.h"
#include "bitboard.h"

Bitboard king_attacks[64];
Bitboard knight_attacks[64];
Bitboard rook_rays[64];
Bitboard bishop_rays[64];
Bitboard pawn_captures[2][64];
Bitboard ray[8][64];
Bitboard between[64][64];
int32_t direction[64][64];
uint8_t distance[64][64];
uint8_t knight_move_count[64];

Bitboard set_mask[64], set_mask_a1h8[64], set_mask_a8h1[64], set_mask_files[64];
Bitboard clear_mask[64], clear_mask_a1h8[64], clear_mask_a8h1[64], clear_mask_files[64];

Bitboard rank_attacks[64][64];
Bitboard file_attacks[64][64];
Bitboard a1h8_attacks[64][64];
Bitboard a8h1_attacks[64][64];

// Bit of each square in the rotated occupancies: in every rotated byte the
// six inner squares of the line take bits 0..5 in line order.
// clang-format off
const uint8_t rot_a1h8[64] = {
   7,  8, 17, 26, 35, 44, 53, 62,
  15, 16, 25, 34, 43, 52, 61,  6,
  23, 24, 33, 42, 51, 60,  5, 14,
  31, 32, 41, 50, 59,  4, 13, 22,
  39, 40, 49, 58,  3, 12, 21, 30,
  47, 48, 57,  2, 11, 20, 29, 38,
  55, 56,  1, 10, 19, 28, 37, 46,
  63,  0,  9, 18, 27, 36, 45, 54,
};
const uint8_t rot_a8h1[64] = {
   7, 56, 49, 42, 35, 28, 21, 14,
  15,  0, 57, 50, 43, 36, 29, 22,
  23,  8,  1, 58, 51, 44, 37, 30,
  31, 16,  9,  2, 59, 52, 45, 38,
  39, 24, 17, 10,  3, 60, 53, 46,
  47, 32, 25, 18, 11,  4, 61, 54,
  55, 40, 33, 26, 19, 12,  5, 62,
  63, 48, 41, 34, 27, 20, 13,  6,
};
const uint8_t rot_files[64] = {
   7, 15, 23, 31, 39, 47, 55, 63,
   0,  8, 16, 24, 32, 40, 48, 56,
   1,  9, 17, 25, 33, 41, 49, 57,
   2, 10, 18, 26, 34, 42, 50, 58,
   3, 11, 19, 27, 35, 43, 51, 59,
   4, 12, 20, 28, 36, 44, 52, 60,
   5, 13, 21, 29, 37, 45, 53, 61,
   6, 14, 22, 30, 38, 46, 54, 62,
};
// clang-format on

namespace {

// 12x12 mailbox with a two-square border: a step that lands on 99 left the
// board. a8 sits at index 26.
int mailbox[144];
int mailbox_index[64];
constexpr int kBorder = 99;

void BuildMailbox() {
  for (int& cell : mailbox) cell = kBorder;
  for (int sq = 0; sq < 64; ++sq) {
    mailbox_index[sq] = (RowOf(sq) + 2) * 12 + FileOf(sq) + 2;
    mailbox[mailbox_index[sq]] = sq;
  }
}

Bitboard StepSet(int sq, const int* steps, int n, bool slide) {
  Bitboard b = 0;
  for (int i = 0; i < n; ++i) {
    int cell = mailbox_index[sq] + steps[i];
    while (mailbox[cell] != kBorder) {
      b |= SquareBB(mailbox[cell]);
      if (!slide) break;
      cell += steps[i];
    }
  }
  return b;
}

void BuildStepTables() {
  static constexpr int kKing[8] = {-13, -12, -11, -1, 1, 11, 12, 13};
  static constexpr int kRook[4] = {-12, -1, 1, 12};
  static constexpr int kBishop[4] = {-13, -11, 11, 13};
  static constexpr int kKnight[8] = {-25, -23, -14, -10, 10, 14, 23, 25};
  static constexpr int kWhitePawn[2] = {-13, -11};
  static constexpr int kBlackPawn[2] = {11, 13};
  // Mailbox steps by direction code (NW, NE, SW, SE, N, W, E, S).
  static constexpr int kDirMailbox[8] = {-13, -11, 11, 13, -12, -1, 1, 12};
  for (int sq = 0; sq < 64; ++sq) {
    king_attacks[sq] = StepSet(sq, kKing, 8, false);
    knight_attacks[sq] = StepSet(sq, kKnight, 8, false);
    rook_rays[sq] = StepSet(sq, kRook, 4, true);
    bishop_rays[sq] = StepSet(sq, kBishop, 4, true);
    pawn_captures[WHITE][sq] = StepSet(sq, kWhitePawn, 2, false);
    pawn_captures[BLACK][sq] = StepSet(sq, kBlackPawn, 2, false);
    for (int d = 0; d < 8; ++d) ray[d][sq] = StepSet(sq, &kDirMailbox[d], 1, true);
    knight_move_count[sq] = uint8_t(PopCount(knight_attacks[sq]));
  }
}

void BuildMasks() {
  for (int sq = 0; sq < 64; ++sq) {
    set_mask[sq] = SquareBB(sq);
    set_mask_a1h8[sq] = SquareBB(rot_a1h8[sq]);
    set_mask_a8h1[sq] = SquareBB(rot_a8h1[sq]);
    set_mask_files[sq] = SquareBB(rot_files[sq]);
    clear_mask[sq] = ~set_mask[sq];
    clear_mask_a1h8[sq] = ~set_mask_a1h8[sq];
    clear_mask_a8h1[sq] = ~set_mask_a8h1[sq];
    clear_mask_files[sq] = ~set_mask_files[sq];
  }
}

void BuildBetween() {
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) between[a][b] = 0;
  for (int d = 0; d < 8; ++d)
    for (int s = 0; s < 64; ++s) {
      Bitboard targets = ray[d][s];
      while (targets) {
        const int t = PopLowest(targets);
        between[s][t] = ray[d][s] ^ ray[d][t];
      }
    }
}

// Line attacks on an 8-square line: bit j of the result is set when a slider
// at position k attacks position j under the 8-bit occupancy b.
uint8_t LineAttack(int b, int k) {
  int set = 0;
  for (int j = k + 1; j < 8; ++j) {
    set |= 1 << j;
    if (b & (1 << j)) break;
  }
  for (int j = k - 1; j >= 0; --j) {
    set |= 1 << j;
    if (b & (1 << j)) break;
  }
  return uint8_t(set);
}

void BuildRotatedTables() {
  uint8_t line[256][8];  // small enough for the stack: no allocation to fail
  for (int b = 0; b < 256; ++b)
    for (int k = 0; k < 8; ++k) line[b][k] = LineAttack(b, k);
  for (int sq = 0; sq < 64; ++sq) {
    const int file = FileOf(sq), row = RowOf(sq);
    const int sum = file + row, diff = row - file;
    for (int b = 0; b < 256; ++b) {
      const int index = (b >> 1) & 63;
      // Rank: positions are files.
      rank_attacks[sq][index] = Bitboard(line[b][file]) << (8 * row);
      // File: positions are rows.
      Bitboard f = 0;
      for (int j = 0; j < 8; ++j)
        if (line[b][row] & (1 << j)) f |= SquareBB(j * 8 + file);
      file_attacks[sq][index] = f;
      // Diagonals: positions are files; keep only the real diagonal of sq.
      Bitboard d1 = 0, d2 = 0;
      for (int j = 0; j < 8; ++j) {
        if (!(line[b][file] & (1 << j))) continue;
        const int r1 = sum - j;
        if (r1 >= 0 && r1 < 8) d1 |= SquareBB(r1 * 8 + j);
        const int r2 = diff + j;
        if (r2 >= 0 && r2 < 8) d2 |= SquareBB(r2 * 8 + j);
      }
      a1h8_attacks[sq][index] = d1;
      a8h1_attacks[sq][index] = d2;
    }
  }
}

void BuildDistance() {
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      const int dr = std::abs(RowOf(a) - RowOf(b)), df = std::abs(FileOf(a) - FileOf(b));
      distance[a][b] = uint8_t(dr > df ? dr : df);
    }
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b)
      if (distance[a][b] != distance[b][a]) {
        Print("\nERROR- The Distance table did not initialize correctly.");
        Print("\nExiting...");
        std::exit(1);
      }
}

// ---- Functions reached through the Position's tables ----

Bitboard NoAttacks(const Position&, int) { return 0; }
Bitboard KingAttackFn(const Position&, int s) { return king_attacks[s]; }
Bitboard QueenAttackFn(const Position& p, int s) { return QueenAttacks(p, s); }
Bitboard RookAttackFn(const Position& p, int s) { return RookAttacks(p, s); }
Bitboard BishopAttackFn(const Position& p, int s) { return BishopAttacks(p, s); }
Bitboard KnightAttackFn(const Position&, int s) { return knight_attacks[s]; }
template <Color C>
Bitboard PawnAttackFn(const Position&, int s) {
  return pawn_captures[C][s];
}

template <int D>
Bitboard RayFn(const Position& p, int s) {
  if constexpr (D == 0 || D == 3) return A8H1Attacks(p, s) & ray[D][s];
  if constexpr (D == 1 || D == 2) return A1H8Attacks(p, s) & ray[D][s];
  if constexpr (D == 4 || D == 7) return FileAttacks(p, s) & ray[D][s];
  return RankAttacks(p, s) & ray[D][s];
}

// Men of colour C attacking s; only the types in signature Sig are looked at.
template <int Sig, Color C>
Bitboard AttackersFn(const Position& p, int s) {
  Bitboard a = king_attacks[s] & p.piece_bb[KING][C];
  if constexpr (Sig & 1) a |= QueenAttacks(p, s) & p.piece_bb[QUEEN][C];
  if constexpr (Sig & 2) a |= RookAttacks(p, s) & p.piece_bb[ROOK][C];
  if constexpr (Sig & 4) a |= BishopAttacks(p, s) & p.piece_bb[BISHOP][C];
  if constexpr (Sig & 8) a |= knight_attacks[s] & p.piece_bb[KNIGHT][C];
  if constexpr (Sig & 16) a |= pawn_captures[Opponent(C)][s] & p.piece_bb[PAWN][C];
  return a;
}

template <int Sig, Color C>
bool IsAttackedFn(const Position& p, int s) {
  if (king_attacks[s] & p.piece_bb[KING][C]) return true;
  if constexpr (Sig & 1)
    if (QueenAttacks(p, s) & p.piece_bb[QUEEN][C]) return true;
  if constexpr (Sig & 2)
    if (RookAttacks(p, s) & p.piece_bb[ROOK][C]) return true;
  if constexpr (Sig & 4)
    if (BishopAttacks(p, s) & p.piece_bb[BISHOP][C]) return true;
  if constexpr (Sig & 8)
    if (knight_attacks[s] & p.piece_bb[KNIGHT][C]) return true;
  if constexpr (Sig & 16)
    if (pawn_captures[Opponent(C)][s] & p.piece_bb[PAWN][C]) return true;
  return false;
}

template <size_t... I>
constexpr std::array<SquareSetFn, 64> MakeAttackersTable(std::index_sequence<I...>) {
  return {{&AttackersFn<int(I % 32), Color(I / 32)>...}};
}
template <size_t... I>
constexpr std::array<SquareTestFn, 64> MakeIsAttackedTable(std::index_sequence<I...>) {
  return {{&IsAttackedFn<int(I % 32), Color(I / 32)>...}};
}

constexpr std::array<SquareSetFn, 64> kAttackersTable = MakeAttackersTable(std::make_index_sequence<64>());
constexpr std::array<SquareTestFn, 64> kIsAttackedTable = MakeIsAttackedTable(std::make_index_sequence<64>());

void BuildDirection() {
  Position empty;
  ClearPosition(empty);
  FillFunctionTables(empty);
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) direction[a][b] = -1;
  for (int s = 0; s < 64; ++s)
    for (int d = 0; d < 8; ++d) {
      Bitboard targets = RayAttacks(empty, d, s);
      while (targets) direction[s][PopLowest(targets)] = d;
    }
}

}  // namespace

void InitAttackTables() {
  BuildMailbox();
  BuildStepTables();
  BuildMasks();
  BuildBetween();
  BuildRotatedTables();
  BuildDistance();
  BuildDirection();
}

void FillFunctionTables(Position& p) {
  for (int c = 0; c < 2; ++c) {
    p.attack_fn[c][KING] = KingAttackFn;
    p.attack_fn[c][QUEEN] = QueenAttackFn;
    p.attack_fn[c][ROOK] = RookAttackFn;
    p.attack_fn[c][BISHOP] = BishopAttackFn;
    p.attack_fn[c][KNIGHT] = KnightAttackFn;
    p.attack_fn[c][6] = NoAttacks;
    p.attack_fn[c][7] = NoAttacks;
  }
  p.attack_fn[WHITE][PAWN] = PawnAttackFn<WHITE>;
  p.attack_fn[BLACK][PAWN] = PawnAttackFn<BLACK>;
  p.ray_fn[0] = RayFn<0>;
  p.ray_fn[1] = RayFn<1>;
  p.ray_fn[2] = RayFn<2>;
  p.ray_fn[3] = RayFn<3>;
  p.ray_fn[4] = RayFn<4>;
  p.ray_fn[5] = RayFn<5>;
  p.ray_fn[6] = RayFn<6>;
  p.ray_fn[7] = RayFn<7>;
  for (int i = 0; i < 64; ++i) {
    p.attackers_fn[i] = kAttackersTable[i];
    p.is_attacked_fn[i] = kIsAttackedTable[i];
  }
  for (int code = 0; code < 16; ++code) {
    const int t = code & 7;
    p.bb_index[code] = (t <= PAWN) ? uint32_t(2 * t + (code >> 3)) : 0;
  }
}

bool InCheck(const Position& p, Color c) {
  return c == WHITE ? InCheckT<WHITE>(p) : InCheckT<BLACK>(p);
}
