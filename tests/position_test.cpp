// The position record: building from and storing to game records, the
// derived counters, the Zobrist keys (full and incremental), the board
// diagram and the consistency check.
#include <set>

#include "board_test_util.h"
#include "engine/perft.h"

using namespace board_test;

// Both sides have the same men, so material, the balance between them, is 0. piece_material leaves
// the pawns out: queen 9, two rooks 10 and four minors 12 make 31.
TEST(PositionBuild, StartPositionCounters) {
  const Position p = Pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(p.material, 0);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(p.piece_material[c], 31);
    EXPECT_EQ(p.officer_count[c], 7);
    EXPECT_EQ(p.minor_count[c], 4);
    // The five bits stand for the five kinds of men other than the king. A king has no bit and a
    // count of 0, though king_sq and the board do hold it.
    EXPECT_EQ(p.present[c], 0x1F);
    EXPECT_EQ(p.count[PAWN][c], 8);
    EXPECT_EQ(p.count[QUEEN][c], 1);
    EXPECT_EQ(p.count[KING][c], 0);
    EXPECT_EQ(p.castled[c], 0);
  }
  EXPECT_EQ(p.pawn_count, 16);
  EXPECT_EQ(p.men_count, 32);
  EXPECT_EQ(p.king_sq[WHITE], E1);
  EXPECT_EQ(p.king_sq[BLACK], E8);
  EXPECT_EQ(p.castle_rights[0], 0x0F);
  EXPECT_EQ(p.board[D1], BoardCode(WHITE, QUEEN));
  EXPECT_EQ(p.board[G8], BoardCode(BLACK, KNIGHT));
  EXPECT_EQ(p.board[E4], EMPTY);
  EXPECT_EQ(p.occupied, 0xFFFF00000000FFFFULL);
  EXPECT_EQ(p.rooks_queens_bb[WHITE], SquareBB(A1) | SquareBB(D1) | SquareBB(H1));
  EXPECT_EQ(p.bishops_queens_bb[BLACK], SquareBB(C8) | SquareBB(D8) | SquareBB(F8));
  // bb_index turns a board code into 2 * type + colour, the flat place of piece_bb[type][colour].
  // For a black rook that is 2 * ROOK + 1.
  EXPECT_EQ(p.bb_index[BoardCode(BLACK, ROOK)], 2u * ROOK + 1);
  EXPECT_EQ(p.bb_index[EMPTY], 0u);
  EXPECT_TRUE(PositionIsConsistent(p));
}

