// Move generation: the exact order of the complete generator, the partial
// generators against it, castling legality, check evasions, the quiescence
// generators and the table-move test.
#include "board_test_util.h"

using namespace board_test;

namespace {

using Generator = int (*)(const Position&, Color, int, Move*);

// Checks the move generators against hand-written move strings, against each other and against the
// legal moves. Gen and Evasions turn the raw buffer a generator fills into a vector; the tests
// then compare either the exact order or the sorted set. The colour is a separate argument, so a
// side can be asked for its moves while the FEN gives the other side the move. All may include
// moves that leave the own king in check; Legal is the filtered list, which the last test rebuilds
// with Make, InCheck and Unmake.
std::vector<Move> Gen(Generator gen, const Position& p, Color c, int ply = 0) {
  // The generator gets a bare pointer and no size, so kMaxMoves has to cover the longest list it
  // can write. Only the first n entries are copied out.
  Move list[kMaxMoves];
  const int n = gen(p, c, ply, list);
  return std::vector<Move>(list, list + n);
}

// double_check is optional; when given, it receives the flag from the result, which the tests
// expect to be 1 for two checkers and 0 for one or none.
std::vector<Move> Evasions(Position p, Color c, int* double_check = nullptr) {
  Move list[kMaxMoves];
  const EvasionResult r = GenerateEvasions(p, c, 0, list);
  if (double_check) *double_check = r.double_check;
  return std::vector<Move>(list, list + r.count);
}

// Together these have to cover the complete list. GenerateAdvancedPawnPushes and
// GenerateDirectChecks stay out, because their moves, such as e5e6 or a1a8, are quiet moves that
// GenerateQuiet already writes.
const Generator kPartials[7] = {GenerateCaptures,        GenerateQueenPromotionCaptures, GenerateQueenPromotions,
                                GenerateUnderPromotionCaptures, GenerateUnderPromotions, GenerateQuiet,
                                GenerateCastling};

}  // namespace

// Single pawn steps come first, then jumps, then knight moves, each by rising square number with
// a8 = 0, so the a-file leads for both colours. Black's list is requested with White to move.
TEST(GenerateAll, StartPositionOrder) {
  const Position p = Pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(Names(All(p, WHITE)),
            "a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4 b1a3 b1c3 g1f3 g1h3");
  EXPECT_EQ(Names(All(p, BLACK)),
            "a7a6 b7b6 c7c6 d7d6 e7e6 f7f6 g7g6 h7h6 a7a5 b7b5 c7c5 d7d5 e7e5 f7f5 g7g5 h7h5 b8a6 b8c6 g8f6 g8h6");
  for (Move m : All(p, WHITE)) EXPECT_EQ(ColorOf(m), WHITE);
  for (Move m : All(p, BLACK)) EXPECT_EQ(ColorOf(m), BLACK);
}

TEST(GenerateAll, CapturesComeFirstInVictimAndAttackerOrder) {
  // Pawn b5 takes a rook on a6 or a queen on c6; a knight and the queen both
  // take the pawn on d5; the pawn on e4 takes it too; the e.p. capture f5xg6.
  const Position p = Pos("4k3/8/r1q5/1P1p1Pp1/4P3/2N5/8/3QK3 w - g6 0 1");
  const std::vector<Move> all = All(p, WHITE);
  // The slice below reaches begin() + 6, so a shorter list has to end the test here.
  ASSERT_GE(all.size(), 6u);
  // Victims fall from queen to rook to pawn. The en passant capture stands after the ordinary pawn
  // capture and before the knight and queen that take on d5.
  EXPECT_EQ(Names({all.begin(), all.begin() + 6}), "b5c6 b5a6 e4d5 f5g6 c3d5 d1d5");
  // The printed name does not show the kind of move: f5g6 would read the same as an ordinary
  // capture.
  EXPECT_EQ(TypeOf(all[3]), ENPASSANT);
  EXPECT_EQ(CapturedOf(all[0]), QUEEN);
  EXPECT_EQ(CapturedOf(all[1]), ROOK);
  EXPECT_EQ(PieceOf(all[4]), KNIGHT);
}

