// Move notation: the SAN writer with disambiguation and check marks, the
// coordinate writer, the comparison form, and the move reader's forms.
#include "board_test_util.h"
#include "engine/notation.h"

using namespace board_test;

namespace {

// Looks the move up by its squares for the side to move in the FEN and returns its SAN text. A
// promo of -1 stands for a move that does not promote.
std::string San(const char* fen, const char* from, const char* to, int promo = -1) {
  Position p = Pos(fen);
  const Move m = Find(p, Color(Game(fen).side), from, to, promo);
  // ASSERT_NE would not compile here, because it returns void from a function that has a result. A
  // failed lookup is therefore only recorded, with the FEN and squares that caused it.
  EXPECT_NE(m, 0u) << fen << " " << from << to;
  return MoveToSan(p, m);
}

// The move the reader finds for `text`, as from-to squares, or "" for none.
std::string Read(const char* fen, const char* text) {
  const GamePosition g = Game(fen);
  Move m = 0;
  // A rejected text becomes "", so one expected string per table row covers both outcomes.
  if (!ParseMove(g, Color(g.side), text, &m)) return "";
  // Names adds the promotion letter to the squares, as in a7a8q, so a reader that picks the wrong
  // promotion piece fails the comparison.
  return Names({m});
}

}  // namespace