// The state byte holds 8 plus the file, in the high nibble for a square on rank 3 and in the low
// nibble for rank 6. E3 gives 8 + 4 = 0xC, hence 0xC0; D6 gives 8 + 3 = 0x0B. The 8 keeps the
// a-file apart from "no en passant", which is 0.
TEST(PositionBuild, EnPassantStateFromSquare) {
  struct Case {
    int square;
    int state;
  } cases[] = {{0, 0}, {E3, 0xC0}, {D6, 0x0B}, {A6, 0x08}, {H3, 0xF0}, {E4, 0}, {A8, 0}};
  for (const Case& c : cases) {
    GamePosition g = Game("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // Set by hand on a board with bare kings, so BuildPosition has to map the square from its rank
    // and file alone, with no pawn to look at.
    g.ep_square = c.square;
    Position p;
    BuildPosition(g, p);
    EXPECT_EQ(p.ep_state[0], c.state) << c.square;
    // Squares off ranks 3 and 6, such as E4, also become 0, so the way back is checked just for
    // states that still hold a square.
    if (c.state) {
      EXPECT_EQ(EpSquareFromState(c.state), c.square);
    }
  }
  EXPECT_EQ(EpSquareFromState(0), 0);
}

// One side under 14 is enough even with queens on the board, as the 13 of White against 19 shows.
// Without queens a side may have more and still qualify: three rooks are 15 but just 3 officers,
// and four rooks are 20 with no minor. Two rooks, a bishop and a knight fail both tests, with 4
// officers and two minors.
TEST(PositionBuild, ForcedEndgameRule) {
  struct Case {
    const char* fen;
    int forced;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1},
      // White has two rooks and a bishop: 13.
      {"rr1qk3/8/8/8/8/8/8/RRB1K3 w - - 0 1", 1},
      // Queens on the board, 14 or more each.
      {"r1q1k2r/8/8/8/8/8/8/R1Q1K2R w - - 0 1", 0},
      // No queens, three rooks each: both officer counts below 4.
      {"rrr1k3/8/8/8/8/8/8/RRR1K3 w - - 0 1", 1},
      // No queens, two rooks, a bishop and a knight each.
      {"rbn1k2r/8/8/8/8/8/8/RBN1K2R w - - 0 1", 0},
      // No queens, no minors, four rooks each.
      {"rrrrk3/8/8/8/8/8/8/RRRRK3 w - - 0 1", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Pos(c.fen).forced_endgame, c.forced) << c.fen;
  EXPECT_EQ(Pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1").forced_endgame, 0);
}

TEST(PositionBuild, StoreAfterAMoveAtPlyZero) {
  // The black pawn on d4 could take on e3 after e2-e4. Without it the move would record no en
  // passant state, and the checks for E3 and 0xC0 below would fail.
  const GamePosition g = Game("rnbqkbnr/pppp1ppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  Position p;
  BuildPosition(g, p);
  const Move m = Find(p, WHITE, "e2", "e4");
  // A move made at ply 0 leaves its rights and en passant state in slot 1, which is why the stored
  // key is compared with PositionKey(p, 1).
  Make(p, 0, m);
  GamePosition stored;
  // A junk value, so that the 0 found afterwards must have been written by StorePosition.
  stored.side = 77;
  StorePosition(p, stored);
  EXPECT_EQ(stored.side, 0);  // cleared; the game driver sets it
  EXPECT_EQ(stored.ep_square, E3);
  EXPECT_EQ(stored.castle, 0x0F);
  EXPECT_EQ(stored.fifty, 0);
  // Flipping both squares takes the pawn off e2 and puts it on e4 in the original bitboard.
  EXPECT_EQ(stored.bb[WHITE][PAWN], g.bb[WHITE][PAWN] ^ SquareBB(E2) ^ SquareBB(E4));
  EXPECT_EQ(stored.key, PositionKey(p, 1));
  // Building from the stored record gives the same board.
  stored.side = BLACK;
  Position q;
  BuildPosition(stored, q);
  EXPECT_EQ(0, std::memcmp(q.board, p.board, sizeof q.board));
  // The state that was in slot 1 of p starts again in slot 0 of q, because a built position begins
  // at ply 0.
  EXPECT_EQ(q.ep_state[0], 0xC0);
}

// n counts the insertions while the set drops duplicates, so two equal constants would leave the
// set smaller than n. Castling adds just its four single-bit entries, since the combined masks are
// XORs of those.
TEST(ZobristKeys, ConstantsDistinctAndNonZero) {
  InitTables();
  std::set<HashKey> seen;
  size_t n = 0;
  for (auto& colour : zobrist_piece)
    for (auto& type : colour)
      for (HashKey k : type) seen.insert(k), ++n;
  for (HashKey k : zobrist_ep) seen.insert(k), ++n;
  for (auto& colour : zobrist_pawn)
    for (HashKey k : colour) seen.insert(k), ++n;
  for (int bit : {CASTLE_WK, CASTLE_WQ, CASTLE_BK, CASTLE_BQ}) seen.insert(zobrist_castle[bit]), ++n;
  EXPECT_EQ(seen.size(), n);
  EXPECT_EQ(seen.count(0), 0u);
  // No rights must add nothing to a key, and a full mask must equal its four single rights
  // combined, so one lookup by mask replaces an XOR per right.
  EXPECT_EQ(zobrist_castle[0], 0u);
  EXPECT_EQ(zobrist_castle[15], zobrist_castle[CASTLE_WK] ^ zobrist_castle[CASTLE_WQ] ^ zobrist_castle[CASTLE_BK] ^
                                    zobrist_castle[CASTLE_BQ]);
  // A move key is the XOR of the man's constants on both squares. With from equal to to they
  // cancel to 0.
  EXPECT_EQ(zobrist_move[WHITE][KNIGHT][G1][G1], 0u);
  EXPECT_EQ(zobrist_move[BLACK][QUEEN][D8][H4], zobrist_piece[BLACK][QUEEN][D8] ^ zobrist_piece[BLACK][QUEEN][H4]);
  // Castling moves two men, so its key joins the king's move and the rook's; entry 2 is Black's
  // kingside castling.
  EXPECT_EQ(castle_key[2], zobrist_move[BLACK][KING][E8][G8] ^ zobrist_move[BLACK][ROOK][H8][F8]);
}

namespace {

// Plays coordinate moves from a FEN, following the keys incrementally.
struct Line {
  Position p;
  Color side;
  int ply = 0;
  HashKey key, pawn_key;
  // Both keys start from a full computation at ply 0; from then on Play changes them by move
  // differences alone.
  explicit Line(const char* fen) {
    const GamePosition g = Game(fen);
    BuildPosition(g, p);
    side = Color(g.side);
    key = PositionKey(p, 0);
    pawn_key = ComputePawnKey(p.board);
  }
  void Play(const char* from, const char* to, int promo = -1) {
    const Move m = Find(p, side, from, to, promo, ply);
    // A fatal check leaves just this function. The caller goes on with ply, side and keys as they
    // were before the move.
    ASSERT_NE(m, 0u) << from << to;
    Make(p, ply, m);
    // This runs after Make and before ply goes up, so both calls get the ply the move was made at.
    // Full then reads the slot after it.
    UpdateKeysForMove(p, ply, m, key, pawn_key);
    ++ply;
    side = Opponent(side);
  }
  HashKey Full() const { return PositionKey(p, ply); }
};

}  // namespace

// The lines cover castling on both wings, a double step with the en passant capture, promotions to
// knight, queen and rook, and lost rights. In the fourth, b7xa8 removes a rook together with
// Black's last right, so pawn, new rook, captured rook and rights change the key at once. In the
// fifth, Nxe5 takes a pawn, so the pawn key changes on a knight move.
TEST(ZobristKeys, IncrementalKeysFollowEveryMoveType) {
  struct Case {
    const char* fen;
    std::vector<std::vector<const char*>> moves;  // from, to, optional promotion letter
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {{"e1", "g1"}, {"e8", "c8"}, {"a1", "a7"}, {"h8", "h1"}}},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", {{"e2", "e4"}, {"d4", "e3"}, {"e1", "e2"}}},
      {"4k2r/1P6/8/8/8/8/6p1/R3K3 w Qk - 0 1", {{"b7", "b8", "n"}, {"g2", "g1", "q"}, {"e1", "d2"}, {"h8", "h1"}}},
      {"r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", {{"b7", "a8", "r"}}},
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", {{"g1", "f3"}, {"b8", "c6"}, {"f3", "e5"}, {"c6", "e5"}, {"e1", "e2"}}},
  };
  for (const Case& c : cases) {
    Line line(c.fen);
    for (const auto& mv : c.moves) {
      // The place in "qrbn" plus 1 is the promotion number given to Find: q is 1, r 2, b 3 and n
      // 4. Moves without a letter pass -1.
      const int promo = mv.size() > 2 ? int(std::string("qrbn").find(mv[2][0])) + 1 : -1;
      line.Play(mv[0], mv[1], promo);
      // Comparing after each move, not at the end of the line, names the move where the keys first
      // part.
      EXPECT_EQ(line.key, line.Full()) << c.fen << " after " << mv[0] << mv[1];
      EXPECT_EQ(line.pawn_key, ComputePawnKey(line.p.board)) << c.fen << " after " << mv[0] << mv[1];
    }
  }
}

TEST(ZobristKeys, TranspositionsMeetAndSideIsNotInTheKey) {
  Line a("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  Line b("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  a.Play("g1", "f3"), a.Play("g8", "f6"), a.Play("b1", "c3"), a.Play("b8", "c6");
  b.Play("b1", "c3"), b.Play("b8", "c6"), b.Play("g1", "f3"), b.Play("g8", "f6");
  EXPECT_EQ(a.key, b.key);
  EXPECT_EQ(a.pawn_key, b.pawn_key);
  // A double step that leaves no en passant capture changes no state byte.
  Line c("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  // Here the pawn already stands on e4 with Black to move, so an incremental key is compared with
  // one built from scratch, and the different side must not matter.
  Line d("4k3/8/8/8/4P3/8/8/4K3 b - - 0 1");
  c.Play("e2", "e4");
  EXPECT_EQ(c.key, d.key);
  // Same men, rights and en passant, other side to move: equal keys.
  EXPECT_EQ(Game("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1").key, Game("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1").key);
  EXPECT_NE(Game("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1").key, Game("4k3/8/8/8/8/8/3P4/4K3 w - - 0 1").key);
  // Rights and the en passant state are part of the key.
  EXPECT_NE(Game("r3k3/8/8/8/8/8/8/4K3 w q - 0 1").key, Game("r3k3/8/8/8/8/8/8/4K3 w - - 0 1").key);
  // The pawn on e5 can really take on d6, so the two records differ in their en passant state and
  // nothing else.
  EXPECT_NE(Game("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1").key, Game("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1").key);
}

TEST(PositionDiagram, StartPosition) {
  const Position p = Pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const std::string text = Captured([&] { PrintBoard(p.board); });
  const std::string expected =
      "\n"
      "     r n b q k b n r        . . . . . . . . \n"
      "     p p p p p p p p        O O O O O O O O \n"
      "     . . . . . . . .        . . . . . . . . \n"
      "     . . . . . . . .        . . . . . . . . \n"
      "     . . . . . . . .        . . . . . . . . \n"
      "     . . . . . . . .        . . . . . . . . \n"
      "     P P P P P P P P        X X X X X X X X \n"
      "     R N B Q K B N R        . . . . . . . . \n";
  EXPECT_EQ(text, expected);
  uint32_t odd[64];
  for (uint32_t& c : odd) c = EMPTY;
  odd[0] = 6;
  odd[1] = 15;
  // Codes 6 and 15 print as X in the left half instead of a letter. Twelve characters cover the
  // newline, five spaces and the first three squares.
  EXPECT_EQ(Captured([&] { PrintBoard(odd); }).substr(0, 12), "\n     X X . ");
}

// Each fault must differ from the true value in this position: a4 is empty, h8 holds a rook, White
// has four minors and two rooks, and Black's king is on e8. With another FEN, an assignment such
// as count = 1 could happen to be right and the test would fail.
TEST(PositionConsistency, DetectsEveryKindOfDrift) {
  const Position good = Pos("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  // If the untouched position were already inconsistent, the EXPECT_FALSE checks below would pass
  // without showing anything, so the test stops here.
  ASSERT_TRUE(PositionIsConsistent(good));
  std::vector<std::pair<const char*, void (*)(Position&)>> faults = {
      {"piece bitboard", [](Position& p) { p.piece_bb[KNIGHT][WHITE] ^= SquareBB(A4); }},
      {"officers", [](Position& p) { p.officers_bb[BLACK] ^= SquareBB(A4); }},
      {"minors", [](Position& p) { p.minors_bb[WHITE] = 0; }},
      {"rooks and queens", [](Position& p) { p.rooks_queens_bb[BLACK] ^= SquareBB(H8); }},
      {"bishops and queens", [](Position& p) { p.bishops_queens_bb[WHITE] ^= SquareBB(E2); }},
      {"men", [](Position& p) { p.men_bb[WHITE] ^= SquareBB(A4); }},
      {"pawns", [](Position& p) { p.pawns_bb ^= SquareBB(A7); }},
      {"occupied", [](Position& p) { p.occupied ^= SquareBB(A4); }},
      {"a1h8", [](Position& p) { p.occupied_a1h8 ^= 1; }},
      {"a8h1", [](Position& p) { p.occupied_a8h1 ^= 1; }},
      {"files", [](Position& p) { p.occupied_files ^= 1; }},
      {"material", [](Position& p) { p.material += 1; }},
      {"piece material", [](Position& p) { p.piece_material[BLACK] -= 3; }},
      {"count", [](Position& p) { p.count[ROOK][WHITE] = 1; }},
      {"officer count", [](Position& p) { p.officer_count[WHITE] += 1; }},
      {"minor count", [](Position& p) { p.minor_count[BLACK] -= 1; }},
      {"pawn count", [](Position& p) { p.pawn_count -= 1; }},
      {"men count", [](Position& p) { p.men_count += 1; }},
      {"present", [](Position& p) { p.present[WHITE] &= ~kPresentBit[QUEEN]; }},
      {"king square", [](Position& p) { p.king_sq[BLACK] = D8; }},
      {"board code", [](Position& p) { p.board[A4] = 6; }},
  };
  for (const auto& [what, fault] : faults) {
    // A fresh copy keeps the faults apart, so one that goes unnoticed cannot hide behind an
    // earlier one.
    Position p = good;
    fault(p);
    EXPECT_FALSE(PositionIsConsistent(p)) << what;
  }
}
