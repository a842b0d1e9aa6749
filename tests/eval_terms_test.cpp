// Hand-computed expectations for the distinctive evaluation terms: material
// adjustments, endgame recognisers and draw bounds, drawish scaling, pawn
// structure, passed pawns and pawn endings, pieces, and kings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/eval_internal.h"
#include "engine/flip.h"
#include "eval_support.h"

namespace {

using evaltest::EvalFixture;

Score BishopTermWhiteToMove(Color c) { return BishopTerm(c, WHITE); }

class EvalTerms : public EvalFixture {
 protected:
  // Traced evaluation of a FEN with its side to move.
  EvalTrace Trace(const std::string& fen) {
    Color side = Load(fen);
    EvalTrace t{};
    EvaluateTraced(side, 0, &t);
    return t;
  }
};

TEST_F(EvalTerms, ScaleTablesFollowTheirFormula) {
  struct Case {
    const float* table;
    float top;
  } tables[] = {{ScaleTable2, 2}, {ScaleTable3, 3}, {ScaleTable4, 4}};
  for (const Case& c : tables)
    for (int i = 0; i < 32; ++i) {
      double v = c.top - (c.top - 1) * i / 31.0;
      EXPECT_NEAR(c.table[i], std::round(v * 100) / 100, 1e-6) << "top " << c.top << " index " << i;
    }
  for (int i = 0; i < 32; ++i) EXPECT_NEAR(ScaleTableUp[i], std::round((1 + i / 31.0) * 100) / 100, 1e-6);
  EXPECT_FLOAT_EQ(ScaleTable2[3], 1.90f);
  EXPECT_FLOAT_EQ(ScaleTable3[2], 2.87f);
  EXPECT_FLOAT_EQ(ScaleTable4[1], 3.90f);
}

TEST_F(EvalTerms, InitialPosition) {
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"}) {
    EvalTrace t = Trace(fen);
    EXPECT_EQ(t.endgame, 0);
    EXPECT_EQ(engine.pos.material, 0);
    EXPECT_EQ(EvalFlags(engine.pos, Color(engine.Current().side), 0) & 0x0F, 0u);
    EXPECT_EQ(t.value[kTermTotal], 0) << fen;
    // Knights: square values 3 + 3, four safe squares, trunc(1.0 * 12 * (4 - 8)).
    EXPECT_EQ(t.value[kTermKnightsWhite], 6 - 48);
    EXPECT_EQ(t.value[kTermBishopsWhite], -192);
    EXPECT_EQ(t.value[kTermRooksWhite], -112);
    EXPECT_EQ(QueenTerm(WHITE), 0) << "queen on d1 reaching no king-zone square";
  }
}