// A pawn capture starts with the file it left, so e4 takes d5 is "exd5", and en passant looks like
// any other pawn capture. In the bxa8=R+ row the new rook checks along the empty squares b8 to d8,
// while a knight on b8 does not reach e8 and gets no mark.
TEST(SanWriter, EveryMoveType) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    int promo;
    const char* san;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2", "e3", -1, "e3"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2", "e4", -1, "e4"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1", "f3", -1, "Nf3"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4", "d5", -1, "exd5"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", -1, "exd6"},
      {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", "e1", "d2", -1, "Kd2"},
      {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1", "d2", -1, "Kxd2"},
      {"4k3/8/8/8/8/8/3r4/B3K3 w - - 0 1", "a1", "c3", -1, "Bc3"},
      {"4k3/8/8/8/8/8/3r4/4K2Q w - - 0 1", "h1", "h3", -1, "Qh3"},
      {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", "b8", KNIGHT, "b8=N"},
      {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", "a8", ROOK, "bxa8=R+"},
      {"4k3/8/8/8/8/8/6p1/4K2R b - - 0 1", "g2", "h1", BISHOP, "gxh1=B"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "g1", -1, "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "c8", -1, "O-O-O"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(San(c.fen, c.from, c.to, c.promo), c.san) << c.fen << " " << c.from << c.to;
}

// The mark depends on the position after the move, not on the moved piece alone. Castling long
// gives "O-O-O+" only with the king on d8, facing the rook's new square d1. In the exd6+ row both
// pawns leave the fifth rank at once, which opens the line from the rook on a5 to the king on h5.
TEST(SanWriter, CheckMarks) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    int promo;
    const char* san;
  } cases[] = {
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8", QUEEN, "a8=Q+"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8", KNIGHT, "a8=N"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1", "a8", -1, "Ra8+"},  // mate: also "+"
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "c1", -1, "O-O-O"},
      {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1", "c1", -1, "O-O-O+"},
      {"4k3/8/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5", "d6", -1, "exd6"},
      {"8/8/8/R2pP2k/8/8/8/4K3 w - d6 0 1", "e5", "d6", -1, "exd6+"},  // discovered along the rank
      {"4k3/8/8/8/8/8/4B3/4R1K1 w - - 0 1", "e2", "b5", -1, "Bb5+"},   // discovered and direct
  };
  for (const Case& c : cases) EXPECT_EQ(San(c.fen, c.from, c.to, c.promo), c.san) << c.fen;
  Position p = Pos("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  const Move m = Find(p, WHITE, "a7", "a8", QUEEN);
  // The same move is "a8=Q+" in the table above; this variant leaves the mark off.
  EXPECT_STREQ(MoveToSanNoCheck(p, m), "a8=Q");
  // The trial make leaves the caller's position and per-ply state alone.
  const Position before = p;
  // The result is dropped on purpose: the call runs only for its effect on p, which was copied
  // just before.
  MoveToSan(p, m);
  // Comparing the whole object catches any field that is changed and not restored, without naming
  // the fields here.
  EXPECT_EQ(0, std::memcmp(&p, &before, sizeof p));
}

// The writer tries the file letter first, then the rank digit, then both. With queens on e4, h4
// and h1 all reaching e1, the e4 queen is alone on its file (Qee1), the h1 queen shares its file
// but not its rank (Q1e1), and the h4 queen shares both (Qh4e1). A rival counts only if its move
// is legal, so the knight pinned on f3 leaves the other one as plain Nd2.
TEST(SanWriter, Disambiguation) {
  struct Case {
    // Printed on failure, since several rows share one FEN and differ only in the piece that
    // moves.
    const char* what;
    const char* fen;
    const char* from;
    const char* to;
    const char* san;
  } cases[] = {
      {"two knights reach d2", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1", "d2", "Nbd2"},
      {"the other knight is pinned", "4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "b1", "d2", "Nd2"},
      {"the pinned knight itself", "4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "f3", "d2", "Nfd2"},
      {"rooks on one file", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1", "a3", "R1a3"},
      {"rooks on one file, upper", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5", "a3", "R5a3"},
      {"three queens", "8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1", "h4", "e1", "Qh4e1"},
      {"three queens, e4", "8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1", "e4", "e1", "Qee1"},
      {"three queens, h1", "8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1", "h1", "e1", "Q1e1"},
      {"capture with disambiguation", "4k3/8/8/3p4/8/2N1N3/8/4K3 w - - 0 1", "c3", "d5", "Ncxd5"},
      {"a blocked rook does not count", "4k3/8/8/8/8/8/8/R2BK2R w - - 0 1", "h1", "f1", "Rf1"},
      {"black rooks on one rank", "r6r/4k3/8/8/8/8/8/4K3 b - - 0 1", "a8", "d8", "Rad8"},
  };
  // The row with the pinned knight asks for a move that exposes its own king, so the lookup has to
  // find illegal moves too, and the writer has to name them.
  for (const Case& c : cases) EXPECT_EQ(San(c.fen, c.from, c.to), c.san) << c.what;
  Position p = Pos("4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1");
  // The prefix is the piece letter plus any disambiguation, without the target square. Both
  // knights reach d2, giving "Nb", but only the one on f3 reaches h4, giving "N".
  EXPECT_STREQ(SanPrefix(p, Find(p, WHITE, "b1", "d2")), "Nb");
  EXPECT_STREQ(SanPrefix(p, Find(p, WHITE, "f3", "h4")), "N");
}

// The moves are encoded by hand with no position, so the text must come from the move alone. The
// target square is passed before the origin, and a promotion carries the new piece where other
// moves carry the moving one. KING fills the captured slot when nothing is taken there; en passant
// has it too and still prints "x", so the sign follows the move type.
TEST(CoordinateWriter, Forms) {
  struct Case {
    Move m;
    const char* text;
  } cases[] = {
      {EncodeMove(PAWN_JUMP, E4, E2, PAWN, KING, WHITE), "e2-e4"},
      {EncodeMove(CAPTURE, D5, E4, PAWN, PAWN, WHITE), "e4xd5"},
      {EncodeMove(ENPASSANT, D6, E5, PAWN, KING, WHITE), "e5xd6"},
      {EncodeMove(PROMOTION, E8, E7, QUEEN, KING, WHITE), "e7-e8=Q"},
      {EncodeMove(PCAPTURE, A1, B2, KNIGHT, ROOK, BLACK), "b2xa1=N"},
      {EncodeMove(CASTLED_KS, G1, E1, KING, KING, WHITE), "e1-g1"},
      {EncodeMove(CASTLED_QS, C8, E8, KING, KING, BLACK), "e8-c8"},
  };
  for (const Case& c : cases) EXPECT_STREQ(MoveToCoordinate(c.m), c.text);
}

// Blanks, "x", "-", "=", "+" and "#" are dropped and letters are raised to upper case, except a
// lower-case b. That exception keeps the pawn capture bxc3 ("bC3") apart from the bishop capture
// Bxc3 ("BC3"). Other signs stay, such as "!" and the dots of "e.p.".
TEST(MoveText, ComparisonForm) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"exd5", "ED5"},     {"EXD5", "ED5"},  {"e x d5+", "ED5"}, {"Nbxd7", "NbD7"}, {"O-O", "OO"},
      {"e8=Q", "E8Q"},     {"  \tNf3\r\n", "NF3"}, {"Bxc3#", "BC3"}, {"bxc3", "bC3"}, {"e4!", "E4!"},
      {"Pe5xd5 e.p.", "PE5D5E.P."}, {"", ""},
  };
  for (const Case& c : cases) {
    // The text is rewritten in place, so each literal is first copied into a writable buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%s", c.in);
    NormalizeMoveText(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

// Case is ignored except where b could mean a file or a bishop: bc3 is the pawn and Bc3 the
// bishop. A pawn reaching the last rank must name its piece, so a8 and a7a8 match nothing. The en
// passant text "Pe5xd5 e.p." gives the square of the captured pawn, yet the move found ends on d6.
TEST(MoveReader, AcceptedForms) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  struct Case {
    const char* fen;
    const char* text;
    const char* move;  // "" when the text is not a move
  } cases[] = {
      {start, "e2e4", "e2e4"},  {start, "e4", "e2e4"},    {start, "Pe2-e4", "e2e4"}, {start, "E4", "e2e4"},
      {start, "pe2e4", "e2e4"}, {start, "Pee4", "e2e4"},  {start, "P2e4", "e2e4"},   {start, "e2-e4", "e2e4"},
      {start, "Nf3", "g1f3"},   {start, "Ng1f3", "g1f3"}, {start, "Ngf3", "g1f3"},   {start, "N1f3", "g1f3"},
      {start, "g1f3", "g1f3"},  {start, "Ng1-f3", "g1f3"}, {start, "nf3", "g1f3"},   {start, "Nf3+", "g1f3"},
      {start, "e5", ""},        {start, "Nf4", ""},       {start, "e4!", ""},        {start, "", ""},
      {start, "xyz", ""},       {start, "O-O", ""},
      {"4k3/8/8/8/8/2n5/1P1B4/4K3 w - - 0 1", "bxc3", "b2c3"},
      {"4k3/8/8/8/8/2n5/1P1B4/4K3 w - - 0 1", "Bxc3", "d2c3"},
      {"4k3/8/8/8/8/2n5/1P1B4/4K3 w - - 0 1", "bc3", "b2c3"},
      {"4k3/8/8/8/8/2n5/1P1B4/4K3 w - - 0 1", "Bc3", "d2c3"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "Pe5xd5 e.p.", "e5d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "e5d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "ed6", "e5d6"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8=Q", "a7a8q"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8Q", "a7a8q"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", "a7a8q"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8=N", "a7a8n"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8", ""},
      // Coordinate promotions as interfaces send them: any piece, either case.
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", "a7a8b"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8B", "a7a8b"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8=b", "a7a8b"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", "a7a8r"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8R", "a7a8r"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", "a7a8n"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8Q", "a7a8q"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8k", ""},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8p", ""},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8b", "a7b8b"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "axb8=B", "a7b8b"},
      {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1b", "a2a1b"},
      // A pawn on the b-file next to a bishop: b-words stay SAN.
      {"2n1k3/1P6/8/8/8/8/8/B3K3 w - - 0 1", "bxc8=B", "b7c8b"},
      {"2n1k3/1P6/8/8/8/8/8/B3K3 w - - 0 1", "b7c8b", "b7c8b"},
      {"2n1k3/1P6/8/8/8/8/8/B3K3 w - - 0 1", "b7b8b", "b7b8b"},
      {"2n1k3/1P6/8/8/8/8/8/B3K3 w - - 0 1", "Bb2", "a1b2"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "OO", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", "e8c8"},
      // With only queen-side castling legal, a typed king-side castling is not read as it.
      {"r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1", "O-O", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1", "O-O-O", "e1c1"},
      // A move that leaves the own king in check is not a move, whatever its form.
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "Bd3", ""},
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", ""},
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "Kd1", "e1d1"},
      // Ambiguous short forms match nothing; the disambiguated ones do.
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", ""},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2", "b1d2"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nfd2", "f3d2"},
      {"4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "Nd2", "b1d2"},
  };
  // The brackets keep an empty text visible in the failure message.
  for (const Case& c : cases) EXPECT_EQ(Read(c.fen, c.text), c.move) << c.fen << " [" << c.text << "]";
}

TEST(MoveReader, MatchesTextForEveryLegalMoveInItsOwnForms) {
  // Each legal move's SAN, long and coordinate forms read back as that move.
  for (const char* fen : TestFens()) {
    // The reader works from g while the generator and the SAN writer work from p, so both are
    // built from the same FEN.
    const GamePosition g = Game(fen);
    Position p;
    BuildPosition(g, p);
    for (Move m : Legal(p, Color(g.side))) {
      const std::string san = MoveToSan(p, m);
      Move read = 0;
      ASSERT_TRUE(ParseMove(g, Color(g.side), san.c_str(), &read)) << fen << " " << san;
      // This compares the whole encoded move, so a wrong type, captured piece or promotion fails
      // even when the squares agree.
      EXPECT_EQ(read, m) << fen << " " << san;
      const std::string coordinate = MoveToCoordinate(m);
      // The assertion matters here: read still holds m from the SAN pass, so a failed second parse
      // could slip through the comparison below.
      ASSERT_TRUE(ParseMove(g, Color(g.side), coordinate.c_str(), &read)) << fen << " " << coordinate;
      EXPECT_EQ(read, m) << fen << " " << coordinate;
    }
  }
}
