// The move word: encoding, the well-formedness test and the diagnostic
// printer.
#include "board_test_util.h"

using namespace board_test;

// Pins the bit layout of a move word and checks the functions that read one. The tables build
// words with EncodeMove, whose arguments run type, target, origin, piece, captured piece, colour,
// and hand them to the field readers, IsWellFormed or PrintMove. No position is involved, so a
// word is judged by its own fields. Words with no recorded victim carry KING, value 0, as the
// captured piece, and a promotion carries the new piece in the piece field.
TEST(MoveWord, EncodesFieldsInTheirBits) {
  struct Case {
    Move word;
    // The literals fix the layout from the lowest bit up: type 3 bits, target 6, origin 6, piece
    // 3, captured piece 3, colour at bit 21. 0x000A1207 splits into 7 for PCAPTURE, 0 for a8, 9
    // for b7, 4 for KNIGHT and 2 for ROOK.
    Move expected;
  } cases[] = {
      {EncodeMove(PAWN_JUMP, E4, E2, PAWN, KING, WHITE), 0x0002E923},
      {EncodeMove(CASTLED_KS, G8, E8, KING, KING, BLACK), 0x00200831},
      {EncodeMove(PCAPTURE, A8, B7, KNIGHT, ROOK, WHITE), 0x000A1207},
  };
  for (const Case& c : cases) EXPECT_EQ(c.word, c.expected);
  // Piece and captured piece differ here, so readers that mixed up the two fields would fail.
  const Move m = EncodeMove(PCAPTURE, A8, B7, KNIGHT, ROOK, WHITE);
  EXPECT_EQ(TypeOf(m), PCAPTURE);
  EXPECT_EQ(ToSq(m), A8);
  EXPECT_EQ(FromSq(m), B7);
  EXPECT_EQ(PieceOf(m), KNIGHT);
  EXPECT_EQ(CapturedOf(m), ROOK);
  EXPECT_EQ(ColorOf(m), WHITE);
}

