// Endgame recognizers: the registry, the shut-in tables, and the answers of
// each recognizer on positions at the edges of its rules.
#include "engine/recognizers.h"

#include <gtest/gtest.h>

#include <string>

#include "board_test_util.h"
#include "engine/bitboard.h"
#include "engine/engine.h"
#include "engine/rephash.h"

namespace {

// The placement is the first FEN field; the side to move completes the FEN.
RecognizerResult Recognize(const std::string& placement, Color side_to_move) {
  // The FEN gives no castling rights and no en passant square, so an answer can depend on nothing
  // but the placement and the side to move.
  const std::string fen = placement + (side_to_move == WHITE ? " w" : " b") + " - - 0 1";
  const Position p = board_test::Pos(fen.c_str());
  RecognizerFn fn = engine.recognizers.Lookup(p.present[WHITE], p.present[BLACK]);
  // A missing recognizer and one that declines both come back with valid 0, so kNone in the tables
  // below covers either. A lone rook has no recognizer; two bishops reach BishopVsKing, which must
  // decline.
  if (fn == nullptr) return {0, 0, 0};
  return fn(p, side_to_move);
}

// The recognizers and the draw score read the global engine, so the fixture sets it before each
// test and puts contempt and root side back afterwards.
class RecognizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Needed before each test because the registry test ends by clearing the registry, and
    // TearDown does not fill it again.
    InitRecognizers();
    // A contempt other than 0 tells a real draw score from the zeroed result of a refusal.
    engine.contempt = 40;
    engine.root_side = WHITE;
  }
  void TearDown() override {
    engine.contempt = 0;
    engine.root_side = WHITE;
  }
};

// Answers name the winner by colour and not by side to move, because scores here keep their sign
// whoever moves.
enum Answer { kNone, kDraw, kWhiteWins, kBlackWins };
// Side to move for a case: either side, or one of them.
enum Mover { kEither, kWhiteToMove, kBlackToMove };

// The placement is just the first FEN field. A case marked kEither is run twice, once per side to
// move, and must give the same answer both times.
struct Case {
  const char* name;
  const char* placement;
  Mover mover;
  Answer answer;
};

void CheckCases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    for (Color side : {WHITE, BLACK}) {
      // A case tied to one mover skips the other side without checking it, so a table that needs
      // both answers lists the placement twice.
      if ((c->mover == kWhiteToMove && side != WHITE) ||
          (c->mover == kBlackToMove && side != BLACK))
        continue;
      const RecognizerResult r = Recognize(c->placement, side);
      const std::string label =
          std::string(c->name) + (side == WHITE ? ", White to move" : ", Black to move");
      // With White as the root side a draw is +40 and EXACT, whoever is to move. A won pawn ending
      // is plus or minus kKpkWinScore by the winner's colour, and its bound is LOWER for both
      // winners, the negative score included.
      switch (c->answer) {
        case kNone:
          EXPECT_EQ(r.valid, 0) << label;
          break;
        case kDraw:
          EXPECT_EQ(r.valid, 1) << label;
          EXPECT_EQ(r.score, 40) << label;
          EXPECT_EQ(r.bound, EXACT) << label;
          break;
        case kWhiteWins:
        case kBlackWins:
          EXPECT_EQ(r.valid, 1) << label;
          EXPECT_EQ(r.score, c->answer == kWhiteWins ? kKpkWinScore : -kKpkWinScore) << label;
          EXPECT_FALSE(IsMateScore(r.score)) << label << ": a won pawn ending is no mate";
          EXPECT_EQ(r.bound, LOWER) << label;
          break;
      }
    }
  }
}

