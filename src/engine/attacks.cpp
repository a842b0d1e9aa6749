// Attack tables built once at start-up (step and ray tables via a 12x12
// mailbox, between/direction/distance, the rotated sliding-attack tables,
// the rook and bishop tables with their multipliers, knight move counts,
// rotation maps and masks), the per-position function
// tables with the per-signature attacker functions generated from templates,
// and the in-check test.
#include "attacks.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "../base/output.h"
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

Bitboard rank_line[64];
Bitboard file_line[64];
Bitboard a1h8_line[64];
Bitboard a8h1_line[64];

SliderEntry rook_table[64];
SliderEntry bishop_table[64];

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

// Multipliers of the sliding-attack index, one per square (a8 first), each
// mapping every subset of the square's relevant occupancy to an index of
// popcount(mask) bits without two different attack sets sharing one.
// clang-format off
constexpr Bitboard kRookMagic[64] = {
    0x1080004008801020ULL,    0x0840092002C03000ULL,    0x1900200010400900ULL,    0x0880100008000480ULL,
    0x4200100420080200ULL,    0x8100020100080400ULL,    0x0200040110886200ULL,    0x0200008040220411ULL,
    0x0404800084400220ULL,    0x0000401000402000ULL,    0x0086001081220440ULL,    0x0408800800100280ULL,
    0x000A001201040820ULL,    0x8848800200840080ULL,    0x4001000100040200ULL,    0x0442000102105084ULL,
    0x9080010020804100ULL,    0x0040404000201009ULL,    0x0000808010002009ULL,    0x2200090021D00100ULL,
    0x0008008008040080ULL,    0x0004004002010040ULL,    0x0011040008015042ULL,    0x00000A0001768104ULL,
    0x0000800080204009ULL,    0x2010004140002001ULL,    0x9800200280100080ULL,    0x1000100080080080ULL,
    0x0442000A00049020ULL,    0x2100040080020080ULL,    0x0800120400900148ULL,    0x0010040A00128541ULL,
    0x2800804000800030ULL,    0x1010002000400041ULL,    0x4000200011004100ULL,    0x0610008410800800ULL,
    0x0400802402800800ULL,    0xC100020080800400ULL,    0x0002000802000401ULL,    0x0182085882000401ULL,
    0x0220204000808000ULL,    0x2860100040024022ULL,    0x0001002004110040ULL,    0x99101042000A0020ULL,
    0x0004080004008080ULL,    0x0010040002008080ULL,    0x2012004881020004ULL,    0x8300842444820011ULL,
    0x0088403882010200ULL,    0x0820400080210100ULL,    0x0110910040A00300ULL,    0x0801100280080480ULL,
    0x0242009008200600ULL,    0x1002000489500200ULL,    0x0040800200010080ULL,    0x0091800041000080ULL,
    0x0000209300488001ULL,    0x04C1002414824001ULL,    0x020020000B001041ULL,    0x7000100004200901ULL,
    0x8002002004100802ULL,    0x30010002084C0007ULL,    0x0888221800813004ULL,    0x4000002840840112ULL,
};
constexpr Bitboard kBishopMagic[64] = {
    0xA010041108003100ULL,    0x006082020A002900ULL,    0x6810010619200000ULL,    0x08281A0520000408ULL,
    0x0001104001000400ULL,    0x0018901008048400ULL,    0x00040A0210245280ULL,    0x000200210808A402ULL,
    0x9140048410821200ULL,    0x0800091010820041ULL,    0x20504804832202C0ULL,    0x0100091401081000ULL,
    0x8021011140000012ULL,    0x0810020804450400ULL,    0x208B0542109008A2ULL,    0x0080084A08040204ULL,
    0x0040E2A80811244CULL,    0x2505022008008108ULL,    0x0430220100420040ULL,    0x010A040420220040ULL,
    0x1105000290400000ULL,    0x0093001200822120ULL,    0x4000A62048043004ULL,    0x280120048A015004ULL,
    0x006090002A020814ULL,    0x44042000240800D0ULL,    0x01102800040A4400ULL,    0x1004080080220040ULL,
    0x0001001011004024ULL,    0x0010044000805040ULL,    0x0914041200820100ULL,    0x0004821012821480ULL,
    0x0024040500C05021ULL,    0x0088611002080200ULL,    0x0116080A00040020ULL,    0x4000020080080080ULL,
    0x2450450140840040ULL,    0x0000880201484100ULL,    0x0222020404020092ULL,    0x8081110600002E00ULL,
    0x2842101105000801ULL,    0x1100809008001025ULL,    0x00020202221C0400ULL,    0x0422014022009020ULL,
    0x0210046102100C00ULL,    0xC004008082029102ULL,    0x00AA461801101200ULL,    0x0404080080201108ULL,
    0x020542108C205002ULL,    0x0410544804100100ULL,    0x0040910841100000ULL,    0x0400200042021100ULL,
    0x00004204850400C0ULL,    0x0200100410A42102ULL,    0x1040020801210102ULL,    0x0805040410420000ULL,
    0x2884804130100200ULL,    0x800C262201242000ULL,    0x1058000194108800ULL,    0x0014221054420204ULL,
    0x0104000012A02200ULL,    0x0200881003300100ULL,    0x0140400202840100ULL,    0x0402020801010201ULL,
};
// clang-format on