TEST_F(EvalTerms, MaterialAdjustments) {
  struct Case {
    const char* what;
    const char* fen;
    Score material;
  } cases[] = {
      // 4 pawns: knights lose 8 * (4 - 8) each, rooks gain 8 * 4 each.
      {"knight with few pawns", "4k3/pp6/8/8/8/8/PP6/1N2K3 w - - 0 1", 3250 - 32},
      {"rook with few pawns", "4k3/pp6/8/8/8/8/PP6/R3K3 w - - 0 1", 5375 + 32},
      {"bishop pair", "4k3/pp6/8/8/8/8/PP6/2B1KB2 w - - 0 1", 6500 + 500 + 64},
      {"black bishop pair against a rook", "2b1kb2/pp6/8/8/8/8/PP6/R3K3 w - - 0 1",
       5375 - 6500 - 564 + 32},
      {"full board: no pawn-count adjustment", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
      {"no pawns: bishop pair and rooks", "4k2r/8/8/8/8/8/8/RB1BK3 b - - 0 1", 6500 + 500 + 128},
  };
  for (const Case& c : cases) EXPECT_EQ(Trace(c.fen).value[kTermMaterial], c.material) << c.what;
}

TEST_F(EvalTerms, BareKingFormulas) {
  struct Case {
    const char* what;
    const char* fen;
    Score expected;
  } cases[] = {
      // material + MateEdgeTable[weak king] + 72 - 8 * distance(kings)
      {"KRK, defending king in the centre", "8/8/8/4k3/8/8/8/R3K3 w - - 0 1", 5375 - 10 + 72 - 32},
      {"KRK, defending king in the corner", "k7/8/8/8/8/4K3/7R/8 w - - 0 1", 5375 + 45 + 72 - 40},
      {"KRK, defending king on d8", "3k4/8/8/8/8/4K3/7R/8 w - - 0 1", 5375 + 0 + 72 - 40},
      {"KQK, black is the strong side", "8/8/8/8/3K4/8/8/k1q5 b - - 0 1", -9500 - (-10 + 72 - 24)},
      {"KBBK", "8/8/8/8/8/3k4/8/1BB1K3 b - - 0 1", 6500 - 4 + 72 - 16},
      // material + 54 - 6 * d(kings) + 18 - 2 * d(knight, king) + corner table
      {"KBNK dark bishop, king in the dark corner h8", "7k/8/8/8/8/4B3/8/2N1K3 w - - 0 1",
       6500 + 54 - 42 + 18 - 14 + 50},
      {"KBNK dark bishop, king in the light corner a8", "k7/8/8/8/8/4B3/8/2N1K3 w - - 0 1",
       6500 + 54 - 42 + 18 - 14 + 0},
      {"KBNK light bishop", "8/8/8/8/3k4/8/8/1B1NK3 w - - 0 1", 6500 + 54 - 18 + 18 - 6 - 25},
      {"KBNK, black strong side", "8/8/8/8/8/8/8/k1b1n1K1 b - - 0 1",
       -(6500 + 54 - 36 + 18 - 4 + 0)},
  };
  for (const Case& c : cases) {
    EvalTrace t = Trace(c.fen);
    EXPECT_TRUE(t.recognised) << c.what;
    EXPECT_EQ(t.value[kTermTotal], c.expected) << c.what;
  }
}

TEST_F(EvalTerms, CornerAgainstEdgeDifference) {
  // With the same king distance, the corner is worth 45 more than d1.
  Score corner = EvalFen("8/8/8/8/8/4K3/7R/k7 w - - 0 1");
  Score edge = EvalFen("8/8/8/8/8/4K3/7R/3k4 w - - 0 1");
  EXPECT_EQ(corner - edge, 45 + 8 * (2 - 4));
}

TEST_F(EvalTerms, DrawValueAndBounds) {
  engine.contempt = 40;  // DrawScore(White) = 40
  struct Case {
    const char* what;
    const char* fen;
    Score expected;
    bool stored;
  } cases[] = {
      {"KNK", "8/8/8/4k3/8/8/8/1N2K3 w - - 0 1", 40, true},
      {"KNNK, black to move", "8/8/8/4k3/8/8/8/1N1NK3 b - - 0 1", 40, true},
      {"KBK against a knight", "8/8/8/4k3/8/3n4/8/1B2K3 w - - 0 1", 40, true},
      {"KRKB: the rook side cannot win", "8/8/3b4/4k3/8/8/8/R3K3 w - - 0 1", 40, true},
      {"KRBKR, weak king central: not stored", "8/8/3r4/4k3/8/8/8/R1B1K3 w - - 0 1", 40, false},
      {"stalemated bare king", "k7/8/1Q6/8/8/8/8/4K3 b - - 0 1", 40, true},
      {"lone bishop against a pawn: at least the draw value", "4k3/8/8/3b4/8/8/4P3/4K3 w - - 0 1", 40,
       true},
  };
  for (const Case& c : cases) {
    Color side = Load(c.fen);
    EXPECT_EQ(Evaluate(side, 0), c.expected) << c.what;
    Score s = 0;
    EXPECT_EQ(engine.eval_hash->Probe(main_thread.key, EvalFlags(engine.pos, side, 0), &s), c.stored)
        << c.what;
  }
  // The same stalemate shape with White to move is a plain KQK win.
  EXPECT_GT(EvalFen("k7/8/1Q6/8/8/8/8/4K3 w - - 0 1"), 9500);
  // KRBKR with the weak king on the edge is evaluated normally.
  EXPECT_NE(EvalFen("1k6/8/3r4/8/8/8/8/R1B1K3 w - - 0 1"), 40);
}

TEST_F(EvalTerms, DrawishEndingsScaleBothParts) {
  struct Case {
    const char* what;
    const char* fen;
    bool scaled;
  } cases[] = {
      {"rook ending on the king side, 4 against 3", "6k1/5pp1/7p/8/5PPP/6K1/5P2/3R2r1 w - - 0 1", true},
      {"rook ending, a king on the other wing", "6k1/5pp1/7p/8/5PPP/8/5P2/1K1R2r1 w - - 0 1", false},
      {"rook ending with a passed pawn", "6k1/6pp/8/8/4P3/6K1/6PP/3R2r1 w - - 0 1", false},
      {"opposite bishops, equal pawns", "8/5k2/3b2p1/p7/2P5/5P2/4BK2/8 w - - 0 1", true},
      {"opposite bishops, two pawns apart", "8/5k2/3b4/8/2P5/5P2/4BK2/8 w - - 0 1", false},
      {"bishops of the same colour", "8/5k2/4b1p1/p7/2P5/5P2/4BK2/8 w - - 0 1", false},
  };
  for (const Case& c : cases) {
    EvalTrace t = Trace(c.fen);
    const Score m = t.value[kTermMaterial];
    const Score s = t.value[kTermScaledPositional];
    if (c.scaled) {
      EXPECT_EQ(t.value[kTermScaledMaterial], int(float(m) * 0.6f)) << c.what;
      if (m != 0) {
        EXPECT_NE(t.value[kTermScaledMaterial], m) << c.what;
      }
    } else {
      EXPECT_EQ(t.value[kTermScaledMaterial], m) << c.what;
    }
    EXPECT_EQ(t.value[kTermTotal], t.value[kTermScaledMaterial] + s) << c.what;
  }
  // The positional part is scaled from its unscaled sum.
  EvalTrace t = Trace("8/5k2/3b2p1/p7/2P5/5P2/4BK2/8 w - - 0 1");
  int unscaled = 0;
  for (int term = kTermPawnStructure; term <= kTermSinglePieceBlack; ++term) unscaled += t.value[term];
  EXPECT_EQ(t.value[kTermScaledPositional], int(float(unscaled) * 0.6f));
}

TEST_F(EvalTerms, CastleLossPenalty) {
  struct Case {
    int root, now;
    int castled_white, castled_black;
    Score expected;
  } cases[] = {
      {0x0F, 0x0B, 0, 0, -75},    // White lost only O-O-O, still holds O-O
      {0x0F, 0x07, 0, 0, -175},   // White lost only O-O, still holds O-O-O
      {0x0F, 0x03, 0, 0, -225},   // White lost both
      {0x0B, 0x03, 0, 0, -225},   // lost O-O, had no O-O-O
      {0x0F, 0x0E, 0, 0, 75},     // Black lost only O-O-O
      {0x0F, 0x0D, 0, 0, 175},    // Black lost only O-O
      {0x0F, 0x0C, 0, 0, 225},    // Black lost both
      {0x0F, 0x00, 300, 0, 225},  // White castled: only Black's part
      {0x0F, 0x00, 300, 200, 0},
      {0x0F, 0x0F, 0, 0, 0},
  };
  Load("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
  for (const Case& c : cases) {
    engine.pos.castle_rights[0] = uint8_t(c.root);
    engine.pos.castle_rights[1] = uint8_t(c.now);
    engine.pos.castled[WHITE] = c.castled_white;
    engine.pos.castled[BLACK] = c.castled_black;
    const uint32_t flags = EvalFlags(engine.pos, WHITE, 1);
    EXPECT_EQ(CastleLossPenalty(engine.pos, 1, flags), c.expected) << c.root << " -> " << c.now;
  }
}

TEST_F(EvalTerms, PhaseRule) {
  struct Case {
    const char* fen;
    int endgame;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/3QKB2 w - - 0 1", 1},  // piece material 12
      {"r2qk2r/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R w - - 0 1", 0},
      {"rrr1k3/pppppppp/8/8/8/8/PPPPPPPP/RRR1K3 w - - 0 1", 1},    // no queens, 3 pieces each
      {"rr2k1nb/pppppppp/8/8/8/8/PPPPPPPP/RR2K1NB w - - 0 1", 0},    // no queens, 4 pieces, minors
      {"rrr1k2r/pppppppp/8/8/8/8/PPPPPPPP/RRR1K2R w - - 0 1", 1},    // no queens, no minors
  };
  for (const Case& c : cases) EXPECT_EQ(Trace(c.fen).endgame, c.endgame) << c.fen;
}

// ---------------------------------------------------------------------------
// Pawn structure.

struct PawnCase {
  const char* what;
  const char* fen;
  int structure, passed, square;
};

TEST_F(EvalTerms, PawnRecordScores) {
  const PawnCase cases[] = {
      {"no pawns", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0},
      // a2, a3 doubled on the a-file: 2 * -120, both isolated 2 * -110; the
      // black a7 pawn is isolated too (+110) and keeps a3 from being passed.
      {"doubled rook pawns", "4k3/p7/8/8/8/P7/P7/4K3 w - - 0 1", -240 - 220 + 110, 0, 20 + 10 - 10},
      // e5 passed (80) and defended by d4 (+20); c6 stops d4 from passing,
      // so d4 is weak (-45); c6 is isolated (-50) and weak (-45).
      {"defended passed pawn", "4k3/8/2p5/4P3/3P4/8/8/4K3 w - - 0 1", -45 + 50 + 45, 100, 60 + 50},
      {"two passed pawns side by side", "4k3/8/PP6/8/8/8/8/4K3 w - - 0 1", 0, 2 * (160 + 80), 0},
      // a4 is a candidate through a5 (attacked once by b6, defended once by
      // b4); b6 is isolated (-80) and weak (-45).
      {"candidate through the square in front", "4k3/8/1p6/8/PP6/8/8/4K3 w - - 0 1", 80 + 45, 16, 30},
      // d3 cannot advance (d4 hit by e5): weak; both pawns isolated and weak.
      {"weak isolated pawns", "4k3/8/8/4p3/8/3P4/8/4K3 w - - 0 1", (-40 - 45) - (-40 - 45), 0, 30 - 50},
  };
  for (const PawnCase& c : cases) {
    Load(c.fen);
    const PawnRecord r = ComputePawnRecord(engine.pos);
    EXPECT_EQ(r.structure_score, c.structure) << c.what;
    EXPECT_EQ(r.passed_score, c.passed) << c.what;
    EXPECT_EQ(r.square_score, c.square) << c.what;
  }
}

TEST_F(EvalTerms, PawnRecordMasks) {
  Load("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  PawnRecord r = ComputePawnRecord(engine.pos);
  EXPECT_EQ(r.open_files, 0xFF);
  EXPECT_EQ(r.side[WHITE].files | r.side[BLACK].files | r.rammed | r.outside | r.majority, 0);

  struct Case {
    const char* what;
    const char* fen;
    uint8_t PawnMasks::*mask;
    int colour;
    uint8_t expected;
  } cases[] = {
      {"hidden passer on c6", "4k3/2p5/2P5/1P6/8/8/8/4K3 w - - 0 1", &PawnMasks::hidden, WHITE, 0x04},
      {"no hidden passer: b6 hit twice", "4k3/p1p5/2P5/1P6/8/8/8/4K3 w - - 0 1", &PawnMasks::hidden,
       WHITE, 0},
      {"black hidden passer on f3", "4k3/8/8/8/6p1/5p2/5P2/4K3 b - - 0 1", &PawnMasks::hidden, BLACK, 0x20},
      {"backward d3", "4k3/8/8/8/2P1P3/3P4/8/4K3 w - - 0 1", &PawnMasks::backward, WHITE, 0x08},
      {"isolated files", "4k3/8/8/8/8/8/P2P1PP1/4K3 w - - 0 1", &PawnMasks::isolated, WHITE, 0x09},
      {"doubled files", "4k3/8/8/8/7P/2P4P/2P5/4K3 w - - 0 1", &PawnMasks::doubled, WHITE, 0x84},
      {"weak d3", "4k3/8/8/4p3/8/3P4/8/4K3 w - - 0 1", &PawnMasks::weak, WHITE, 0x08},
      {"weak e5 of black", "4k3/8/8/4p3/8/3P4/8/4K3 w - - 0 1", &PawnMasks::weak, BLACK, 0x10},
      {"defended pawn is not weak", "4k3/8/8/4p3/8/3P4/2P5/4K3 w - - 0 1", &PawnMasks::weak, WHITE, 0},
      {"king-side shelter f2 g2 h2", "4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", &PawnMasks::ks_shelter, WHITE, 56},
      {"king-side shelter f2 g3 h2", "4k3/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", &PawnMasks::ks_shelter, WHITE,
       8 + 2 + 32},
      {"queen-side shelter a2 b3 c2", "4k3/8/8/8/8/1P6/P1P5/2K5 w - - 0 1", &PawnMasks::qs_shelter, WHITE,
       32 + 2 + 8},
      {"black shelter f7 g6 h7", "6k1/5p1p/6p1/8/8/8/8/4K3 w - - 0 1", &PawnMasks::ks_shelter, BLACK,
       8 + 2 + 32},
      {"candidate files", "4k3/8/1p6/8/PP6/8/8/4K3 w - - 0 1", &PawnMasks::candidate, WHITE, 0x01},
      {"passed files", "4k3/8/2p5/4P3/3P4/8/8/4K3 w - - 0 1", &PawnMasks::passed, WHITE, 0x10},
  };
  for (const Case& c : cases) {
    Load(c.fen);
    r = ComputePawnRecord(engine.pos);
    EXPECT_EQ(r.side[c.colour].*c.mask, c.expected) << c.what;
  }
}

// The record's passer set holds each passed pawn itself: on a file with a
// passed pawn, a pawn behind its own is not passed.
TEST_F(EvalTerms, PawnRecordPasserSquares) {
  const struct {
    const char* what;
    const char* fen;
    Bitboard passers;
  } cases[] = {
      {"no pawns", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"doubled a-pawns: the front one", "4k3/8/8/P7/P7/8/8/4K3 w - - 0 1", SquareBB(A5)},
      {"e5 passed, d4 and c6 hold each other", "4k3/8/2p5/4P3/3P4/8/8/4K3 w - - 0 1", SquareBB(E5)},
      {"one passer each", "4k3/p7/8/8/8/8/7P/4K3 w - - 0 1", SquareBB(A7) | SquareBB(H2)},
      {"black doubled h-pawns: the lower one", "4k3/7p/7p/8/8/8/8/4K3 b - - 0 1", SquareBB(H6)},
  };
  for (const auto& c : cases) {
    Load(c.fen);
    EXPECT_EQ(ComputePawnRecord(engine.pos).passers, c.passers) << c.what;
  }
}

TEST_F(EvalTerms, PawnRecordBoardWideBytes) {
  struct Case {
    const char* what;
    const char* fen;
    uint8_t rammed, outside, majority, open;
  } cases[] = {
      {"rammed e-pawns", "4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1", 0x10, 0, 0, 0xEF},
      // a4 is passed with nothing on the b-file: an outside passer.
      {"white outside passer", "4k3/6pp/8/8/P7/8/6PP/4K3 w - - 0 1", 0, 0x01, 0, 0x3E},
      {"black outside passer on the king side", "4k3/pp5p/8/8/8/8/PP6/4K3 w - - 0 1", 0, 0x20, 0, 0x7C},
      // Three queen-side files against two, d-file empty.
      {"queen-side majority", "4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1", 0, 0, 0x01, 0xF8},
      {"black king-side majority", "4k3/5ppp/8/8/8/8/6PP/4K3 w - - 0 1", 0, 0, 0x40, 0x1F},
  };
  for (const Case& c : cases) {
    Load(c.fen);
    const PawnRecord r = ComputePawnRecord(engine.pos);
    EXPECT_EQ(r.rammed, c.rammed) << c.what;
    EXPECT_EQ(r.outside, c.outside) << c.what;
    EXPECT_EQ(r.majority, c.majority) << c.what;
    EXPECT_EQ(r.open_files, c.open) << c.what;
  }
}

TEST_F(EvalTerms, PassedPawnDynamicTerm) {
  struct Case {
    const char* what;
    const char* fen;
    Color colour;
    Score expected;
  } cases[] = {
      // (ScaleTable2[0] - 1.0) * (420 - 60 * 2) for the rook behind a6.
      {"own rook behind", "4k3/8/P7/8/8/8/8/R3K3 w - - 0 1", WHITE, 300},
      {"enemy rook behind", "4k3/8/P7/8/8/8/8/r3K3 w - - 0 1", WHITE, -300},
      {"rook behind a rank-5 pawn, material index 5", "4k3/8/8/P7/8/8/8/R3K2r w - - 0 1", WHITE,
       int((1.84f - 1.0f) * 240.0f)},
      {"blockading knight", "4k3/8/n7/P7/8/8/8/4K3 w - - 0 1", WHITE, -65},
      {"blockader that can be won", "4k3/8/n7/PP6/8/8/8/4K3 w - - 0 1", WHITE, 55},
      {"advance square defended by the king", "8/2k5/8/KP6/8/8/8/8 w - - 0 1", WHITE, 55},
      {"advance square unattacked", "8/8/4k3/1P6/8/8/8/4K3 w - - 0 1", WHITE, 0},
      {"bishop of the promotion colour", "4k3/8/8/P7/8/8/8/B3K3 w - - 0 1", WHITE, 0},
      {"bishop of the promotion colour", "4k3/8/8/P7/8/8/8/1B2K3 w - - 0 1", WHITE, 45},
      {"black pawn, white bishop of its promotion colour", "4k3/8/8/8/p7/8/8/B3K3 w - - 0 1", BLACK, 45},
  };
  for (const Case& c : cases) {
    EvalTrace t = Trace(c.fen);
    (void)t;
    EXPECT_EQ(PassedPawnTerm(c.colour, Color(engine.Current().side)), c.expected) << c.what;
  }
}

TEST_F(EvalTerms, PawnEndingRules) {
  struct Case {
    const char* what;
    const char* fen;
    Score expected;
  } cases[] = {
      // King race: all pawns on a-c, king g1 against c6, White to move.
      {"race rule against the far king", "8/8/2k5/pp6/PP6/8/8/6K1 w - - 0 1", -125},
      {"race rule on the king side", "1k6/8/8/6pp/6PP/8/8/5K2 w - - 0 1", 125},
      {"race rule, black to move", "1k6/8/8/6pp/6PP/8/8/5K2 b - - 0 1", 125},
      // The race rule (+125: the black king is far from the a-pawn), then
      // a5-a6 cannot be caught (metric 4 against none): +8500; the single
      // and distant passer terms give nothing here.
      {"unstoppable pawn", "7k/8/8/P7/8/8/8/K7 w - - 0 1", 125 + 8500},
      {"distant passers, no enemy pawns", "8/8/5k2/8/P6P/8/5K2/8 w - - 0 1", 8500 + 9500},
  };
  for (const Case& c : cases) EXPECT_EQ(Trace(c.fen).value[kTermPawnEnding], c.expected) << c.what;
}

TEST_F(EvalTerms, RuleOfTheSquare) {
  struct Case {
    const char* what;
    const char* fen;
    Color mover;
    Score expected;
  } cases[] = {
      {"white runner, no black pawn", "7k/8/8/P7/8/8/8/K7 w - - 0 1", WHITE, 8500},
      {"king inside the square", "8/8/3k4/P7/8/8/8/K7 w - - 0 1", WHITE, 0},
      // Both run with metric 4; White queens first and its queen on a8
      // covers h1 and the black king: +8500.
      {"race, white queens first", "7k/8/8/P7/7p/8/8/K7 w - - 0 1", WHITE, 8500},
      {"race, black queens first", "7k/8/8/P7/7p/8/8/K7 b - - 0 1", BLACK, -8500},
      {"black runner against white to move", "K7/8/8/8/p7/8/8/7k w - - 0 1", WHITE, -8500},
      // A runner one step from promoting, its side to move: the step is not
      // made, but the pawn still counts (metric 6 against none).
      {"white runner on the seventh, white to move", "8/3P4/8/8/8/k7/8/6K1 w - - 0 1", WHITE, 8500},
      {"black runner on the second, black to move", "6k1/8/K7/8/8/8/3p4/8 b - - 0 1", BLACK, -8500},
      {"white runner on the seventh, black to move", "8/3P4/8/8/8/k7/8/6K1 b - - 0 1", BLACK, 8500},
  };
  for (const Case& c : cases) {
    Trace(c.fen);
    EXPECT_EQ(SquareRuleTerm(c.mover, 0), c.expected) << c.what;
  }
}

TEST_F(EvalTerms, DistantAndSinglePassers) {
  Trace("8/8/5k2/8/P6P/8/5K2/8 w - - 0 1");
  EXPECT_EQ(DistantPassersTerm(WHITE, WHITE, 0), 9500);
  EXPECT_EQ(DistantPassersTerm(BLACK, WHITE, 0), 0);
  Trace("8/8/5k2/4p3/P6P/8/5K2/8 b - - 0 1");
  EXPECT_EQ(DistantPassersTerm(WHITE, WHITE, 0), 0) << "the side with the passers to move";
  EXPECT_EQ(DistantPassersTerm(WHITE, BLACK, 0), 6250);
  Trace("8/8/5k2/8/P3P3/8/5K2/8 w - - 0 1");
  EXPECT_EQ(DistantPassersTerm(WHITE, WHITE, 0), 0) << "only three files between";

  struct Case {
    const char* what;
    const char* fen;
    Color owner;
    int pawn;
    Score expected;
  } cases[] = {
      {"king two ranks in front", "8/8/4k3/8/4K3/8/4P3/8 w - - 0 1", WHITE, E2, 8500},
      {"king one rank in front, no opposition", "8/8/8/4k3/8/4K3/4P3/8 w - - 0 1", WHITE, E2, 0},
      {"king one rank in front with the opposition", "8/8/8/4k3/8/4K3/4P3/8 b - - 0 1", WHITE, E2, 8500},
      {"king behind the pawn", "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", WHITE, E2, 0},
      {"rook pawn, defender in the corner", "k7/8/8/8/8/1K6/P7/8 w - - 0 1", WHITE, A2, 0},
      {"rook pawn, king on the b-file nearer a8", "6k1/8/8/8/8/1K6/P7/8 w - - 0 1", WHITE, A2, 8500},
      {"black pawn, black king in front", "8/4p3/8/4k3/8/8/8/4K3 w - - 0 1", BLACK, E7, -8500},
  };
  for (const Case& c : cases) {
    Color side = Load(c.fen);
    EvalTrace t{};
    EvaluateTraced(side, 0, &t);
    EXPECT_EQ(SinglePasserTerm(c.owner, side, c.pawn), c.expected) << c.what;
  }
}

TEST_F(EvalTerms, Opposition) {
  struct Case {
    const char* what;
    const char* fen;
    Score expected;
    int owner;
  } cases[] = {
      {"e1-e3, black to move", "8/8/8/8/8/4k3/8/4K3 b - - 0 1", 100, WHITE},
      {"e1-e3, white to move", "8/8/8/8/8/4k3/8/4K3 w - - 0 1", -100, BLACK},
      {"e1-e4, white to move", "8/8/8/8/4k3/8/8/4K3 w - - 0 1", 100, WHITE},
      {"e1-e4, black to move", "8/8/8/8/4k3/8/8/4K3 b - - 0 1", -100, BLACK},
      {"diagonal c1-e3", "8/8/8/8/8/4k3/8/2K5 b - - 0 1", 100, WHITE},
      {"black king below: no term", "8/8/8/8/4K3/8/4k3/8 b - - 0 1", 0, WHITE},
      {"blocked file", "8/8/8/8/8/4k3/4P3/4K3 b - - 0 1", 0, -1},
      {"not on a line", "8/8/8/8/8/5k2/8/4K3 b - - 0 1", 0, -1},
  };
  for (const Case& c : cases) {
    Color side = Load(c.fen);
    EvalTrace t{};
    EvaluateTraced(side, 0, &t);
    EXPECT_EQ(OppositionTerm(side), c.expected) << c.what;
    EXPECT_EQ(OppositionOwner(side), c.owner) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Pieces.

TEST_F(EvalTerms, PieceTerms) {
  struct Case {
    const char* what;
    const char* fen;
    Score (*term)(Color);
    Color colour;
    Score expected;
  } cases[] = {
      // Endgame table -35, two safe squares: trunc(1.90 * 12 * (2 - 4)).
      {"knight on a1 in the endgame", "4k3/8/8/8/8/8/8/N3K3 w - - 0 1", KnightTerm, WHITE, -35 - 45},
      // Middlegame: 2 + 3 for the two knights, three safe squares.
      {"knight on a1 in the middlegame", "rnbqkbnr/pppppppp/8/8/8/8/1PPPPPPP/NRBQKBNR w Kkq - 0 1",
       KnightTerm, WHITE, 2 + 3 - 60},
      // Outpost d5: square 50, outpost 100 + 50 + trunc(50 * 2.48), mobility
      // trunc(1.90 * 12 * (8 - 4)).
      {"knight outpost on d5", "r3k3/8/8/2bN4/4P3/8/8/4K3 w - - 0 1", KnightTerm, WHITE,
       50 + 100 + 50 + 124 + 91},
      // Bishop h7 hemmed in by f7 and g6: mobility trunc(1.90 * 16 * (1 - 6)).
      {"trapped bishop", "4k3/5p1B/6p1/8/8/8/8/4K3 w - - 0 1", BishopTermWhiteToMove, WHITE, -152 - 1625},
      // Two rooks on the seventh, king g8: 125 + 1520, open-file terms with
      // seven open files (factor -1.0), mobility trunc(2.35 * 8 * (20 - 14)).
      {"rooks on the seventh", "6k1/RR6/7P/8/8/8/8/4K3 w - - 0 1", RookTerm, WHITE,
       125 + 1520 - 25 - 25 + 112},
      {"rooks on the seventh, no advanced pawn", "6k1/RR6/8/8/8/7P/8/4K3 w - - 0 1", RookTerm, WHITE,
       125 + 1375 - 25 - 25 + 112},
      // No open file: rook h1 shut in by the king on g1; no safe square.
      {"shut-in rook", "4k3/pppppppp/8/8/8/8/PPPPPPPP/6KR w - - 0 1", RookTerm, WHITE, -450 - 150},
      {"queen on a1", "4k3/pppppppp/8/8/8/8/1PPPPPPP/Q3K3 w - - 0 1", QueenTerm, WHITE, -100},
  };
  for (const Case& c : cases) {
    Color side = Load(c.fen);
    EvalTrace t{};
    EvaluateTraced(side, 0, &t);
    PrepareScratch(engine.pos);
    eval_scratch.pawns = ComputePawnRecord(engine.pos);
    EXPECT_EQ(c.term(c.colour), c.expected) << c.what;
  }
}

TEST_F(EvalTerms, AttackIndexBits) {
  // Queen d4 with the bishop c3 behind it on the long diagonal, aimed at g7.
  Load("r4rk1/5ppp/p7/1p6/3Q4/2B5/PP3PPP/R4RK1 w - - 0 1");
  EvalTrace t{};
  EvaluateTraced(WHITE, 0, &t);
  EXPECT_EQ(eval_scratch.WAttk_index & (kAttkQueen | kAttkBishopDark), kAttkQueen | kAttkBishopDark);
  EXPECT_EQ(STable[0], 0);
  EXPECT_EQ(STable[0x80], 0);
  EXPECT_EQ(STable[0xE0], 800);
  // Knights: the first sets N1, the second N2.
  Load("6k1/5ppp/8/4N1N1/8/8/5PPP/6K1 w - - 0 1");
  EvaluateTraced(WHITE, 0, &t);
  EXPECT_EQ(eval_scratch.WAttk_index & (kAttkKnight1 | kAttkKnight2), kAttkKnight1 | kAttkKnight2);
}

// A supporting bishop or rook is the first slider beyond the queen, whatever
// stands between; a knight blockading an isolated d- or e-pawn gets the larger
// blockade value; the report's king-attack line shows the evaluation's own
// count. Each position also mirrored, with the colours exchanged.
TEST_F(EvalTerms, QueenSupportKnightBlockadeAndReportedAttacks) {
  struct Case {
    const char* what;
    const char* fen;
    int term;                 // White's term; the mirror gives Black's
    Score value;              // White view
    uint8_t index[2];         // the attacker's attack index, plain and mirrored (0: not checked)
    int attacks;              // attacks on the defending king (-1: not checked)
    const char* report[2];    // the report's line for the defending king, plain and mirrored
  } cases[] = {
      // Queen e4, knight d3, bishop c2, zone square h7: 40 + 65, Q and BL,
      // one attack from the queen and two from the bishop behind it.
      // Mirrored, the zone square is h2, a dark square: BD.
      {"queen backed by a bishop behind a knight", "r2q1rk1/ppp2pp1/8/8/4Q3/3N4/PPB2PPP/R5K1 w - - 0 1",
       kTermQueensWhite, 105, {kAttkQueen | kAttkBishopLight, kAttkQueen | kAttkBishopDark}, 3, {}},
      // Knight d4 in front of Black's isolated d5 pawn: 70 instead of 45.
      {"knight blockading an isolated d-pawn", "r2q1rk1/pp3ppp/8/3p4/3N4/4P3/PP3PPP/R2Q1RK1 w - - 0 1",
       kTermKnightsWhite, 321, {}, -1, {}},
      // The same position mirrored left to right: knight e4 in front of an
      // isolated e5 pawn gets the same 70.
      {"knight blockading an isolated e-pawn", "1kr1q2r/ppp3pp/8/4p3/4N3/3P4/PPP3PP/1KR1Q2R w - - 0 1",
       kTermKnightsWhite, 321, {}, -1, {}},
      // Knight g5 and queen h5 against the king on g8: five attacks, STable 200.
      // The report prints the White king's table value negated.
      {"one knight and one queen", "3q1rk1/5pp1/8/6NQ/8/8/5PPP/5RK1 w - - 0 1", -1, 0, {}, 5,
       {"Attacks against the black king= 5 STable= 200", "Attacks against the white king= 5 STable= -200"}},
  };
  for (const Case& c : cases) {
    for (const bool mirrored : {false, true}) {
      std::string fen = c.fen;
      if (mirrored) {
        ASSERT_TRUE(FlipTopBottom(c.fen, fen)) << c.what;
      }
      const std::string what = std::string(c.what) + (mirrored ? " (mirrored)" : "");
      const EvalTrace t = Trace(fen);
      const Color attacker = mirrored ? BLACK : WHITE;
      if (c.term >= 0) {
        EXPECT_EQ(t.value[c.term + (mirrored ? 1 : 0)], mirrored ? -c.value : c.value) << what;
      }
      const uint8_t index = mirrored ? eval_scratch.BAttk_index : eval_scratch.WAttk_index;
      if (c.index[mirrored]) {
        EXPECT_EQ(index, c.index[mirrored]) << what;
      }
      if (c.attacks >= 0) {
        EXPECT_EQ(eval_scratch.attacks_on_king[Opponent(attacker)], c.attacks) << what;
      }
      if (c.report[mirrored]) {
        char word[] = "eval";
        char* argv[] = {word};
        testing::internal::CaptureStdout();
        CmdEval(1, argv);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.report[mirrored]), std::string::npos) << what << "\n" << out;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Kings.

TEST_F(EvalTerms, KingSafetyShelters) {
  struct Case {
    const char* what;
    const char* fen;
    int castled;
    Score expected;
  } cases[] = {
      {"castled behind f2 g2 h2", "4k3/6pp/8/8/8/8/5PPP/6K1 w - - 0 1", 300, 320},
      {"uncastled on e1 behind d2 e2 f2", "4k3/6pp/8/8/8/8/3PPP2/4K3 w - - 0 1", 0, 20},
      // g-file without a White pawn against a queen, minors equal: -500;
      // Black has no h-pawn: -125. Pattern f2 h2 = 40: -200.
      {"open g-file against a queen", "3qk3/6p1/8/8/8/8/5P1P/6K1 w - - 0 1", 300, 300 - 200 - 500 - 125},
      {"queen-side castle a2 b2 c2", "4k3/pp6/8/8/8/8/PPP5/2K5 w - - 0 1", 200, 220},
      // Both rights at the root, king in the centre: max of two negative shelters.
      {"both rights, bare shelters", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0, -400},
  };
  for (const Case& c : cases) {
    Color side = Load(c.fen);
    engine.pos.castled[WHITE] = c.castled;
    EvalTrace t{};
    EvaluateTraced(side, 0, &t);
    EXPECT_EQ(KingSafety(WHITE, 0), c.expected) << c.what;
  }
}

TEST_F(EvalTerms, KingExposureAndStorm) {
  Color side = Load("8/8/8/8/4K3/8/8/k7 w - - 0 1");
  EvalTrace t{};
  EvaluateTraced(side, 0, &t);
  // King on rank 4 with an empty zone: -350; the black king at distance 4.
  EXPECT_EQ(KingExposure(WHITE), -350 - 4 * 4);

  // Full material, kings on opposite wings: g4 storms g2 (-189); the black
  // rooks find the f- and h-files without black pawns (-128 each).
  side = Load("rnkqbbnr/ppp5/8/8/6p1/8/1PPP1PKP/RNBQRBN1 w - - 0 1");
  EvaluateTraced(side, 0, &t);
  EXPECT_EQ(PawnStormTerm(), -189 - 256);
  EXPECT_EQ(t.value[kTermPawnStorm], -189 - 256);
}

TEST_F(EvalTerms, EndgameKingTerms) {
  // Lone pawn e2: king tables of the king side, tripled with no black pieces.
  EvalTrace t = Trace("8/8/8/4k3/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(t.value[kTermKingCentre], -90 - 240);
  // tW = 49, tB = 2 * 35: trunc(3.0 * (49 - 70)).
  EXPECT_EQ(t.value[kTermPassedPawnKings], -63);
  // Rook against two pawns side by side on the third rank, king far away.
  t = Trace("8/8/8/6K1/8/1pp5/7k/R7 w - - 0 1");
  EXPECT_EQ(t.value[kTermSinglePieceWhite], -8500);
  t = Trace("8/8/8/8/8/1pp5/2K4k/R7 w - - 0 1");
  EXPECT_EQ(t.value[kTermSinglePieceWhite], 0) << "the king reaches the pawns";
}

}  // namespace