// Lookup takes the two present sets, which tell the kinds of men and not how many. The null
// entries include pairs whose sets are each registered on their own, such as knight against
// knight, and pairs that join to the same set as a registered ending: bishop against pawn must not
// find BishopPawnsVsKing, nor knight and pawn against a bare king KnightVsPawn.
TEST_F(RecognizerTest, RegistryCoversBothColourAssignments) {
  const RecognizerRegistry& r = engine.recognizers;
  struct Lookup {
    uint8_t white, black;
    RecognizerFn fn;
  } cases[] = {
      {0, 0, BareKings},
      {kHasPawn, 0, PawnsVsKing},
      {0, kHasPawn, PawnsVsKing},
      {kHasBishop, 0, BishopVsKing},
      {0, kHasBishop, BishopVsKing},
      {kHasKnight, 0, KnightVsKing},
      {0, kHasKnight, KnightVsKing},
      {kHasKnight, kHasPawn, KnightVsPawn},
      {kHasPawn, kHasKnight, KnightVsPawn},
      {kHasBishop | kHasPawn, 0, BishopPawnsVsKing},
      {0, kHasBishop | kHasPawn, BishopPawnsVsKing},
      {kHasRook, 0, nullptr},
      {kHasBishop, kHasPawn, nullptr},
      {kHasKnight | kHasPawn, 0, nullptr},
      {kHasPawn, kHasPawn, nullptr},
      {kHasBishop | kHasKnight, 0, nullptr},
      {kHasKnight, kHasKnight, nullptr},
  };
  for (const Lookup& c : cases)
    EXPECT_EQ(r.Lookup(c.white, c.black), c.fn) << int(c.white) << " v " << int(c.black);
  // Knight against pawn sits at the two sets joined plus 32, while bishop and pawns on one side
  // sit at their set without it. That keeps men split between the sides apart from the same men on
  // one side.
  EXPECT_EQ(r.slots[kHasKnight | kHasPawn | 32], KnightVsPawn);
  EXPECT_EQ(r.slots[kHasBishop | kHasPawn], BishopPawnsVsKing);
  // A mask with one bit per present set that a side may have: bare, pawn, bishop, knight, and
  // bishop with pawn.
  EXPECT_EQ(r.sets[0], (1u << 0) | (1u << kHasPawn) | (1u << kHasBishop) | (1u << kHasKnight) |
                           (1u << (kHasBishop | kHasPawn)));
  // r refers to the same registry, so the lookup after this sees it empty; even bare kings then
  // have no recognizer.
  engine.recognizers.Clear();
  EXPECT_EQ(r.Lookup(0, 0), nullptr);
}

// The index counts rows from the top, 0 for rank 8 and 7 for rank 1. An entry covers its own row
// and the neighbours on two files, cut off at the edges: row 3 is rank 5 and takes ranks 6 to 4,
// or six squares, while rows 0 and 7 have four.
TEST(ShutIn, FilesEFAndCDAroundTheRow) {
  EXPECT_EQ(ShutInEF[0], SquareBB(E8) | SquareBB(F8) | SquareBB(E7) | SquareBB(F7));
  EXPECT_EQ(ShutInEF[3], SquareBB(E6) | SquareBB(F6) | SquareBB(E5) | SquareBB(F5) |
                             SquareBB(E4) | SquareBB(F4));
  EXPECT_EQ(ShutInEF[7], SquareBB(E2) | SquareBB(F2) | SquareBB(E1) | SquareBB(F1));
  EXPECT_EQ(ShutInCD[1], SquareBB(C8) | SquareBB(D8) | SquareBB(C7) | SquareBB(D7) |
                             SquareBB(C6) | SquareBB(D6));
  EXPECT_EQ(ShutInCD[7], SquareBB(C2) | SquareBB(D2) | SquareBB(C1) | SquareBB(D1));
}

