// Make and unmake: per-ply state, castling rights and counters, every move
// type for both colours restoring the whole position, and the null move.
#include <cstddef>

#include "board_test_util.h"

using namespace board_test;

namespace {

// Everything except the per-ply entries above `ply` must be equal.
void ExpectSameExceptAbove(const Position& a, const Position& b, int ply, const std::string& what) {
  // The byte compare stops where ep_state begins. A member placed after ep_state is not covered by
  // it and needs a compare of its own below.
  EXPECT_EQ(0, std::memcmp(&a, &b, offsetof(Position, ep_state))) << what;
  // The entry at ply itself is included: making a move writes entry ply + 1 and must leave the
  // current one alone, because unmaking relies on it.
  for (int i = 0; i <= ply; ++i) {
    EXPECT_EQ(a.ep_state[i], b.ep_state[i]) << what;
    EXPECT_EQ(a.fifty[i], b.fifty[i]) << what;
    EXPECT_EQ(a.castle_rights[i], b.castle_rights[i]) << what;
  }
  EXPECT_EQ(a.present[0], b.present[0]) << what;
  EXPECT_EQ(a.present[1], b.present[1]) << what;
}

// Both snapshots are kept so that a test can unmake on a copy of after and compare the result with
// before.
struct Played {
  Position before, after;
  Move m;
};

// Finds the move among those of the side to move in the FEN and makes it on a copy. The new
// per-ply state is then at ply + 1, which is entry 1 for callers that leave ply at 0. A promo of
// -1 means no promotion.
Played Play(const char* fen, const char* from, const char* to, int promo = -1, int ply = 0) {
  Played r;
  r.before = Pos(fen);
  const Color side = Color(Game(fen).side);
  // The position is set up with its state in entry 0. For another ply that state is copied there
  // first, since finding and making the move both work with the entry at ply.
  if (ply) {
    r.before.castle_rights[ply] = r.before.castle_rights[0];
    r.before.ep_state[ply] = r.before.ep_state[0];
    r.before.fifty[ply] = r.before.fifty[0];
  }
  r.m = Find(r.before, side, from, to, promo, ply);
  // An ASSERT cannot be used in a function that returns a value, so a move that was not found is
  // reported here without leaving the function.
  EXPECT_NE(r.m, 0u) << fen << " " << from << to;
  r.after = r.before;
  Make(r.after, ply, r.m);
  return r;
}

}  // namespace

// One crowded position serves most cases, because it allows both castlings, a double pawn step, en
// passant and a capture. The smaller ones add promotions with and without capture, and en passant
// for Black.
TEST(MakeUnmake, EveryMoveTypeBothColoursRestoresThePosition) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    int promo;
    MoveType type;
  } cases[] = {
      {"r3k2r/p1p3pp/8/3pP3/8/8/2P3PP/R3K2R w KQkq d6 3 9", "h2", "h3", -1, NORMAL},
      {"r3k2r/p1p3pp/8/3pP3/8/8/2P3PP/R3K2R w KQkq d6 3 9", "e1", "d2", -1, NORMAL},
      {"r3k2r/p1p3pp/8/3pP3/8/8/2P3PP/R3K2R w KQkq d6 3 9", "e1", "g1", -1, CASTLED_KS},
      {"r3k2r/p1p3pp/8/3pP3/8/8/2P3PP/R3K2R w KQkq d6 3 9", "e1", "c1", -1, CASTLED_QS},
      {"r3k2r/p1p3pp/8/3pP3/8/8/2P3PP/R3K2R w KQkq d6 3 9", "c2", "c4", -1, PAWN_JUMP},
      {"r3k2r/p1p3pp/8/3pP3/8/8/2P3PP/R3K2R w KQkq d6 3 9", "e5", "d6", -1, ENPASSANT},
      {"r3k2r/p1p3pp/8/3pP3/8/8/2P3PP/R3K2R w KQkq d6 3 9", "a1", "a7", -1, CAPTURE},
      {"r3k2r/p1p3pp/8/3pP3/8/8/2P3PP/R3K2R b KQkq - 3 9", "e8", "g8", -1, CASTLED_KS},
      {"r3k2r/p1p3pp/8/3pP3/8/8/2P3PP/R3K2R b KQkq - 3 9", "e8", "c8", -1, CASTLED_QS},
      {"r3k2r/p1p3pp/8/3pP3/8/8/2P3PP/R3K2R b KQkq - 3 9", "c7", "c5", -1, PAWN_JUMP},
      {"r3k2r/p1p3pp/8/3pP3/8/8/2P3PP/R3K2R b KQkq - 3 9", "h8", "g8", -1, NORMAL},
      {"r3k2r/p1p3pp/8/3pP3/8/8/2P3PP/R3K2R b KQkq - 3 9", "a8", "b8", -1, NORMAL},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4", "d3", -1, ENPASSANT},
      {"1n2k3/P7/8/8/8/8/7p/4K1N1 w - - 0 1", "a7", "a8", KNIGHT, PROMOTION},
      {"1n2k3/P7/8/8/8/8/7p/4K1N1 w - - 0 1", "a7", "b8", QUEEN, PCAPTURE},
      {"1n2k3/P7/8/8/8/8/7p/4K1N1 b - - 0 1", "h2", "h1", ROOK, PROMOTION},
      {"1n2k3/P7/8/8/8/8/7p/4K1N1 b - - 0 1", "h2", "g1", BISHOP, PCAPTURE},
      {"4k3/8/8/3q4/4K3/8/8/8 w - - 0 1", "e4", "d5", -1, CAPTURE},
      {"4k3/8/8/3Q4/4p3/8/8/4K3 b - - 0 1", "e4", "e3", -1, NORMAL},
      {"4k3/8/8/3Q4/4p3/8/8/4K3 b - - 0 1", "e8", "d8", -1, NORMAL},
  };
  for (const Case& c : cases) {
    // Ply 7 shows that the state is read and written at the given ply and not at a fixed entry 0.
    for (int ply : {0, 7}) {
      Played r = Play(c.fen, c.from, c.to, c.promo, ply);
      const std::string what = std::string(c.fen) + " " + c.from + c.to;
      // Checking the type makes sure that the case reaches the branch of make and unmake it was
      // written for.
      EXPECT_EQ(TypeOf(r.m), c.type) << what;
      EXPECT_TRUE(PositionIsConsistent(r.after)) << what;
      // If making the move did nothing, unmaking could restore the position trivially; the board
      // must really have changed.
      EXPECT_NE(0, std::memcmp(r.after.board, r.before.board, sizeof r.before.board)) << what;
      Position undone = r.after;
      Unmake(undone, ply, r.m);
      // Entry ply + 1 may keep what the move wrote, so only the entries up to ply are compared.
      ExpectSameExceptAbove(undone, r.before, ply, what);
    }
  }
}