TEST(GenerateAll, PromotionOrders) {
  const Position p = Pos("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  const std::vector<Move> all = All(p, WHITE);
  // Two targets with four pieces each give 8 moves, the capture on b8 first, each group running
  // queen, rook, bishop, knight.
  EXPECT_EQ(Names({all.begin(), all.begin() + 8}), "a7b8q a7b8r a7b8b a7b8n a7a8q a7a8r a7a8b a7a8n");
  EXPECT_EQ(TypeOf(all[0]), PCAPTURE);
  EXPECT_EQ(TypeOf(all[4]), PROMOTION);
  // The under-promotion generators lead with the knight, unlike the complete list, so the two can
  // be matched only after sorting.
  EXPECT_EQ(Names(Gen(GenerateUnderPromotionCaptures, p, WHITE)), "a7b8n a7b8r a7b8b");
  EXPECT_EQ(Names(Gen(GenerateQueenPromotionCaptures, p, WHITE)), "a7b8q");
  EXPECT_EQ(Names(Gen(GenerateQueenPromotions, p, WHITE)), "a7a8q");
  EXPECT_EQ(Names(Gen(GenerateUnderPromotions, p, WHITE)), "a7a8n a7a8r a7a8b");
  // Black: the mirror image.
  const Position b = Pos("4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1");
  EXPECT_EQ(Names(Gen(GenerateUnderPromotionCaptures, b, BLACK)), "a2b1n a2b1r a2b1b");
  EXPECT_EQ(Names(Gen(GenerateQueenPromotions, b, BLACK)), "a2a1q");
}

TEST(GenerateAll, CastlingRules) {
  // The squares the king stands on, crosses and reaches must not be attacked, while b1 or b8 need
  // only be empty: a rook on b2 leaves e1c1 in the list, a knight on b1 removes it. In the "rook
  // missing" row the h1 rook is gone and the FEN grants only Q, so e1c1 remains.
  struct Case {
    const char* what;
    const char* fen;
    Color side;
    const char* castling;  // from the castling generator
  } cases[] = {
      {"both sides free", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE, "e1g1 e1c1"},
      {"black both sides", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK, "e8g8 e8c8"},
      {"in check", "r3k2r/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", WHITE, ""},
      {"through f1", "r3k2r/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", WHITE, "e1c1"},
      {"into g1", "r3k2r/8/8/8/8/8/6r1/R3K2R w KQ - 0 1", WHITE, "e1c1"},
      {"d1 attacked", "r3k2r/8/8/8/8/8/3r4/R3K2R w KQ - 0 1", WHITE, "e1g1"},
      {"only b1 attacked", "r3k2r/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", WHITE, "e1g1 e1c1"},
      {"b1 occupied", "r3k2r/8/8/8/8/8/8/RN2K2R w KQ - 0 1", WHITE, "e1g1"},
      {"black b8 occupied", "rn2k2r/8/8/8/8/8/8/R3K2R b kq - 0 1", BLACK, "e8g8"},
      {"black b8 attacked", "r3k2r/1R6/8/8/8/8/8/4K3 b kq - 0 1", BLACK, "e8g8 e8c8"},
      {"no rights", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", WHITE, ""},
      {"king side right only", "r3k2r/8/8/8/8/8/8/R3K2R w K - 0 1", WHITE, "e1g1"},
      {"rook missing", "r3k2r/8/8/8/8/8/8/R3K3 w Q - 0 1", WHITE, "e1c1"},
  };
  for (const Case& c : cases) {
    const Position p = Pos(c.fen);
    // Compared unsorted, so king side before queen side is part of what is checked.
    EXPECT_EQ(Names(Gen(GenerateCastling, p, c.side)), c.castling) << c.what;
    const std::vector<Move> all = All(p, c.side);
    // Castling moves are counted in the complete list as well, so the two generators cannot drift
    // apart on these rules.
    const size_t castles = std::count_if(all.begin(), all.end(), [](Move m) {
      return TypeOf(m) == CASTLED_KS || TypeOf(m) == CASTLED_QS;
    });
    EXPECT_EQ(castles, Gen(GenerateCastling, p, c.side).size()) << c.what;
  }
}

TEST(GenerateAll, EnPassantNeedsTheEnemyPawnBehindTheTarget) {
  // A target square in the FEN is not enough: for d6 the pawn to be taken must stand on d5. Pawns
  // on c5 and e5 can both take it, which gives 2. In the last row d3 lies behind White's own pawn
  // on d4, so White gains nothing from it.
  struct Case {
    const char* fen;
    Color side;
    int expected;
  } cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", WHITE, 1},
      {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", WHITE, 2},
      {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", WHITE, 0},   // nothing on d5
      {"4k3/8/8/3NP3/8/8/8/4K3 w - d6 0 1", WHITE, 0},  // a knight, not a pawn
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", BLACK, 1},
      {"4k3/8/8/8/3Pp3/8/8/4K3 w - d3 0 1", WHITE, 0},  // a White target with White to move
  };
  for (const Case& c : cases) {
    const Position p = Pos(c.fen);
    const std::vector<Move> all = All(p, c.side);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](Move m) { return TypeOf(m) == ENPASSANT; }), c.expected)
        << c.fen;
  }
}

