// Attack tables and queries: the geometry tables, the rotated sliding
// lookups, the per-signature attacker functions and the in-check test, each
// against fixed cases and against a slow ray-walking reference.
#include "board_test_util.h"

using namespace board_test;

namespace {

Bitboard Squares(std::initializer_list<const char*> names) {
  Bitboard b = 0;
  for (const char* n : names) b |= SquareBB(Sq(n));
  return b;
}

}  // namespace

TEST(AttackTables, StepTables) {
  InitTables();
  EXPECT_EQ(knight_attacks[A1], Squares({"b3", "c2"}));
  EXPECT_EQ(PopCount(knight_attacks[D4]), 8);
  EXPECT_EQ(knight_move_count[A1], 2);
  EXPECT_EQ(knight_move_count[H8], 2);
  EXPECT_EQ(knight_move_count[B1], 3);
  EXPECT_EQ(knight_move_count[E4], 8);
  EXPECT_EQ(king_attacks[H1], Squares({"g1", "g2", "h2"}));
  EXPECT_EQ(pawn_captures[WHITE][E4], Squares({"d5", "f5"}));
  EXPECT_EQ(pawn_captures[WHITE][A2], Squares({"b3"}));
  EXPECT_EQ(pawn_captures[WHITE][C8], 0u);
  EXPECT_EQ(pawn_captures[BLACK][H7], Squares({"g6"}));
  EXPECT_EQ(pawn_captures[BLACK][D1], 0u);
  EXPECT_EQ(rook_rays[A1], (FileBB(0) | kRank1) & ~SquareBB(A1));
  EXPECT_EQ(PopCount(bishop_rays[D4]), 13);
  EXPECT_EQ(ray[4][E1], Squares({"e2", "e3", "e4", "e5", "e6", "e7", "e8"}));
  EXPECT_EQ(ray[3][A8], Squares({"b7", "c6", "d5", "e4", "f3", "g2", "h1"}));
  EXPECT_EQ(ray[5][A4], 0u);
}

TEST(AttackTables, BetweenDirectionDistance) {
  InitTables();
  EXPECT_EQ(between[E1][E8], Squares({"e2", "e3", "e4", "e5", "e6", "e7", "e8"}));
  EXPECT_EQ(between[E1][E1], 0u);
  EXPECT_EQ(between[A1][B3], 0u);
  EXPECT_EQ(between[H8][A1], Squares({"g7", "f6", "e5", "d4", "c3", "b2", "a1"}));
  struct Case {
    int a, b, dir;
  } cases[] = {{E1, E8, 4}, {A1, H8, 1}, {H1, A8, 0}, {A1, B3, -1}, {H8, A1, 2},
               {A8, H1, 3}, {E4, A4, 5}, {A4, H4, 6}, {D8, D1, 7}, {E4, E4, -1}};
  for (const Case& c : cases) EXPECT_EQ(direction[c.a][c.b], c.dir) << c.a << " " << c.b;
  EXPECT_EQ(distance[A1][H8], 7);
  EXPECT_EQ(distance[E4][F6], 2);
  EXPECT_EQ(distance[C3][C3], 0);
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      ASSERT_EQ(distance[a][b], distance[b][a]);
      if (direction[a][b] >= 0) {
        ASSERT_TRUE(Has(ray[direction[a][b]][a], b));
      }
    }
}

TEST(AttackTables, RotationMapsAndMasks) {
  InitTables();
  for (int sq = 0; sq < 64; ++sq) {
    const int f = FileOf(sq), r = RowOf(sq);
    EXPECT_EQ(rot_a1h8[sq], 8 * ((f + r) & 7) + ((f - 1) & 7));
    EXPECT_EQ(rot_a8h1[sq], 8 * ((r - f) & 7) + ((f - 1) & 7));
    EXPECT_EQ(rot_files[sq], 8 * f + ((r - 1) & 7));
    EXPECT_EQ(set_mask_a1h8[sq], SquareBB(rot_a1h8[sq]));
    EXPECT_EQ(clear_mask_files[sq], ~SquareBB(rot_files[sq]));
    EXPECT_EQ(set_mask[sq] & clear_mask[sq], 0u);
    // The man primitives' combined table holds the same bits.
    EXPECT_EQ(man_detail::kOccupancyMasks[sq].normal, set_mask[sq]);
    EXPECT_EQ(man_detail::kOccupancyMasks[sq].a1h8, set_mask_a1h8[sq]);
    EXPECT_EQ(man_detail::kOccupancyMasks[sq].a8h1, set_mask_a8h1[sq]);
    EXPECT_EQ(man_detail::kOccupancyMasks[sq].files, set_mask_files[sq]);
  }
}