// Rook relevant bits are at most 12 per square, bishop at most 9; the sum of
// 2^bits over the squares sizes the shared storage.
constexpr int kRookSlots = 102400;
constexpr int kBishopSlots = 5248;
Bitboard slider_storage[kRookSlots + kBishopSlots];

// Attacks along the given directions from sq, each up to and including the
// first occupied square: the slow reference the tables are filled from.
Bitboard WalkRays(int sq, Bitboard occupied, const int (&dirs)[4]) {
  Bitboard a = 0;
  for (int d : dirs) {
    for (Bitboard r = ray[d][sq]; r;) {
      const int t = kDirStep[d] > 0 ? LowestSquare(r) : HighestSquare(r);
      a |= SquareBB(t);
      if (Has(occupied, t)) break;
      r &= ~SquareBB(t);
    }
  }
  return a;
}

// A ray without its last square (the edge square, whose occupancy never
// changes the attack set).
Bitboard WithoutEdge(int d, int sq) {
  const Bitboard r = ray[d][sq];
  if (!r) return 0;
  return r & ~SquareBB(kDirStep[d] > 0 ? HighestSquare(r) : LowestSquare(r));
}

// Fills one piece's table: every subset of every square's mask (enumerated
// by the carry-rippler step) gets its walked attack set. A slot claimed by
// two different sets means a bad multiplier, which is fatal.
Bitboard* BuildSliderTable(SliderEntry (&table)[64], const Bitboard (&magics)[64], const int (&dirs)[4],
                           Bitboard* next) {
  for (int sq = 0; sq < 64; ++sq) {
    SliderEntry& e = table[sq];
    e.mask = 0;
    for (int d : dirs) e.mask |= WithoutEdge(d, sq);
    e.magic = magics[sq];
    const int bits = PopCount(e.mask);
    e.shift = uint32_t(64 - bits);
    e.attacks = next;
    const size_t size = size_t(1) << bits;
    for (size_t i = 0; i < size; ++i) next[i] = 0;
    Bitboard subset = 0;
    do {
      const Bitboard attacks = WalkRays(sq, subset, dirs);
      Bitboard& slot = next[SliderIndex(e, subset)];
      if (slot != 0 && slot != attacks) {
        Print("\nERROR- The sliding-attack table did not initialize correctly.");
        Print("\nExiting...");
        std::exit(1);
      }
      slot = attacks;
      subset = (subset - e.mask) & e.mask;
    } while (subset);
    next += size;
  }
  return next;
}

void BuildSliderTables() {
  static constexpr int kRookDirs[4] = {4, 5, 6, 7};
  static constexpr int kBishopDirs[4] = {0, 1, 2, 3};
  for (int sq = 0; sq < 64; ++sq) {
    rank_line[sq] = ray[5][sq] | ray[6][sq];
    file_line[sq] = ray[4][sq] | ray[7][sq];
    a1h8_line[sq] = ray[1][sq] | ray[2][sq];
    a8h1_line[sq] = ray[0][sq] | ray[3][sq];
  }
  Bitboard* next = BuildSliderTable(rook_table, kRookMagic, kRookDirs, slider_storage);
  next = BuildSliderTable(bishop_table, kBishopMagic, kBishopDirs, next);
  if (next != slider_storage + kRookSlots + kBishopSlots) {
    Print("\nERROR- The sliding-attack table has the wrong size.");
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
  return RayAttacksOn(D, s, p.occupied);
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
  BuildSliderTables();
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