namespace {

// Asserts that the partial generators together write the complete
// generator's moves in every position; returns the castling moves seen.
int ExpectPartialsMakeTheWhole(const std::vector<std::pair<Position, Color>>& positions) {
  int castlings = 0;
  for (const auto& [p, side] : positions) {
    std::vector<Move> parts;
    for (Generator g : kPartials) {
      const std::vector<Move> part = Gen(g, p, side);
      parts.insert(parts.end(), part.begin(), part.end());
    }
    // Sorted, because the partial generators keep their own order and are joined in the order of
    // kPartials.
    EXPECT_EQ(Sorted(parts), Sorted(All(p, side)));
    // HasFailure looks at the whole running test, so the loop ends at the first mismatch instead
    // of reporting later positions too; the returned count is then incomplete.
    if (testing::Test::HasFailure()) break;
    castlings += int(Gen(GenerateCastling, p, side).size());
  }
  return castlings;
}

}  // namespace

TEST(PartialGenerators, TogetherTheyAreTheCompleteGenerator) {
  ExpectPartialsMakeTheWhole(RandomPositions(TestFens(), 8, 50, 777));
}

TEST(PartialGenerators, TogetherTheyAreTheCompleteGeneratorFromChess960Starts) {
  // More than 20 castling moves must turn up, or matching lists would say little about castling
  // from these starts.
  EXPECT_GT(ExpectPartialsMakeTheWhole(RandomPositions(Chess960TestFens(), 8, 50, 778)), 20);
}

TEST(PartialGenerators, CapturesAndQuietInternalOrder) {
  // The rook on e5 checks the king along the open e-file, yet moves such as d4c5 and b4b5, which
  // leave it in check, are expected below. These generators do not filter for legality.
  const Position p = Pos("4k3/8/8/2p1r3/1P1B4/8/1P6/R3K3 w Q - 0 1");
  // Every man except pawns in square order (bishop d4, rook a1, king e1),
  // then pawn captures.
  EXPECT_EQ(Names(Gen(GenerateCaptures, p, WHITE)), "d4c5 d4e5 b4c5");
  const std::vector<Move> quiet = Gen(GenerateQuiet, p, WHITE);
  ASSERT_FALSE(quiet.empty());
  // Quiet moves put the pawns first, the reverse of the captures above. The jump b2b4 is absent
  // because b4 is occupied, so the bishop's first move comes third.
  EXPECT_EQ(Names({quiet.begin(), quiet.begin() + 3}), "b4b5 b2b3 d4c3");
  EXPECT_EQ(PieceOf(quiet.back()), KING);
}

TEST(Evasions, DoubleCheckOnlyKingMoves) {
  // Rook e8 and knight d3 both check the king on e1.
  int double_check = -1;
  const std::vector<Move> ev = Evasions(Pos("1k2r3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1"), WHITE, &double_check);
  EXPECT_EQ(double_check, 1);
  // An empty list would pass the loop below without testing anything.
  ASSERT_FALSE(ev.empty());
  // Castling would also count as a KING move here; the comparison with Legal is what shows that it
  // is absent.
  for (Move m : ev) EXPECT_EQ(PieceOf(m), KING);
  EXPECT_EQ(Sorted(ev), Sorted(Legal(Pos("1k2r3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1"), WHITE)));
}