TEST(MakeUnmake, EnPassantStateOnlyWhenAnEnemyPawnCanTake) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    // In these cases the state is 8 plus the file, in the high four bits after a white jump and in
    // the low four after a black one. For e4 that is 8 + 4 = 12, giving 0xC0; for d5 it is 8 + 3 =
    // 11, giving 0x0B.
    int state;
  } cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", "e4", 0},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2", "e4", 0xC0},
      {"4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1", "e2", "e4", 0xC0},
      {"4k3/8/8/8/p7/8/7P/4K3 w - - 0 1", "h2", "h4", 0},  // a pawn on the far side does not count
      {"4k3/8/8/8/6p1/8/7P/4K3 w - - 0 1", "h2", "h4", 0xF0},
      {"4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7", "d5", 0x0B},
      {"4k3/3p4/8/8/8/8/8/4K3 b - - 0 1", "d7", "d5", 0},
      {"4k3/p7/8/1P6/8/8/8/4K3 b - - 0 1", "a7", "a5", 0x08},
  };
  for (const Case& c : cases) {
    const Played r = Play(c.fen, c.from, c.to);
    EXPECT_EQ(r.after.ep_state[1], c.state) << c.fen;
    EXPECT_EQ(r.after.fifty[1], 0) << c.fen;
  }
  // Any other move clears the state.
  const Played r = Play("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e1", "e2");
  // The FEN's d6 is accepted as state because the e5 pawn can take. The king move writes 0 to the
  // next entry.
  EXPECT_EQ(r.before.ep_state[0], 0x0B);
  EXPECT_EQ(r.after.ep_state[1], 0);
}

