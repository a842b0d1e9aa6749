// FEN text: every rejection code the reader can give, the messages, the
// position check, and writing back what was read.
#include "board_test_util.h"

using namespace board_test;

TEST(FenReader, ErrorCodes) {
  InitTables();  // the reader builds the position to test for check
  // Numbers in the placement are jumps in a running count of squares. In the accepted
  // 4k3/32/8/8/4K3 the count goes 8, 40, 48, 56, 64. A 12 is no multiple of eight and gives 9; in
  // 4K2/2 the count goes from 63 to 65 and gives 11.
  struct Case {
    const char* fen;
    // 0 means accepted. Pawns on an end rank have four codes, by colour and rank: White's give 14
    // on rank 1 and 16 on rank 8, Black's 17 and 15. Codes 18 and 19 depend on the side to move,
    // whose opponent may not be in check.
    int code;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
      {"", 1},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", 2},
      {"4k3/8/8/8/8/8/8/4K3", 2},
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", 3},
      {"4k3/8/8/8/8/8/8/4K3 wb - - 0 1", 3},
      {"4k3/8/8/8/8/8/8/4K3 w KQkqK - 0 1", 4},
      {"r3k2r/8/8/8/8/8/7R/R3K3 w KQ - 0 1", 4},   // no rook on the king's right
      {"r3k2r/8/8/8/8/8/4K3/R6R w K - 0 1", 4},    // the king is off its back rank
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kx - 0 1", 4},
      {"4k3/8/8/8/8/8/8/4K3 w - e4 0 1", 5},
      {"4k3/8/8/8/8/8/8/4K3 w - e 0 1", 5},
      {"4k3/8/8/8/8/8/8/4K3 w - i3 0 1", 5},
      {"4k3/8/8/8/8/8/8/4K3 w - e3x 0 1", 5},
      {"4k3/8/8/8/8/8/8/4K3 w - - 101 1", 6},
      {"4k3/8/8/8/8/8/8/4K3 w - - x 1", 6},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", 7},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 -3", 7},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 99999999999", 7},
      {"4k3/123/8/8/8/8/4K3 w - - 0 1", 8},
      {"4k3/12/8/8/8/8/8/4K3 w - - 0 1", 9},
      {"4k3/8/8/8/8/8/8/4K3/16 w - - 0 1", 10},
      {"4k3/8/8/8/8/8/8/4K2/2 w - - 0 1", 11},
      {"4k3/8/8/8/8/8/8/4K3/1 w - - 0 1", 11},
      {"4k3/8/8/8/8/8/8/4K2x w - - 0 1", 12},
      {"4k3/9/8/8/8/8/8/4K3 w - - 0 1", 12},
      {"4k3/8/8/8/8/8/8/4K3P w - - 0 1", 13},
      {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", 13},
      {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", 14},
      {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", 17},
      {"p3k3/8/8/8/8/8/8/4K3 w - - 0 1", 15},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", 16},
      {"4k3/8/8/8/8/8/8/r3K3 b - - 0 1", 18},
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 0},
      {"R3k3/8/8/8/8/8/8/4K3 w - - 0 1", 19},
      {"8/8/8/8/8/8/8/8 w - - 0 1", 20},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", 21},
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", 22},
      {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", 23},
      {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", 24},
      {"3kk3/8/8/8/8/8/8/4K3 w - - 0 1", 25},
      // Accepted corner cases.
      {"4k3/32/8/8/4K3 w - - 0 1", 0},                     // a two-digit jump over ranks
      {"4k3/8/8/8/8/8/8/4K3 w - e3 0 1", 0},               // e.p. square with no pawn
      {"4k3/8/8/8/8/8/8/4K3 W - E6 99 1", 0},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1 extra fields", 0},
      {"4k3/8/8/8/8/8/8/4K3 w -KQ - 0 1", 0},              // "-" ends the field
      {"4k3/8/8/8/8/8/8/4K3\tw\t-\t-\t0\t1\r\n", 0},
  };
  for (const Case& c : cases) {
    // A fresh record for each text, so nothing read from one case can help the next.
    GamePosition g;
    EXPECT_EQ(ReadFen(c.fen, g), c.code) << c.fen;
  }
  GamePosition g;
  // A null pointer is reported like an empty text, with code 1.
  EXPECT_EQ(ReadFen(nullptr, g), 1);
}

TEST(FenReader, FillsTheRecord) {
  const GamePosition g = Game("r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 12 34");
  EXPECT_EQ(g.side, WHITE);
  // Capital letters are White's rights and small ones Black's, so Kq is White's king side and
  // Black's queen side.
  EXPECT_EQ(g.castle, CASTLE_WK | CASTLE_BQ);
  EXPECT_EQ(g.ep_square, D6);
  EXPECT_EQ(g.fifty, 12);
  EXPECT_EQ(g.fullmove, 34);
  // The text has no field for the move, the score or the repetitions, so the reader must set these
  // three to zero itself.
  EXPECT_EQ(g.move, 0u);
  EXPECT_EQ(g.score, 0);
  EXPECT_EQ(g.repetitions, 0);
  EXPECT_EQ(g.bb[WHITE][ROOK], SquareBB(A1) | SquareBB(H1));
  EXPECT_EQ(g.bb[BLACK][PAWN], SquareBB(D5));
  Position p;
  BuildPosition(g, p);
  // The stored key must equal one computed afresh from the rebuilt board, the same castling rights
  // and the value that goes with this text's remaining state.
  EXPECT_EQ(g.key, ComputeKey(p.board, CASTLE_WK | CASTLE_BQ, 0x0B));
  // Text past 127 characters is cut, so the sixth field goes missing.
  const std::string long_text = "4k3/8/8/8/8/8/8/4K3 w - - 0" + std::string(110, ' ') + "1";
  // The text before the blanks has 27 characters, so with 110 blanks the final 1 is character 138.
  // Ninety-nine blanks would put it at 127, just inside the limit. After the cut five fields
  // remain, which gives code 2.
  GamePosition cut;
  EXPECT_EQ(ReadFen(long_text.c_str(), cut), 2);
}

TEST(FenReader, Messages) {
  struct Case {
    int code;
    const char* message;
  } cases[] = {
      {1, "too many fields."},
      {2, "fields missing."},
      {5, "en'passant field wrong."},
      {9, "\n\nA number jump that was NOT a multiple of eight\nwas encountered."},
      {11, "\n\nLast number encountered pushed the square\ncount over sixty-four."},
      {13, "number of squares processed not equal to sixty-four."},
      {19, "\n\nWhite has the right to move, but the black king\nis in check and could be illegally captured."},
      {20, "the white king is missing."},
      {25, "more than one black king found."},
  };
  for (const Case& c : cases) {
    // One text is used with every code, which shows that the message follows from the code and not
    // from reading the text again. The text ends in a newline that must not appear inside the
    // angle brackets.
    const std::string text = Captured([&] { PrintFenError("8/8 w - - 0 1\n", c.code); });
    EXPECT_EQ(text, std::string("\nERROR- FEN position <8/8 w - - 0 1> incorrect...\nIllegal FEN position- ") +
                        c.message + "\n");
  }
}

TEST(FenCheck, PositionCodes) {
  struct Case {
    const char* fen;
    // 50 means the position passes. The failure codes start at 51, apart from the reader's own
    // codes, which go up to 25 here.
    int code;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 50},
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 50},  // the side to move may be in check
      // En passant squares: only where the side not to move just stepped two.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 50},
      {"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2", 50},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", 60},  // White to move
      {"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR b KQkq c6 0 2", 60},  // Black to move
      {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", 60},                               // no pawn on e4
      {"4k3/8/8/8/3p4/8/8/4K3 b - d3 0 1", 60},                              // a Black pawn
      {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3 0 1", 60},                            // e3 taken
      {"4k3/8/8/8/4P3/8/4N3/4K3 b - e3 0 1", 60},                            // e2 taken
  };
  // Game has to accept these texts first. The reader takes an en passant square with no pawn
  // behind it, so it is this check that refuses it, with 60.
  for (const Case& c : cases) EXPECT_EQ(CheckGamePosition(Game(c.fen)), c.code) << c.fen;
  // Records the reader refuses, built by hand.
  struct Edit {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each changes the
    // record it is given.
    void (*edit)(GamePosition&);
    int code;
  } edits[] = {
      {"no white king", [](GamePosition& g) { g.bb[WHITE][KING] = 0; }, 51},
      {"two white kings", [](GamePosition& g) { g.bb[WHITE][KING] |= SquareBB(A1); }, 52},
      {"white pawn on rank 8", [](GamePosition& g) { g.bb[WHITE][PAWN] |= SquareBB(A8); }, 53},
      {"white pawn on rank 1", [](GamePosition& g) { g.bb[WHITE][PAWN] |= SquareBB(A1); }, 53},
      {"nine white pawns", [](GamePosition& g) { g.bb[WHITE][PAWN] |= 0xFF0000000000ULL | SquareBB(A4); }, 54},
      {"no black king", [](GamePosition& g) { g.bb[BLACK][KING] = 0; }, 55},
      {"two black kings", [](GamePosition& g) { g.bb[BLACK][KING] |= SquareBB(A8); }, 56},
      {"black pawn on rank 1", [](GamePosition& g) { g.bb[BLACK][PAWN] |= SquareBB(H1); }, 57},
      {"nine black pawns", [](GamePosition& g) { g.bb[BLACK][PAWN] |= 0xFF00ULL | SquareBB(A5); }, 58},
      {"side not to move in check", [](GamePosition& g) { g.bb[WHITE][ROOK] = SquareBB(E4); }, 59},
      {"black to move, white in check", [](GamePosition& g) { g.side = BLACK; g.bb[BLACK][ROOK] = SquareBB(E4); }, 59},
  };
  for (const Edit& e : edits) {
    // Each edit starts again from two bare kings, so it breaks one rule at a time. The pawn masks
    // set a full rank of eight and one square outside it, making nine with none on an end rank,
    // where 53 or 57 would apply instead.
    GamePosition g = Game("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // The edits change piece sets or the side to move and leave the key as it was read, so the
    // record no longer matches its key when it is checked.
    e.edit(g);
    EXPECT_EQ(CheckGamePosition(g), e.code) << e.what;
  }
}

TEST(FenWriter, RoundTrips) {
  const char* texts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
      "4k3/8/8/8/8/8/8/4K3 b - - 99 999",
      "r3k3/8/8/8/8/8/8/4K2R b Kq e3 7 40",
  };
  // Equality with the input needs it to be in standard form already, with castling letters in KQkq
  // order and single blanks. The last text has an en passant square without a pawn, which must be
  // written back all the same.
  for (const char* text : texts) EXPECT_EQ(WriteFen(Game(text)), text);
  // Accepted variants are written in the standard form.
  EXPECT_EQ(WriteFen(Game("4k3/32/8/8/4K3 W - E6 5 12")), "4k3/8/8/8/8/8/8/4K3 w - e6 5 12");
  // A half-move clock out of range is left out, and the move number with it.
  GamePosition g = Game("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  // The clock is what shortens the text: 99 is written in the table above, 100 is not. The move
  // number 1000 is no obstacle in itself, as the loop below writes it with a clock of 0.
  g.fifty = 100;
  g.fullmove = 1000;
  EXPECT_EQ(WriteFen(g), "4k3/8/8/8/8/8/8/4K3 w - -");
  // Any move number the reader takes is written, so the text reads back.
  for (const char* text : {"4k3/8/8/8/8/8/8/4K3 w - - 0 1000", "4k3/8/8/8/8/8/8/4K3 b - - 12 2147483647"}) {
    // 2147483647 is the largest 32-bit signed value, so it covers the upper end of what an int can
    // hold.
    const std::string written = WriteFen(Game(text));
    EXPECT_EQ(written, text);
    GamePosition again;
    // Reading the result again shows that the writer gives the reader nothing it would refuse,
    // even at that limit.
    EXPECT_EQ(ReadFen(written.c_str(), again), 0) << written;
  }
}