TEST(Evasions, CaptureOrBlockTheChecker) {
  // In the row blocked by a piece, e1f1 is missing: once the king leaves e1, the rook on a1
  // reaches f1. In the en passant row the checker stands on d5 but the capture lands on d6, so
  // looking only for moves onto the checker's square would lose e5d6.
  struct Case {
    const char* what;
    const char* fen;
    Color side;
    const char* moves;  // sorted by the test, so only the set matters
  } cases[] = {
      {"knight captured, not blocked", "4k3/8/8/8/8/3n4/2P5/4K2R w - - 0 1", WHITE, "c2d3 e1d1 e1d2 e1e2 e1f1"},
      {"pawn checker taken e.p.", "4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1", WHITE,
       "e4d3 e4d4 e4d5 e4e3 e4f3 e4f4 e4f5 e5d6"},
      {"slider blocked by pawn steps", "4k3/8/8/b7/8/8/1PP5/4K3 w - - 0 1", WHITE,
       "b2b4 c2c3 e1d1 e1e2 e1f1 e1f2"},
      {"slider blocked by a piece", "4k3/8/8/8/8/2N5/8/r3K3 w - - 0 1", WHITE, "c3b1 c3d1 e1d2 e1e2 e1f2"},
      {"rook checker on the last rank", "1R2k3/8/8/8/8/8/8/K7 b - - 0 1", BLACK, "e8d7 e8e7 e8f7"},
  };
  for (const Case& c : cases) {
    const Position p = Pos(c.fen);
    int double_check = -1;
    const std::vector<Move> ev = Evasions(p, c.side, &double_check);
    EXPECT_EQ(double_check, 0) << c.what;
    EXPECT_EQ(Sorted(ev), Sorted(Legal(p, c.side))) << c.what;
    if (c.moves[0]) {
      std::vector<std::string> want, got;
      for (Move m : ev) got.push_back(Names({m}));
      std::string s = c.moves;
      // Each move is four characters and a blank, hence the step of 5. A promotion such as b2a1q
      // has five characters and would not fit this table.
      for (size_t pos = 0; pos < s.size(); pos += 5) want.push_back(s.substr(pos, 4));
      std::sort(want.begin(), want.end());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, want) << c.what;
    }
  }
  // The rook on a1 checks along rank 1: the pawn takes it or blocks on b1,
  // both promoting; king moves come before blocks.
  const Position block = Pos("8/8/8/8/8/5K2/1p6/R6k b - - 0 1");
  int dc = -1;
  const std::vector<Move> ev = Evasions(block, BLACK, &dc);
  // Captures of the checker, king moves and blocks give 4 + 1 + 4 = 9 moves. The king cannot go to
  // g1, which the rook also covers once h1 is vacated, nor to g2 beside the white king.
  EXPECT_EQ(Names(ev), "b2a1q b2a1r b2a1b b2a1n h1h2 b2b1q b2b1r b2b1b b2b1n");
  ASSERT_EQ(ev.size(), 9u);
  // Index 5 is b2b1q, the first block, which takes nothing and so must not be a PCAPTURE.
  EXPECT_EQ(TypeOf(ev[5]), PROMOTION);
}

TEST(Evasions, NotInCheckGivesEveryLegalMove) {
  const Position p = Pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  int dc = -1;
  // Compared unsorted: with no check the order is that of the complete generator. Nothing is
  // pinned in the start position, so every move of All is legal here.
  EXPECT_EQ(Evasions(p, WHITE, &dc), All(p, WHITE));
  EXPECT_EQ(dc, 0);
}