// Two bishops or two knights have the same present set as one, so the recognizer has to count them
// itself and decline.
TEST_F(RecognizerTest, LoneKingsAndMinorPieces) {
  const Case cases[] = {
      {"bare kings", "4k3/8/8/8/8/8/8/4K3", kEither, kDraw},
      {"lone bishop", "4k3/8/8/8/8/8/8/2B1K3", kEither, kDraw},
      {"lone black bishop", "4k3/3b4/8/8/8/8/8/4K3", kEither, kDraw},
      {"two bishops", "4k3/8/8/8/8/8/8/2B1KB2", kEither, kNone},
      {"lone knight", "4k3/8/8/8/8/8/8/1N2K3", kEither, kDraw},
      {"lone black knight", "4k1n1/8/8/8/8/8/8/4K3", kEither, kDraw},
      {"two knights", "4k3/8/8/8/8/8/8/1N2KN2", kEither, kNone},
      {"rook", "4k3/8/8/8/8/8/8/R3K3", kEither, kNone},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// The draw needs pawns on a single rook file, one bishop that cannot reach the colour of the
// promotion square, and the defender at that corner. h8 is dark, so the light bishop from b1 draws
// with h-pawns and the dark one from c1 does not. a8 is light and turns this round. For Black the
// corners are h1, light, and a1, dark. King b7 against an a-pawn still counts as in the corner,
// and two light bishops are refused.
TEST_F(RecognizerTest, WrongColouredBishop) {
  const Case cases[] = {
      {"light bishop, h-pawns, king in the corner", "7k/8/8/7P/7P/8/8/KB6", kEither, kDraw},
      {"dark bishop, h-pawns", "7k/8/8/7P/7P/8/8/K1B5", kEither, kNone},
      {"light bishop, h-pawns, king outside the corner", "8/8/5k2/7P/7P/8/8/KB6", kEither, kNone},
      {"light bishop, a g-pawn too", "7k/8/8/6PP/8/8/8/KB6", kEither, kNone},
      {"light bishop, a- and h-pawns", "7k/8/8/P6P/8/8/8/KB6", kEither, kNone},
      {"dark bishop, a-pawn, king in the corner", "8/1k6/8/P7/8/8/8/2B3K1", kEither, kDraw},
      {"light bishop, a-pawn", "8/1k6/8/P7/8/8/8/1B4K1", kEither, kNone},
      {"two light bishops, h-pawn", "7k/8/8/7P/8/8/8/KB1B4", kEither, kNone},
      {"black dark bishop, h-pawns, king in the corner", "k2b4/8/8/8/7p/7p/8/6K1", kEither, kDraw},
      {"black light bishop, h-pawn", "k1b5/8/8/8/8/7p/8/6K1", kEither, kNone},
      {"black light bishop, a-pawn, king in the corner", "2b3k1/8/8/8/p7/8/1K6/8", kEither, kDraw},
      {"black light bishop, a-pawn, king away", "2b3k1/8/8/8/p7/8/8/3K4", kEither, kNone},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// No case here expects kNone, so a single pawn gets a win or a draw. The side to move can decide
// it: with kings on e5 and e7 and a pawn on e4, the defender to move loses the opposition, while
// the attacker to move gets a draw.
TEST_F(RecognizerTest, KingAndPawnAgainstKing) {
  const Case cases[] = {
      {"king on the sixth in front of the pawn", "3k4/8/3K4/3P4/8/8/8/8", kEither, kWhiteWins},
      {"opposition, defender to move", "8/4k3/8/4K3/4P3/8/8/8", kBlackToMove, kWhiteWins},
      {"opposition, attacker to move", "8/4k3/8/4K3/4P3/8/8/8", kWhiteToMove, kDraw},
      {"mirrored: opposition, defender to move", "8/3k4/8/3K4/3P4/8/8/8", kBlackToMove,
       kWhiteWins},
      {"mirrored: opposition, attacker to move", "8/3k4/8/3K4/3P4/8/8/8", kWhiteToMove, kDraw},
      {"rook pawn, defender in the corner", "7k/8/7K/7P/8/8/8/8", kEither, kDraw},
      {"black pawn, king on its sixth in front", "8/8/8/8/3p4/3k4/8/3K4", kEither, kBlackWins},
      {"black pawn, defender in front", "8/8/8/1k6/8/8/1p6/1K6", kEither, kDraw},
      {"black pawn outruns the king", "8/8/8/8/4k3/p7/8/7K", kEither, kBlackWins},
      {"black rook pawn, defender in the corner", "7k/8/8/8/8/p7/8/K7", kEither, kDraw},
      {"white pawn outruns the king, f-file", "K7/5P2/8/8/8/8/8/k7", kWhiteToMove, kWhiteWins},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// The second placement swaps file a with h, b with g, c with f and d with e. In the second pair
// Kg4, Pf3 against Kc6 becomes Kb4, Pc3 against Kf6.
TEST_F(RecognizerTest, KingAndPawnMirroredLeftRightAgrees) {
  const char* pairs[][2] = {
      {"8/4k3/8/4K3/4P3/8/8/8", "8/3k4/8/3K4/3P4/8/8/8"},
      {"8/8/2k5/8/6K1/5P2/8/8", "8/8/5k2/8/1K6/2P5/8/8"},
      {"8/8/8/8/5k2/8/6p1/4K3", "8/8/8/8/2k5/8/1p6/3K4"},
      {"8/7k/8/8/8/8/P7/1K6", "8/k7/8/8/8/8/7P/6K1"},
  };
  for (const auto& pair : pairs) {
    for (Color side : {WHITE, BLACK}) {
      const RecognizerResult a = Recognize(pair[0], side);
      const RecognizerResult b = Recognize(pair[1], side);
      // Without this check, two refusals with equal fields would agree and pass.
      EXPECT_EQ(a.valid, 1) << pair[0];
      EXPECT_EQ(a.score, b.score) << pair[0] << " / " << pair[1];
      EXPECT_EQ(a.bound, b.bound) << pair[0] << " / " << pair[1];
    }
  }
}

// The pawns must share one rook file. An attacker's king ahead of them on h7 is shut in by a king
// on f7 with either side to move, but by one on e7 just when the defender moves and can step
// closer; d7 is too far. The a-file uses c7 and d7 in the same way, and Black's pawns swap the
// ranks and the movers. A defender at the corner or in front of the pawns draws wherever the
// attacker's king is.
TEST_F(RecognizerTest, RookPawnsAgainstKing) {
  const Case cases[] = {
      {"king beside the attacker's king, attacker to move", "8/5k1K/7P/7P/8/8/8/8", kWhiteToMove,
       kDraw},
      {"king beside the attacker's king, defender to move", "8/5k1K/7P/7P/8/8/8/8", kBlackToMove,
       kDraw},
      {"defender too far away", "8/3k3K/7P/7P/8/8/8/8", kEither, kNone},
      {"defender on the e-file, attacker to move", "8/4k2K/7P/7P/8/8/8/8", kWhiteToMove, kNone},
      {"defender on the e-file, defender to move", "8/4k2K/7P/7P/8/8/8/8", kBlackToMove, kDraw},
      {"defender in the corner", "6k1/8/8/7P/7P/8/8/K7", kEither, kDraw},
      {"defender in front on the file", "8/8/7k/8/7K/7P/7P/8", kEither, kDraw},
      {"pawn in front of the attacker's king", "8/8/5k2/7P/7K/7P/8/8", kEither, kNone},
      {"attacker's king off the file", "8/8/4k3/6K1/7P/7P/8/8", kEither, kNone},
      {"a-file: king beside, attacker to move", "8/K1k5/P7/P7/8/8/8/8", kWhiteToMove, kDraw},
      {"a-file: shut in, defender to move", "8/K2k4/P7/P7/8/8/8/8", kBlackToMove, kDraw},
      {"a-file: defender in the corner", "1k6/8/8/P7/P7/8/8/7K", kEither, kDraw},
      {"pawns on both rook files", "7k/8/8/P6P/P7/8/8/K7", kEither, kNone},
      {"a b-pawn", "7k/8/8/1P5P/7P/8/8/K7", kEither, kNone},
      {"black h-pawns, king beside, black to move", "8/8/8/8/7p/7p/5K1k/8", kBlackToMove, kDraw},
      {"black h-pawns, shut in, white to move", "8/8/8/8/7p/7p/4K2k/8", kWhiteToMove, kDraw},
      {"black h-pawns, shut in square, black to move", "8/8/8/8/7p/7p/4K2k/8", kBlackToMove,
       kNone},
      {"black h-pawns, defender in the corner", "8/8/8/7p/7p/8/8/k5K1", kEither, kDraw},
      {"black a-pawns, defender in the corner", "7k/8/8/p7/p7/8/8/1K6", kEither, kDraw},
      {"black a-pawns in front of their king", "8/k7/p7/p7/8/8/8/4K3", kEither, kNone},
      {"black a-pawns, defender in front", "8/p7/p7/k7/8/K7/8/8", kEither, kDraw},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// Draws are claimed just with the knight's side to move and with one knight and one pawn. The
// knight stands in front of the pawn or, for a rook pawn, on a pattern of squares that moves with
// the pawn. Against a white pawn on h2, g5 is such a square; with the pawn two ranks on at h4 it
// becomes g7, and g5 no longer counts.
TEST_F(RecognizerTest, KnightAgainstPawn) {
  const Case cases[] = {
      {"knight in front of the pawn", "8/8/8/k7/4p3/4N3/8/7K", kWhiteToMove, kDraw},
      {"knight in front, pawn's side to move", "8/8/8/k7/4p3/4N3/8/7K", kBlackToMove, kNone},
      {"knight elsewhere", "8/8/8/k7/4p3/8/4N3/7K", kWhiteToMove, kNone},
      {"two pawns", "8/8/8/k7/4p3/4N3/6p1/7K", kWhiteToMove, kNone},
      {"two knights", "8/8/8/k7/4p3/4N3/8/5N1K", kWhiteToMove, kNone},
      {"a-pawn on the seventh, knight on the pattern", "8/p7/8/8/8/3N4/8/k6K", kWhiteToMove,
       kDraw},
      {"a-pawn on the seventh, knight off the pattern", "8/p7/8/1N6/8/8/8/k6K", kWhiteToMove,
       kNone},
      {"a-pawn on the fifth, pattern moved two ranks", "8/8/8/p7/8/8/1N6/k6K", kWhiteToMove,
       kDraw},
      {"a-pawn on the fifth, unmoved pattern square", "8/8/8/p7/8/3N4/8/k6K", kWhiteToMove,
       kNone},
      {"h-pawn on the second", "8/8/8/8/8/8/5N1p/k6K", kWhiteToMove, kNone},
      {"h-pawn on the fourth, shifted pattern", "8/8/8/8/7p/8/8/k3K1N1", kWhiteToMove, kDraw},
      {"h-pawn on the fourth, unmoved square", "8/8/8/8/7p/8/7N/k3K3", kWhiteToMove, kNone},
      {"black knight in front of a white pawn", "7k/8/3n4/3P4/8/8/8/K7", kBlackToMove, kDraw},
      {"black knight, white to move", "7k/8/3n4/3P4/8/8/8/K7", kWhiteToMove, kNone},
      {"black knight, h-pawn on the second", "7k/8/8/6n1/8/8/7P/K7", kBlackToMove, kDraw},
      {"black knight, h-pawn on the fourth, moved pattern", "7k/6n1/8/8/7P/8/8/K7", kBlackToMove,
       kDraw},
      {"black knight, h-pawn on the fourth, unmoved square", "7k/8/8/6n1/7P/8/8/K7",
       kBlackToMove, kNone},
      {"black knight, a-pawn on the seventh", "1n5k/P7/8/8/8/8/8/K7", kBlackToMove, kNone},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

TEST_F(RecognizerTest, DrawScoreFollowsTheRootSide) {
  // Bare kings score 40 in the earlier tables, where White is the root side. With Black there the
  // same position gives -40, though White is still to move, so the sign comes from the root side.
  // TearDown sets White again.
  engine.root_side = BLACK;
  const RecognizerResult r = Recognize("4k3/8/8/8/8/8/8/4K3", WHITE);
  EXPECT_EQ(r.valid, 1);
  EXPECT_EQ(r.score, -40);
  EXPECT_EQ(r.score, DrawScore(BLACK));
}

}  // namespace
