// King and pawn against king: the generated table against the installed
// distance-to-mate tables for every legal position on every file, and the
// index layout.
#include "engine/kpk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

#include "engine/bitboard.h"
#include "tablebase/dtm_kit.h"

namespace {

constexpr const char* kTablePath = "/usr/share/gaviotatb/gtb4";

// This board numbers a8 as 0; the probing library numbers a1 as 0.
unsigned LibrarySquare(int sq) { return unsigned(sq ^ 56); }

bool Adjacent(int a, int b) {
  int df = FileOf(a) - FileOf(b), dr = RowOf(a) - RowOf(b);
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

// Pawn moving towards higher square numbers: the squares it attacks.
bool PawnAttacks(int pawn, int sq) {
  return (FileOf(pawn) > 0 && sq == pawn + 7) || (FileOf(pawn) < 7 && sq == pawn + 9);
}

class KpkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BuildKpkTable();
    struct stat st;
    ASSERT_EQ(stat(kTablePath, &st), 0) << "install the gaviotatb package";
    ASSERT_EQ(dtm_kit::Initialise({kTablePath}).max_men, 3);
    ASSERT_TRUE(dtm_kit::SetCache(16 * 1024 * 1024));
  }
  static void TearDownTestSuite() { dtm_kit::Shutdown(); }

  // Black has the pawn (it moves towards higher square numbers here).
  // true: Black mates; false: draw. Fails the test on a probe failure.
  static bool BlackWins(int black_king, int pawn, int white_king, bool black_to_move) {
    dtm_kit::MenLists men[2];
    men[0].count[KING] = 1;
    men[0].square[KING][0] = int(LibrarySquare(white_king));
    men[1].count[KING] = 1;
    men[1].square[KING][0] = int(LibrarySquare(black_king));
    men[1].count[PAWN] = 1;
    men[1].square[PAWN][0] = int(LibrarySquare(pawn));
    const int counts[2][dtm_kit::kKinds] = {{1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 1}};
    const int table = dtm_kit::FindTable(counts);
    EXPECT_NE(table, 0);
    int mover = black_to_move ? 1 : 0;
    if (table < 0) {
      std::swap(men[0], men[1]);
      mover = 1 - mover;
    }
    const int v = dtm_kit::Value(table, mover, dtm_kit::MakeIndex(table, mover, men, dtm_kit::kNoSquare));
    EXPECT_NE(v, dtm_kit::kNoResult);
    // The side with the bare king never wins.
    EXPECT_TRUE(black_to_move ? v >= 0 : v <= 0) << v;
    return black_to_move ? v > 0 : v < 0;
  }
};

TEST_F(KpkTest, EveryLegalPositionAgreesWithTheTables) {
  int wins = 0, draws = 0, mismatches = 0;
  for (int pawn = 8; pawn < 56; ++pawn) {
    for (int attacker = 0; attacker < 64; ++attacker) {
      if (attacker == pawn) continue;
      for (int defender = 0; defender < 64; ++defender) {
        if (defender == pawn || defender == attacker || Adjacent(attacker, defender)) continue;
        for (int mover = 0; mover < 2; ++mover) {
          // With the pawn's side to move, the defender may not be in check.
          if (mover == 0 && PawnAttacks(pawn, defender)) continue;
          const bool expected = BlackWins(attacker, pawn, defender, mover == 0);
          const bool got = ProbeKpk(mover, attacker, pawn, defender);
          (expected ? wins : draws)++;
          if (got != expected && ++mismatches <= 10) {
            ADD_FAILURE() << "attacker king " << attacker << ", pawn " << pawn
                          << ", defender king " << defender << ", mover " << mover
                          << ": table says " << (got ? "win" : "draw");
          }
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(wins, 100000);
  EXPECT_GT(draws, 50000);
}

TEST_F(KpkTest, IndexLayoutOfKnownPositions) {
  // Squares in the table's orientation: the pawn side's pawn moves towards
  // rank 1. mover 0 = the pawn's side to move.
  struct Case {
    const char* name;
    int attacker, pawn, defender, mover;
    bool win;
  } cases[] = {
      {"pawn runs home, king far away", H8, A3, H1, 0, true},
      {"defender catches the pawn", A8, E4, E1, 1, false},
      {"defender out of the square, pawn to move", A8, H4, A4, 0, true},
      {"rook pawn, defender in the corner", H3, H4, H1, 0, false},
      {"opposition lost by the defender", D4, D5, D2, 1, true},
      {"opposition kept by the defender", D4, D5, D2, 0, false},
      {"king in front on the sixth, pawn behind", C3, C4, C1, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlackWins(c.attacker, c.pawn, c.defender, c.mover == 0), c.win) << c.name;
    if (FileOf(c.pawn) < 4) {
      const int i = c.attacker * 3072 + c.defender * 48 + 2 * PawnIndex(c.pawn) + c.mover;
      EXPECT_EQ(((KpkTable[i >> 5] >> (i & 31)) & 1) != 0, c.win) << c.name;
    }
    EXPECT_EQ(ProbeKpk(c.mover, c.attacker, c.pawn, c.defender), c.win) << c.name;
  }
}

TEST(KpkLayout, PawnIndexCoversFilesAToDOnRowsOneToSix) {
  struct Case {
    int sq, index;
  } cases[] = {{A7, 0}, {D7, 3}, {E7, 3}, {H7, 0}, {B6, 5}, {A2, 20}, {D2, 23}, {G2, 21}};
  for (const Case& c : cases) EXPECT_EQ(PawnIndex(c.sq), c.index) << c.sq;
  EXPECT_EQ(KpkIndex(1, 63, D2, 63), kKpkBits - 1);
  EXPECT_EQ(KpkIndex(0, 0, A7, 0), 0);
}

}  // namespace