TEST(MakeUnmake, CastlingCountersAndRights) {
  struct Case {
    const char* what;
    const char* fen;
    const char* from;
    const char* to;
    int promo;
    // The rights of both sides after the move. A rook taking a rook on its home corner costs each
    // side one right: a1 takes a8 leaves only the two king-side rights.
    int rights;
    // Castling adds 300 on the king side and 200 on the queen side; a plain king or rook move
    // leaves the counter at 0.
    int castled_white;
  } cases[] = {
      {"O-O", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1", "e1", "g1", -1, CASTLE_BLACK, 300},
      {"O-O-O", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1", "e1", "c1", -1, CASTLE_BLACK, 200},
      {"king move", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1", "e1", "f1", -1, CASTLE_BLACK, 0},
      {"rook leaves h1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1", "h1", "g1", -1, CASTLE_WQ | CASTLE_BLACK, 0},
      {"rook leaves a1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1", "a1", "b1", -1, CASTLE_WK | CASTLE_BLACK, 0},
      {"rook takes the a8 rook", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1", "a1", "a8", -1, CASTLE_WK | CASTLE_BK, 0},
      {"capture on a8 without own rights", "r3k2r/8/8/8/8/8/8/R3K2R w kq - 5 1", "a1", "a8", -1, CASTLE_BK, 0},
      {"promotion capture on h8", "r3k2r/6P1/8/8/8/8/8/4K3 w kq - 5 1", "g7", "h8", QUEEN, CASTLE_BQ, 0},
      {"black rook takes h1", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 1", "h8", "h1", -1, CASTLE_WQ | CASTLE_BQ, 0},
  };
  for (const Case& c : cases) {
    const Played r = Play(c.fen, c.from, c.to, c.promo);
    EXPECT_EQ(r.after.castle_rights[1], c.rights) << c.what;
    EXPECT_EQ(r.after.castled[WHITE], c.castled_white) << c.what;
    Position undone = r.after;
    Unmake(undone, 0, r.m);
    // The counter is not per-ply state, so unmaking has to take the 300 or 200 off again.
    EXPECT_EQ(undone.castled[WHITE], 0) << c.what;
  }
  const Played ks = Play("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1", "e1", "g1");
  // Castling resets the fifty-move counter here, from 5 to 0, whereas an ordinary king move adds
  // one.
  EXPECT_EQ(ks.after.fifty[1], 0);
  EXPECT_EQ(ks.after.board[F1], BoardCode(WHITE, ROOK));
  EXPECT_EQ(ks.after.board[H1], EMPTY);
  EXPECT_EQ(ks.after.king_sq[WHITE], G1);
  const Played qs = Play("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 1", "e8", "c8");
  EXPECT_EQ(qs.after.castled[BLACK], 200);
  EXPECT_EQ(qs.after.board[D8], BoardCode(BLACK, ROOK));
  EXPECT_EQ(qs.after.king_sq[BLACK], C8);
}

// Starting from 17, a quiet rook or king move gives 18, while a pawn move or a capture gives 0.
TEST(MakeUnmake, FiftyMoveCounter) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    int fifty;
  } cases[] = {
      {"4k3/8/8/8/8/8/4P3/R3K3 w - - 17 1", "a1", "a5", 18},
      {"4k3/8/8/8/8/8/4P3/R3K3 w - - 17 1", "e2", "e3", 0},
      {"4k3/8/8/8/8/8/4P3/R3K3 w - - 17 1", "e1", "d1", 18},
      {"r3k3/8/8/8/8/8/4P3/R3K3 w - - 17 1", "a1", "a8", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.fen, c.from, c.to).after.fifty[1], c.fifty) << c.fen;
}

TEST(MakeUnmake, PromotionAndEnPassantCounters) {
  const Played n = Play("4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8", KNIGHT);
  EXPECT_EQ(n.after.count[KNIGHT][WHITE], 1);
  EXPECT_EQ(n.after.count[PAWN][WHITE], 0);
  EXPECT_EQ(n.after.minor_count[WHITE], n.before.minor_count[WHITE] + 1);
  EXPECT_EQ(n.after.officer_count[WHITE], n.before.officer_count[WHITE] + 1);
  EXPECT_EQ(n.after.pawn_count, n.before.pawn_count - 1);
  // Material is counted from White's side: the pawn's 1000 goes and the knight's 3250 comes, a
  // gain of 2250.
  EXPECT_EQ(n.after.material - n.before.material, 3250 - 1000);
  // The king is still on the board but has no bit in present.
  EXPECT_EQ(n.after.present[WHITE], kPresentBit[KNIGHT]);
  EXPECT_EQ(n.after.piece_material[WHITE], 3);

  const Played ep = Play("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6");
  // The captured pawn stood on d5, not on the target square d6, so this square has to be emptied
  // separately.
  EXPECT_EQ(ep.after.board[D5], EMPTY);
  EXPECT_EQ(ep.after.board[D6], BoardCode(WHITE, PAWN));
  EXPECT_EQ(ep.after.count[PAWN][BLACK], 0);
  EXPECT_EQ(ep.after.present[BLACK], 0);
  EXPECT_EQ(ep.after.material, 1000);

  const Played black = Play("4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2", "a1", QUEEN);
  // The rook is captured and the pawn becomes a queen, so only Black's queen counts, with a
  // negative sign.
  EXPECT_EQ(black.after.material, -9500);
  EXPECT_EQ(black.after.count[ROOK][WHITE], 0);
  EXPECT_EQ(black.after.present[WHITE], 0);
  EXPECT_EQ(black.after.present[BLACK], kPresentBit[QUEEN]);
  // Kings are included in men_count: two kings and the new queen make 3.
  EXPECT_EQ(black.after.men_count, 3);
}

TEST(MakeUnmake, NullMoveTouchesOnlyThePerPlyState) {
  // The FEN has a castling right, an en passant square and a counter of 12, so that keeping,
  // clearing and counting up can each be seen in entry 1.
  Position p = Pos("4k3/8/8/3pP3/8/8/8/R3K3 w Q d6 12 30");
  const Position before = p;
  MakeNull(p, 0);
  EXPECT_EQ(p.castle_rights[1], CASTLE_WQ);
  EXPECT_EQ(p.fifty[1], 13);
  EXPECT_EQ(p.ep_state[1], 0);
  // With ply 0 only the entries from 1 upwards may differ; the board, the counters and entry 0
  // must be untouched.
  ExpectSameExceptAbove(p, before, 0, "null move");
}