TEST(AttackQueries, SlidingEdgeCases) {
  // Rook on a1, only a4 occupied on the a-file, nothing else on rank 1.
  const Position rook = Pos("4k3/8/8/8/N7/8/8/R6K w - - 0 1");
  EXPECT_EQ(AttackSet(rook, WHITE, ROOK, A1), Squares({"a2", "a3", "a4", "b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
  // Bishop on c1 with b2 occupied: nothing from the wrapped part of its byte.
  const Position bishop = Pos("4k3/8/8/8/8/8/1P6/2B1K3 w - - 0 1");
  EXPECT_EQ(AttackSet(bishop, WHITE, BISHOP, C1), Squares({"b2", "d2", "e3", "f4", "g5", "h6"}));
  EXPECT_EQ(RayAttacks(rook, 4, A1), Squares({"a2", "a3", "a4"}));
  EXPECT_EQ(RayAttacks(rook, 6, A1), Squares({"b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
  EXPECT_EQ(RayAttacks(rook, 5, A1), 0u);
  EXPECT_EQ(AttackSet(rook, WHITE, PieceType(6), A1), 0u);
}

TEST(AttackQueries, AttackersSeeThroughNothing) {
  // White knight f2, pawn d3, queen e8 behind a Black pawn on e6.
  const Position p = Pos("4Q3/8/4p3/8/7k/3P4/5N2/K7 w - - 0 1");
  const Bitboard a = Attackers(p, WHITE, E4);
  EXPECT_TRUE(Has(a, F2));
  EXPECT_TRUE(Has(a, D3));
  EXPECT_FALSE(Has(a, E8));
  EXPECT_TRUE(IsAttacked(p, WHITE, E4));
  EXPECT_FALSE(IsAttacked(p, BLACK, E4));
  EXPECT_TRUE(Has(Attackers(p, WHITE, E6), E8));
}

TEST(AttackQueries, InCheckCases) {
  struct Case {
    const char* fen;
    Color side;
    bool check;
  } cases[] = {
      {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", WHITE, true},    // pawn
      {"4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", WHITE, false},   // pawn in front
      {"4k3/8/8/8/8/5n2/8/4K3 w - - 0 1", WHITE, true},    // knight
      {"7k/8/8/8/8/8/8/b3K3 w - - 0 1", WHITE, false},     // bishop off the diagonal
      {"7k/8/8/b7/8/8/8/4K3 w - - 0 1", WHITE, true},      // a5-e1 diagonal
      {"7k/8/8/b7/8/2P5/8/4K3 w - - 0 1", WHITE, false},   // blocked by own pawn
      {"7k/8/8/b7/8/2p5/8/4K3 w - - 0 1", WHITE, false},   // blocked by enemy pawn
      {"K7/8/8/8/8/8/8/7k b - - 0 1", BLACK, false},
      {"q3k3/8/8/8/8/8/8/7K w - - 0 1", WHITE, true},      // long diagonal a8-h1
      {"q3k3/8/8/3N4/8/8/8/7K w - - 0 1", WHITE, false},   // blocked by a knight
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", WHITE, true},     // rook on the rank
      {"4k3/8/8/8/8/8/8/r2BK3 w - - 0 1", WHITE, false},
      {"4r3/8/8/8/8/8/8/k3K3 w - - 0 1", WHITE, true},     // rook on the file
      {"4k3/4P3/8/8/8/8/8/4K3 b - - 0 1", BLACK, false},
      {"4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", BLACK, true},
  };
  for (const Case& c : cases) EXPECT_EQ(InCheck(Pos(c.fen), c.side), c.check) << c.fen;
  // Adjacent kings (never legal, but the test must see the other king).
  GamePosition g{};
  g.bb[WHITE][KING] = SquareBB(E4);
  g.bb[BLACK][KING] = SquareBB(E5);
  Position p;
  BuildPosition(g, p);
  EXPECT_TRUE(InCheck(p, WHITE));
  EXPECT_TRUE(InCheck(p, BLACK));
}

TEST(AttackQueries, AgreeWithRayWalkingReference) {
  const auto positions = RandomPositions(TestFens(), 6, 40, 12345);
  ASSERT_GT(positions.size(), 500u);
  for (const auto& [p, side] : positions) {
    for (int c = 0; c < 2; ++c) {
      const Color col = Color(c);
      for (int s = 0; s < 64; ++s) {
        const Bitboard ref = RefAttackers(p.board, col, s);
        ASSERT_EQ(Attackers(p, col, s), ref) << "square " << s << " colour " << c;
        ASSERT_EQ(IsAttacked(p, col, s), ref != 0);
      }
      for (int t = KING; t <= PAWN; ++t)
        for (int s = 0; s < 64; ++s) ASSERT_EQ(AttackSet(p, col, PieceType(t), s), RefAttackSet(p.board, col, t, s));
      ASSERT_EQ(InCheck(p, col), RefAttackers(p.board, Opponent(col), p.king_sq[c]) != 0);
    }
    for (int d = 0; d < 8; ++d)
      for (int s = 0; s < 64; ++s) {
        const Bitboard full = RefAttackSet(p.board, WHITE, QUEEN, s);
        ASSERT_EQ(RayAttacks(p, d, s), full & ray[d][s]) << "direction " << d << " square " << s;
      }
  }
}

TEST(AttackQueries, SignatureFunctionsTestOnlyPresentTypes) {
  // Every one of the 32 signatures: a function for the signature answers for
  // exactly the types it names, so with the true signature it is complete.
  const Position p = Pos("r2qk2r/ppp2ppp/2n2n2/1B1pp1B1/1b1PP1b1/2N2N2/PPP2PPP/R2QK2R w KQkq - 0 1");
  for (int sig = 0; sig < 32; ++sig) {
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < 64; ++s) {
        Bitboard expected = king_attacks[s] & p.piece_bb[KING][c];
        for (int t = QUEEN; t <= PAWN; ++t)
          if (sig & kPresentBit[t])
            for (Bitboard b = p.piece_bb[t][c]; b;) {
              const int from = PopLowest(b);
              if (Has(RefAttackSet(p.board, Color(c), t, from), s)) expected |= SquareBB(from);
            }
        ASSERT_EQ(p.attackers_fn[sig + 32 * c](p, s), expected) << sig << " " << c << " " << s;
        ASSERT_EQ(p.is_attacked_fn[sig + 32 * c](p, s), expected != 0);
      }
  }
}

TEST(AttackQueries, InlineQueriesMatchTableQueries) {
  // The exchange evaluator's inline queries against the function-table ones
  // on every square of positions reached by random games.
  auto positions = RandomPositions(TestFens(), 6, 40, 777);
  positions.push_back({Pos("8/8/3k4/8/8/3r4/8/3QK3 w - - 0 1"), WHITE});
  positions.push_back({Pos("4k3/8/8/8/8/8/3PPP2/4K3 w - - 0 1"), WHITE});
  ASSERT_GT(positions.size(), 500u);
  for (const auto& [p, side] : positions) {
    for (int s = 0; s < 64; ++s) {
      ASSERT_EQ(AttackersOfBoth(p, s), Attackers(p, WHITE, s) | Attackers(p, BLACK, s)) << "square " << s;
      for (int d = 0; d < 8; ++d)
        ASSERT_EQ(DirectRayAttacks(p, d, s), RayAttacks(p, d, s)) << "direction " << d << " square " << s;
    }
  }
}

namespace {

// File and row steps of the eight direction codes (NW, NE, SW, SE, N, W, E, S).
constexpr std::pair<int, int> kDirSteps[8] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -1}, {-1, 0}, {1, 0}, {0, 1}};

// Attacks from s along the given (file, row) steps on a bare occupancy, one
// square at a time: the slow reference of the table lookups.
Bitboard WalkLines(int s, Bitboard occupied, std::initializer_list<std::pair<int, int>> steps) {
  Bitboard a = 0;
  for (const auto& [df, dr] : steps) {
    int f = FileOf(s) + df, r = RowOf(s) + dr;
    while (OnBoard(f, r)) {
      a |= SquareBB(r * 8 + f);
      if (Has(occupied, r * 8 + f)) break;
      f += df;
      r += dr;
    }
  }
  return a;
}

// A position holding only an occupancy, in the plain and the three rotated
// orientations, as the man primitives would have left them.
Position OccupancyOnly(Bitboard occupied) {
  Position p{};
  FillFunctionTables(p);
  p.occupied = occupied;
  for (Bitboard b = occupied; b;) {
    const int s = PopLowest(b);
    p.occupied_a1h8 |= set_mask_a1h8[s];
    p.occupied_a8h1 |= set_mask_a8h1[s];
    p.occupied_files |= set_mask_files[s];
  }
  return p;
}

// Occupancies to test the sliding lookups on: random sets of several
// densities, the empty and the full board, and the positions of random games
// (with the rotated occupancies the man primitives maintain).
std::vector<Position> SlidingFixture() {
  std::vector<Position> out;
  out.push_back(OccupancyOnly(0));
  out.push_back(OccupancyOnly(~Bitboard(0)));
  uint64_t state = 0x2545F4914F6CDD1DULL;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 3000; ++i) {
    Bitboard occ = next();
    for (int k = 0; k < i % 4; ++k) occ &= next();  // densities 1/2 down to 1/16
    out.push_back(OccupancyOnly(occ));
  }
  for (const auto& [p, side] : RandomPositions(TestFens(), 4, 40, 4242)) out.push_back(p);
  return out;
}

}  // namespace

TEST(AttackQueries, SlidingLookupsMatchRotatedAndWalkedReferences) {
  InitTables();
  using Query = Bitboard (*)(const Position&, int);
  using Walk = Bitboard (*)(const Position&, int);
  struct Case {
    const char* name;
    Query fast;
    Query rotated;  // the lookup on the rotated occupancies it replaced, or null
    Walk walk;
  };
  const Case cases[] = {
      {"rank", RankAttacks, rotated::RankAttacks,
       [](const Position& p, int s) { return WalkLines(s, p.occupied, {{1, 0}, {-1, 0}}); }},
      {"file", FileAttacks, rotated::FileAttacks,
       [](const Position& p, int s) { return WalkLines(s, p.occupied, {{0, 1}, {0, -1}}); }},
      {"a1h8", A1H8Attacks, rotated::A1H8Attacks,
       [](const Position& p, int s) { return WalkLines(s, p.occupied, {{1, -1}, {-1, 1}}); }},
      {"a8h1", A8H1Attacks, rotated::A8H1Attacks,
       [](const Position& p, int s) { return WalkLines(s, p.occupied, {{1, 1}, {-1, -1}}); }},
      {"rook", RookAttacks,
       [](const Position& p, int s) { return rotated::RankAttacks(p, s) | rotated::FileAttacks(p, s); },
       [](const Position& p, int s) { return WalkLines(s, p.occupied, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}); }},
      {"bishop", BishopAttacks,
       [](const Position& p, int s) { return rotated::A1H8Attacks(p, s) | rotated::A8H1Attacks(p, s); },
       [](const Position& p, int s) { return WalkLines(s, p.occupied, {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}}); }},
      {"queen", QueenAttacks, nullptr,
       [](const Position& p, int s) {
         return WalkLines(s, p.occupied, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}});
       }},
  };
  const std::vector<Position> fixture = SlidingFixture();
  ASSERT_GT(fixture.size(), 3500u);
  for (const Position& p : fixture) {
    for (int s = 0; s < 64; ++s) {
      for (const Case& c : cases) {
        const Bitboard expected = c.walk(p, s);
        ASSERT_EQ(c.fast(p, s), expected) << c.name << " square " << s << " occupancy " << p.occupied;
        if (c.rotated) {
          ASSERT_EQ(c.rotated(p, s), expected) << c.name << " (rotated) square " << s;
        }
      }
      ASSERT_EQ(RookAttacksOn(s, p.occupied), RookAttacks(p, s));
      ASSERT_EQ(BishopAttacksOn(s, p.occupied), BishopAttacks(p, s));
      for (int d = 0; d < 8; ++d) {
        const Bitboard expected = WalkLines(s, p.occupied, {kDirSteps[d]});
        ASSERT_EQ(RayAttacksOn(d, s, p.occupied), expected) << "direction " << d << " square " << s;
        ASSERT_EQ(DirectRayAttacks(p, d, s), expected) << "direction " << d << " square " << s;
        ASSERT_EQ(RayAttacks(p, d, s), expected) << "direction " << d << " square " << s;
      }
    }
  }
}

TEST(AttackTables, SliderMasksAreTheInnerLines) {
  InitTables();
  // The relevant occupancy of a square: its lines without the square itself
  // and without the edge squares that end each ray.
  for (int s = 0; s < 64; ++s) {
    Bitboard rook = 0, bishop = 0;
    for (int d = 0; d < 8; ++d)
      for (Bitboard r = ray[d][s]; r;) {
        const int t = PopLowest(r);
        if (!OnBoard(FileOf(t) + kDirSteps[d].first, RowOf(t) + kDirSteps[d].second)) continue;  // ray's end
        (d < 4 ? bishop : rook) |= SquareBB(t);
      }
    EXPECT_EQ(rook_table[s].mask, rook) << s;
    EXPECT_EQ(bishop_table[s].mask, bishop) << s;
    EXPECT_EQ(rook_table[s].shift, uint32_t(64 - PopCount(rook))) << s;
    EXPECT_EQ(bishop_table[s].shift, uint32_t(64 - PopCount(bishop))) << s;
  }
}
