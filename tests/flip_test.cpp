// The board transformations on FEN text: the mirrored placement, side,
// castling rights and en passant square, the texts they refuse, and the
// mirrored positions' move counts against the originals'.
#include <gtest/gtest.h>

#include <string>

#include "board_test_util.h"
#include "engine/flip.h"
#include "engine/perft.h"

namespace {

struct FlipCase {
  const char* in;
  bool ok;
  const char* out;  // expected text when ok
};

}  // namespace

TEST(FlipTopBottom, Cases) {
  const FlipCase cases[] = {
      // The start position maps onto itself with Black to move.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"},
      // Colours exchanged and ranks reversed; counters kept.
      {"4k3/8/8/8/4P3/8/8/R3K3 b Q e3 7 42", true, "r3k3/8/8/4p3/8/8/8/4K3 w q e6 7 42"},
      {"4k3/8/8/4p3/8/8/8/4K3 w - e6 0 3", true, "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 3"},
      // Each right goes to the other colour, written K Q k q.
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", true, "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w qk - 0 1", true, "r3k2r/8/8/8/8/8/8/R3K2R b KQ - 0 1"},
      // Chess960 rook files (Shredder-FEN, X-FEN) change colour the same way.
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", true,
       "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR b HFhf - 0 1"},
      {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w KBg - 0 1", true, "rr2k1r1/8/8/8/8/8/8/1R2K1RR b Gkb - 0 1"},
      // Any side other than w becomes w; leading blanks are skipped.
      {" \tk7/8/8/8/8/8/8/7K W - - 0 1", true, "7k/8/8/8/8/8/8/K7 b - - 0 1"},
      {"k7/8/8/8/8/8/8/7K x - - 0 1", true, "7k/8/8/8/8/8/8/K7 w - - 0 1"},
      // Fewer fields: what is there is transformed.
      {"k7/8/8/8/8/8/8/7K w", true, "7k/8/8/8/8/8/8/K7 b"},
      {"1k6/8/8/8/8/8/8/6K1", true, "6k1/8/8/8/8/8/8/1K6"},
      // An en passant text that names no square is dropped.
      {"k7/8/8/8/8/8/8/7K w - z9 0 1", true, "7k/8/8/8/8/8/8/K7 b - 0 1"},
      // Not eight ranks, or more than six fields.
      {"4k3/8/8/8/8/8/4K3 w - - 0 1", false, ""},
      {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", false, ""},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra", false, ""},
      {"", false, ""},
  };
  for (const FlipCase& c : cases) {
    std::string out = "unchanged";
    EXPECT_EQ(FlipTopBottom(c.in, out), c.ok) << c.in;
    if (c.ok)
      EXPECT_EQ(out, c.out) << c.in;
    else
      EXPECT_EQ(out, "unchanged") << c.in;
  }
}

TEST(FlipLeftRight, Cases) {
  const FlipCase cases[] = {
      // Kings move to the d-file, the a1 rook to h1, the rights are lost.
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", true, "3k4/8/8/8/8/8/8/3K3R w - - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9", true, "r2k3r/8/8/8/8/8/8/R2K3R b - - 5 9"},
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR b HFhf - 0 1", true,
       "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB b - - 0 1"},
      // Digits keep their meaning: 3p4 becomes 4p3.
      {"4k3/3p4/8/8/8/8/8/4K3 w - - 0 1", true, "3k4/4p3/8/8/8/8/8/3K4 w - - 0 1"},
      // The en passant file is mirrored, in either case.
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", true, "3k4/8/8/8/3P4/8/8/3K4 b - d3 0 1"},
      {"4k3/8/8/8/P7/8/8/4K3 b - A3 0 1", true, "3k4/8/8/8/7P/8/8/3K4 b - H3 0 1"},
      // Leading blanks are skipped; the rest of the text stays as it was.
      {"  4k3/8/8/8/8/8/8/4K3 w -", true, "3k4/8/8/8/8/8/8/3K4 w -"},
      // An empty rank, a text that ends inside the placement, no castling
      // field, an en passant file outside a..h.
      {"4k3//8/8/8/8/8/4K3 w - - 0 1", false, ""},
      {"4k3/8/8/8/8/8/8/4K3/ w - - 0 1", false, ""},
      {"4k3/8/8/8/8/8/8/4K3", false, ""},
      {"4k3/8/8/8/8/8/8/4K3 w", false, ""},
      {"4k3/8/8/8/8/8/8/4K3 w - z6 0 1", false, ""},
  };
  for (const FlipCase& c : cases) {
    std::string out = "unchanged";
    EXPECT_EQ(FlipLeftRight(c.in, out), c.ok) << c.in;
    if (c.ok)
      EXPECT_EQ(out, c.out) << c.in;
    else
      EXPECT_EQ(out, "unchanged") << c.in;
  }
}

TEST(FlipBoth, EnPassantAndCastling) {
  std::string tb, both;
  ASSERT_TRUE(FlipTopBottom("r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 0 1", tb));
  ASSERT_TRUE(FlipLeftRight(tb.c_str(), both));
  EXPECT_EQ(both, "r2k3r/8/8/3p4/8/8/8/R2K3R w - d6 0 1");
}

// A mirror image has the same number of move sequences: top to bottom for
// every position, left to right where no castling right is lost.
TEST(Flip, MirroredChess960PositionsCountTheSame) {
  for (const char* fen : board_test::Chess960TestFens()) {
    std::string tb;
    ASSERT_TRUE(FlipTopBottom(fen, tb)) << fen;
    EXPECT_EQ(RunPerft(board_test::Game(tb.c_str()), 3), RunPerft(board_test::Game(fen), 3)) << tb;
  }
}

TEST(Flip, MirroredPositionsCountTheSame) {
  for (const char* fen : board_test::TestFens()) {
    const uint64_t original = RunPerft(board_test::Game(fen), 3);
    std::string tb;
    ASSERT_TRUE(FlipTopBottom(fen, tb)) << fen;
    EXPECT_EQ(RunPerft(board_test::Game(tb.c_str()), 3), original) << tb;
    std::string back;
    ASSERT_TRUE(FlipTopBottom(tb.c_str(), back));
    EXPECT_EQ(back, fen);
    if (board_test::Game(fen).castle == 0) {
      std::string lr;
      ASSERT_TRUE(FlipLeftRight(fen, lr)) << fen;
      EXPECT_EQ(RunPerft(board_test::Game(lr.c_str()), 3), original) << lr;
    }
  }
}