TEST(MoveWord, WellFormedness) {
  // Well-formed is weaker than playable: the NORMAL and CAPTURE rows pass whatever the geometry,
  // even a knight from a1 to h8. Castling, jumps, en passant and promotions have their squares
  // checked against the colour. Values 6 and 7 fit the three-bit field but name no piece.
  struct Case {
    const char* what;
    Move m;
    bool ok;
  } cases[] = {
      {"zero word", 0, false},
      {"from equals to", EncodeMove(NORMAL, E4, E4, QUEEN, KING, WHITE), false},
      {"normal, any piece", EncodeMove(NORMAL, H8, A1, KNIGHT, KING, WHITE), true},
      {"capture, any piece", EncodeMove(CAPTURE, A1, H8, PAWN, QUEEN, BLACK), true},
      {"white O-O", EncodeMove(CASTLED_KS, G1, E1, KING, KING, WHITE), true},
      {"O-O to c1", EncodeMove(CASTLED_KS, C1, E1, KING, KING, WHITE), false},
      {"black O-O on rank 1", EncodeMove(CASTLED_KS, G1, E1, KING, KING, BLACK), false},
      {"black O-O-O", EncodeMove(CASTLED_QS, C8, E8, KING, KING, BLACK), true},
      {"white O-O-O to g1", EncodeMove(CASTLED_QS, G1, E1, KING, KING, WHITE), false},
      {"jump e2-e4", EncodeMove(PAWN_JUMP, E4, E2, PAWN, KING, WHITE), true},
      {"jump e2-e3", EncodeMove(PAWN_JUMP, E3, E2, PAWN, KING, WHITE), false},
      {"black jump d7-d5", EncodeMove(PAWN_JUMP, D5, D7, PAWN, KING, BLACK), true},
      {"white e.p. e5xd6", EncodeMove(ENPASSANT, D6, E5, PAWN, KING, WHITE), true},
      {"white e.p. e5-e4", EncodeMove(ENPASSANT, E4, E5, PAWN, KING, WHITE), false},
      {"white e.p. backwards", EncodeMove(ENPASSANT, D4, E5, PAWN, KING, WHITE), false},
      {"black e.p. d4xe3", EncodeMove(ENPASSANT, E3, D4, PAWN, KING, BLACK), true},
      {"white promotion b7-b8", EncodeMove(PROMOTION, B8, B7, QUEEN, KING, WHITE), true},
      {"black promotion b7-b8", EncodeMove(PROMOTION, B8, B7, QUEEN, KING, BLACK), false},
      {"black promotion b2-b1", EncodeMove(PROMOTION, B1, B2, ROOK, KING, BLACK), true},
      {"white capture-promotion from rank 6", EncodeMove(PCAPTURE, B7, A6, QUEEN, ROOK, WHITE), false},
      {"white promotion to a bishop", EncodeMove(PROMOTION, B8, B7, BISHOP, KING, WHITE), true},
      {"black capture-promotion to a knight", EncodeMove(PCAPTURE, A1, B2, KNIGHT, ROOK, BLACK), true},
      {"promotion to a king", EncodeMove(PROMOTION, B8, B7, KING, KING, WHITE), false},
      {"promotion to a pawn", EncodeMove(PROMOTION, B8, B7, PAWN, KING, WHITE), false},
      {"promotion to piece 7", EncodeMove(PROMOTION, B8, B7, PieceType(7), KING, WHITE), false},
      {"capture-promotion to piece 6", EncodeMove(PCAPTURE, A8, B7, PieceType(6), ROOK, WHITE), false},
      {"normal move of piece 7", EncodeMove(NORMAL, H8, A1, PieceType(7), KING, WHITE), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWellFormed(c.m), c.ok) << c.what;
}

TEST(MoveWord, PrintedDescriptions) {
  // The zero word has equal squares too, yet prints "Empty move", so that case must be tested
  // before FROM equals TO. The 36 in that error is e4 counted from a8 = 0: four full ranks of 8,
  // plus 4 for the e-file.
  struct Case {
    Move m;
    const char* text;
  } cases[] = {
      {0, "Empty move"},
      {EncodeMove(PAWN_JUMP, E4, E2, PAWN, KING, WHITE), "White PAWN_JUMP:  e2 to e4"},
      {EncodeMove(NORMAL, F3, G1, KNIGHT, KING, WHITE), "White NORMAL:     Knight moved from g1 to f3"},
      {EncodeMove(CASTLED_QS, C8, E8, KING, KING, BLACK), "Black CASTLED_QS: castled queenside"},
      {EncodeMove(CASTLED_KS, G1, E1, KING, KING, WHITE), "White CASTLED_KS: castled kingside"},
      {EncodeMove(CAPTURE, D5, E4, PAWN, PAWN, WHITE), "White CAPTURE:    Pawn captured Pawn (e4 to d5)"},
      {EncodeMove(ENPASSANT, E3, D4, PAWN, KING, BLACK), "Black ENPASSANT:  d4 to e3"},
      {EncodeMove(PROMOTION, A1, A2, KNIGHT, KING, BLACK), "Black PROMOTION:  a2 to a1 promoted to Knight"},
      {EncodeMove(PCAPTURE, A8, B7, QUEEN, ROOK, WHITE), "White PCAPTURE:   b7 to a8 promoted to Queen captured Rook"},
      {EncodeMove(NORMAL, E4, E2, PieceType(6), KING, WHITE), "White  ERROR-->No piece specified"},
      {EncodeMove(CAPTURE, E4, E2, QUEEN, PieceType(7), WHITE), "White  ERROR CAPTURE -->No captured piece specified"},
      {EncodeMove(PCAPTURE, E8, D7, QUEEN, PieceType(6), WHITE), "White  ERROR PCAPTURE -->No captured piece specified"},
      {EncodeMove(NORMAL, E4, E4, QUEEN, KING, BLACK), "Black  ERROR-> FROM equals TO, value= 36"},
  };
  for (const Case& c : cases) EXPECT_EQ(Captured([&] { PrintMove(c.m); }), c.text);
}

// The corners fix the direction of the square table: a8 is 0, h8 is 7, a1 is 56 and h1 is 63. A
// table filled from a1 upwards would fail at the first line.
TEST(MoveWord, NameTables) {
  EXPECT_STREQ(kSquareName[A8], "a8");
  EXPECT_STREQ(kSquareName[H8], "h8");
  EXPECT_STREQ(kSquareName[A1], "a1");
  EXPECT_STREQ(kSquareName[H1], "h1");
  EXPECT_STREQ(kSquareName[E4], "e4");
  EXPECT_STREQ(kPieceName[KNIGHT], "Knight");
  EXPECT_EQ(kPieceLetter[BISHOP], 'B');
}