TEST(QuiescenceGenerators, AdvancedPawnPushes) {
  // For White the border lies between e4e5, left out, and e5e6, listed; for Black e4e3 is already
  // listed. Steps to the last rank, c7c8 and b2b1, are left out as promotions.
  struct Case {
    const char* fen;
    Color side;
    const char* moves;
  } cases[] = {
      {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", WHITE, "e5e6"},
      {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", WHITE, ""},
      {"4k3/8/4p3/4P3/8/8/8/4K3 w - - 0 1", WHITE, ""},
      {"3rk3/2P5/8/1P6/8/8/8/4K3 w - - 0 1", WHITE, "b5b6"},   // c7-c8 is a promotion
      {"4k3/8/8/8/8/p6p/1p6/4K3 b - - 0 1", BLACK, "h3h2 a3a2"},  // highest target first
      {"4k3/8/8/8/4p3/8/8/4K3 b - - 0 1", BLACK, "e4e3"},
  };
  for (const Case& c : cases) {
    const Position p = Pos(c.fen);
    const std::vector<Move> moves = Gen(GenerateAdvancedPawnPushes, p, c.side);
    EXPECT_EQ(Names(moves), c.moves) << c.fen;
    for (Move m : moves) EXPECT_EQ(TypeOf(m), NORMAL);
  }
}

TEST(QuiescenceGenerators, DirectChecks) {
  const Position p = Pos("4k3/8/8/1N6/8/8/7K/R7 w - - 0 1");
  // Ordered by square number: the knight on b5 before the rook on a1, and the rook's a8 before e1.
  EXPECT_EQ(Names(Gen(GenerateDirectChecks, p, WHITE)), "b5c7 b5d6 a1a8 a1e1");
  // A blocked line gives no check.
  const Position q = Pos("4k3/4p3/8/8/8/8/7K/4R3 w - - 0 1");
  // The rook could take on e7 with check, but the list stays empty: that capture is not written by
  // this generator.
  EXPECT_EQ(Names(Gen(GenerateDirectChecks, q, WHITE)), "");
}

TEST(PseudoLegal, TableMovesAgainstTheCurrentPosition) {
  const Position p = Pos("r3k2r/pppq1ppp/2n1b3/3pP3/8/2N5/PPP2PPP/R3K2R w KQkq d6 0 1");
  const Move exd6 = Find(p, WHITE, "e5", "d6");
  ASSERT_EQ(TypeOf(exd6), ENPASSANT);
  EXPECT_TRUE(IsPseudoLegal(p, 0, exd6));
  for (Move m : All(p, WHITE)) EXPECT_TRUE(IsPseudoLegal(p, 0, m)) << Names({m});
  // IsPseudoLegal gets no colour and relies on the one in the move word, so Black's moves pass
  // although White is to move. En passant words are exempt, since the target d6 can serve only
  // White.
  for (Move m : All(p, BLACK)) EXPECT_TRUE(IsPseudoLegal(p, 0, m) || TypeOf(m) == ENPASSANT) << Names({m});
  // In the "promotion without a pawn" row a rook stands on a7 and the word says ROOK, yet it must
  // fail: that field names the new piece, and the origin has to hold a pawn. The "slider path
  // blocked" row fails on the pawn on d5, between e6 and c4.
  struct Case {
    const char* what;
    const char* fen;
    Move m;
  } rejected[] = {
      {"victim replaced by another type", "r3k2r/pppq1ppp/2n1b3/3nP3/8/2N5/PPP2PPP/R3K2R w KQkq - 0 1",
       EncodeMove(CAPTURE, D5, C3, KNIGHT, PAWN, WHITE)},
      {"slider path blocked", "r3k2r/pppq1ppp/2n1b3/3pP3/8/2N5/PPP2PPP/R3K2R w KQkq - 0 1",
       EncodeMove(NORMAL, C4, E6, BISHOP, KING, BLACK)},
      {"en passant state differs", "r3k2r/pppq1ppp/2n1b3/3pP3/8/2N5/PPP2PPP/R3K2R w KQkq - 0 1",
       EncodeMove(ENPASSANT, D6, E5, PAWN, KING, WHITE)},
      {"queen side castling with a man on b1", "r3k2r/pppq1ppp/2n1b3/3pP3/8/8/PPP2PPP/RN2K2R w KQkq - 0 1",
       EncodeMove(CASTLED_QS, C1, E1, KING, KING, WHITE)},
      {"castling without the right", "r3k2r/pppq1ppp/2n1b3/3pP3/8/8/PPP2PPP/R3K2R w Kkq - 0 1",
       EncodeMove(CASTLED_QS, C1, E1, KING, KING, WHITE)},
      {"man of the other colour on from", "r3k2r/pppq1ppp/2n1b3/3pP3/8/8/PPP2PPP/R3K2R w KQkq - 0 1",
       EncodeMove(NORMAL, E4, E5, PAWN, KING, BLACK)},
      {"empty from-square", "r3k2r/pppq1ppp/2n1b3/3pP3/8/8/PPP2PPP/R3K2R w KQkq - 0 1",
       EncodeMove(NORMAL, D3, D2, PAWN, KING, WHITE)},
      {"target occupied", "r3k2r/pppq1ppp/2n1b3/3pP3/8/8/PPP2PPP/R3K2R w KQkq - 0 1",
       EncodeMove(NORMAL, F2, E1, KING, KING, WHITE)},
      {"jump through a man", "r3k2r/pppq1ppp/2n1b3/3pP3/8/2N5/PPP2PPP/R3K2R w KQkq - 0 1",
       EncodeMove(PAWN_JUMP, C4, C2, PAWN, KING, WHITE)},
      {"promotion without a pawn", "4k3/R7/8/8/8/8/8/4K3 w - - 0 1", EncodeMove(PROMOTION, A8, A7, ROOK, KING, WHITE)},
      {"capture of a king", "4k2R/8/8/8/8/8/8/4K3 b - - 0 1", EncodeMove(CAPTURE, E8, H8, ROOK, KING, WHITE)},
      {"ill-formed word", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", EncodeMove(PAWN_JUMP, E3, E2, PAWN, KING, WHITE)},
  };
  for (const Case& c : rejected) EXPECT_FALSE(IsPseudoLegal(Pos(c.fen), 0, c.m)) << c.what;
  // The same words are accepted where they fit.
  EXPECT_TRUE(IsPseudoLegal(Pos("r3k2r/pppq1ppp/2n1b3/3pP3/8/2N5/PPP2PPP/R3K2R w KQkq - 0 1"), 0,
                            EncodeMove(CAPTURE, D5, C3, KNIGHT, PAWN, WHITE)));
  // Needs both the Q right and an empty b1; two rejected rows each take one of them away.
  EXPECT_TRUE(IsPseudoLegal(Pos("r3k2r/pppq1ppp/2n1b3/3pP3/8/8/PPP2PPP/R3K2R w KQkq - 0 1"), 0,
                            EncodeMove(CASTLED_QS, C1, E1, KING, KING, WHITE)));
  // The pawn on d5 still bars the way to c4, so the bishop goes to g4 over the empty f5 instead.
  EXPECT_TRUE(IsPseudoLegal(Pos("r3k2r/pppq1ppp/2n1b3/3pP3/8/2N5/PPP2PPP/R3K2R w KQkq - 0 1"), 0,
                            EncodeMove(NORMAL, G4, E6, BISHOP, KING, BLACK)));
}

TEST(LegalMoves, FilterKeepsOrderAndDropsSelfChecks) {
  // The e2 bishop is pinned by the rook on e7.
  const Position p = Pos("4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1");
  const std::vector<Move> legal = Legal(p, WHITE);
  // Every bishop move leaves the e-file and uncovers the rook, so none may remain.
  for (Move m : legal) EXPECT_NE(FromSq(m), E2);
  // Make changes q in place and Unmake must restore it before the next move is tried; p stays
  // untouched as the source of the list.
  Position q = p;
  std::vector<Move> filtered;
  for (Move m : All(p, WHITE)) {
    Make(q, 0, m);
    // Asked about White, the side that has just moved: a move is dropped when its own king is left
    // in check.
    if (!InCheck(q, WHITE)) filtered.push_back(m);
    Unmake(q, 0, m);
  }
  EXPECT_EQ(legal, filtered);
  // The equality above would also hold if nothing had been dropped, so the list must have become
  // shorter.
  EXPECT_LT(legal.size(), All(p, WHITE).size());
}
