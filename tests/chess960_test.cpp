// Chess960: the start positions by number, the X-FEN and Shredder-FEN
// castling fields, perft counts of positions around castling, the castling
// rules of the generator (a king or rook that stays, a rook on the king's
// target, the other rook in the way, check, attacked squares, a rook that
// shielded the king's target), the move words, make and unmake, the keys
// and the notation.
#include <cstddef>

#include "board_test_util.h"
#include "engine/chess960.h"
#include "engine/notation.h"
#include "engine/perft.h"

using namespace board_test;

namespace {

std::string CastlingNames(const Position& p, Color side) {
  std::vector<Move> castling;
  for (Move m : Legal(p, side))
    if (IsCastling(m)) castling.push_back(m);
  return Names(castling);
}

// The placement text of the colour's back rank in a FEN text.
std::string BackRankText(const std::string& fen, Color side) {
  const std::string placement = fen.substr(0, fen.find(' '));
  if (side == BLACK) return placement.substr(0, placement.find('/'));
  return placement.substr(placement.rfind('/') + 1);
}

Move CastlingMove(const Position& p, Color side, MoveType type) {
  for (Move m : Legal(p, side))
    if (TypeOf(m) == type) return m;
  return 0;
}

}  // namespace

TEST(Chess960Starts, NumbersGiveTheStandardPositions) {
  InitTables();
  EXPECT_EQ(Chess960BackRank(0), "BBQNNRKR");
  EXPECT_EQ(Chess960BackRank(1), "BQNBNRKR");
  EXPECT_EQ(Chess960BackRank(2), "BQNNRBKR");
  EXPECT_EQ(Chess960BackRank(518), "RNBQKBNR");
  EXPECT_EQ(Chess960BackRank(959), "RKRNNQBB");
  EXPECT_EQ(Chess960BackRank(-1), "");
  EXPECT_EQ(Chess960BackRank(960), "");
  EXPECT_EQ(Chess960Fen(518), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(Chess960Fen(0), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1");
  EXPECT_EQ(Chess960Fen(0, CastlingField::kShredder), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1");
  EXPECT_EQ(Chess960Fen(960), "");
}

TEST(Chess960Starts, EveryNumberIsALegalDistinctStart) {
  std::vector<std::string> seen;
  for (int n = 0; n < kChess960Starts; ++n) {
    const std::string rank = Chess960BackRank(n);
    ASSERT_EQ(rank.size(), 8u) << n;
    std::string sorted = rank;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, "BBKNNQRR") << n;
    const size_t b1 = rank.find('B'), b2 = rank.rfind('B');
    EXPECT_NE(b1 % 2, b2 % 2) << "bishops on one colour in " << n;
    const size_t r1 = rank.find('R'), r2 = rank.rfind('R'), k = rank.find('K');
    EXPECT_TRUE(r1 < k && k < r2) << "king not between the rooks in " << n;
    seen.push_back(rank);
    GamePosition g;
    ASSERT_EQ(ReadFen(Chess960Fen(n).c_str(), g), 0) << n;
    EXPECT_EQ(g.castle, CASTLE_WHITE | CASTLE_BLACK);
    EXPECT_EQ(g.castle_file[0], r2);
    EXPECT_EQ(g.castle_file[1], r1);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST(Chess960Fen, CastlingFields) {
  InitTables();
  struct Case {
    const char* fen;
    int code;
    int castle;
    const char* files;  // WK, WQ, BK, BQ rook files of the rights held ('-' for none)
  } cases[] = {
      // X-FEN: KQkq are the outermost rooks; Shredder-FEN: the rook files.
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", 0, 15, "hfhf"},
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", 0, 15, "hfhf"},
      {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1", 0, 15, "caca"},
      {"brk3rb/pnp3pp/4np2/1p2p3/1P2p3/6P1/PBPPPP1P/R1K1QNR1 b Ggb - 1 10", 0,
       CASTLE_WK | CASTLE_BK | CASTLE_BQ, "g-gb"},
      // A file letter for a rook inside another one on the same side.
      {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w KBgq - 0 1", 0, 15, "gbgb"},
      {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w KQkq - 0 1", 0, 15, "gahb"},
      // X-FEN gives these a meaning: the g1 rook, the h1 rook of a d1 king.
      {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQ - 0 1", 0, CASTLE_WHITE, "ga--"},
      {"r3k2r/8/8/8/8/8/8/R2K3R w K - 0 1", 0, CASTLE_WK, "h---"},
      // Refused: no rook on the file or on that side, the king's own file, a
      // king off its back rank, two rooks for one right, other letters.
      {"4k3/8/8/8/8/8/8/R3K2R w G - 0 1", 4, 0, ""},
      {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1", 4, 0, ""},
      {"4k3/8/8/8/8/8/8/R3K2R w E - 0 1", 4, 0, ""},
      {"4k3/8/8/8/8/8/4K3/R6R w H - 0 1", 4, 0, ""},
      {"4k3/8/8/8/8/8/8/RR2K3 w QB - 0 1", 4, 0, ""},
      {"4k3/8/8/8/8/8/8/RR2K3 w I - 0 1", 4, 0, ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkqA - 0 1", 4, 0, ""},
      {"4k3/8/8/8/8/8/8/4K2r w h - 0 1", 4, 0, ""},  // a Black letter needs a Black rook
  };
  for (const Case& c : cases) {
    GamePosition g;
    ASSERT_EQ(ReadFen(c.fen, g), c.code) << c.fen;
    if (c.code) continue;
    EXPECT_EQ(g.castle, c.castle) << c.fen;
    for (int i = 0; i < 4; ++i) {
      if (c.files[i] != '-') {
        EXPECT_EQ(g.castle_file[i], c.files[i] - 'a') << c.fen << " right " << i;
      }
    }
  }
}

TEST(Chess960Fen, RoundTripsInBothForms) {
  InitTables();
  struct Case {
    const char* xfen;
    const char* shredder;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"},
      {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1",
       "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1"},
      {"brk3rb/pnp3pp/4np2/1p2p3/1P2p3/6P1/PBPPPP1P/R1K1QNR1 b Kkq - 1 10",
       "brk3rb/pnp3pp/4np2/1p2p3/1P2p3/6P1/PBPPPP1P/R1K1QNR1 b Ggb - 1 10"},
      {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w KBkq - 0 1", "1r2k1rr/8/8/8/8/8/8/RR2K1R1 w GBhb - 0 1"},
      {"1r2k1rr/8/8/8/8/8/8/RR2K1R1 w Qg - 0 1", "1r2k1rr/8/8/8/8/8/8/RR2K1R1 w Ag - 0 1"},
      {"nbbrk1n1/ppp1pr1p/3p1p2/6N1/5P2/P1q5/1PPPP1PP/NBBRKR1Q w KQq - 2 7",
       "nbbrk1n1/ppp1pr1p/3p1p2/6N1/5P2/P1q5/1PPPP1PP/NBBRKR1Q w FDd - 2 7"},
  };
  for (const Case& c : cases) {
    for (const char* text : {c.xfen, c.shredder}) {
      const GamePosition g = Game(text);
      EXPECT_EQ(WriteFen(g), c.xfen) << text;
      EXPECT_EQ(WriteFen(g, CastlingField::kShredder), c.shredder) << text;
      EXPECT_EQ(g.key, Game(c.xfen).key) << text;
    }
  }
}

TEST(Chess960Keys, NormalChessKeepsItsKeysAndRookFilesCount) {
  // The main keys of normal positions as the engine computed them before it
  // knew other starts: the table and the book see the same keys.
  EXPECT_EQ(Game("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1").key, 0x7B9138EE34DC2ADBULL);
  EXPECT_EQ(Game("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1").key,
            0x0640DE39A3A493D6ULL);
  EXPECT_EQ(Game("r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 12 34").key, 0x0713FFFA175AAB44ULL);
  EXPECT_EQ(Game("r3k3/8/8/8/8/8/8/4K2R b Kq e3 7 40").key, 0x58FB8B00B327326AULL);
  // The same men and right bits with the right on another rook.
  EXPECT_NE(Game("4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1").key, Game("4k3/8/8/8/8/8/8/RR2K3 w B - 0 1").key);
  EXPECT_NE(Game("4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1").key, Game("4k3/8/8/8/8/8/8/RR2K3 w - - 0 1").key);
  // A right of the same file for the other colour has its own key.
  EXPECT_NE(Game("1r2k3/8/8/8/8/8/8/1R2K3 w B - 0 1").key, Game("1r2k3/8/8/8/8/8/8/1R2K3 w b - 0 1").key);
}

namespace {

struct Perft960Case {
  const char* name;
  const char* fen;
  std::vector<uint64_t> counts;  // depth 1..4
};

// Counts from the published Chess960 perft tables.
const std::vector<Perft960Case>& Perft960Cases() {
  static const std::vector<Perft960Case> cases = {
      {"RookOnKingTargetAndKingStays", "brk3rb/pnp3pp/4np2/1p2p3/1P2p3/6P1/PBPPPP1P/R1K1QNR1 b Ggb - 1 10",
       {27, 625, 17320, 407793}},
      {"RookOnTheBFile", "br1k1bnr/pp1Np1pp/2pn1p2/3q4/P7/2P4N/1P1PPPPP/BR1KQB1R w HBhb - 0 7",
       {26, 1119, 28458, 1125428}},
      {"BlockedByTheOtherRook", "rkrqb2b/p2ppppp/2p3nn/1p6/2P5/1P1PP1N1/P3QPPP/RKR1B1NB w CAca - 2 7",
       {34, 809, 28092, 721444}},
      {"KingAndRookSwap", "bnr1qkrb/ppp1ppp1/3p3p/6n1/1P6/P1N5/1BPPPPPP/2RNQKRB w GCgc - 0 5",
       {23, 639, 16064, 466235}},
      {"KingStaysOnC1", "qr1kr1b1/1pppp1bp/6n1/p3nPpP/8/1PN3P1/P1PP1PB1/QRK3BN w B - 4 10",
       {31, 1043, 31496, 1093622}},
      {"InCheck", "r1bnnbkr/pp1pp2p/6p1/2p2p2/8/3NNPq1/PPPPP2P/RQB2BKR w HAha - 0 5", {3, 103, 2313, 76606}},
      {"KingSideBlockedByTheOtherRook", "qbnnbrkr/1pp1pp2/3p2pp/p3N3/1P6/5P2/P1PPP1PP/QB1NBRKR w HFhf - 0 5",
       {34, 902, 29443, 798718}},
      {"RookOnC1", "3krqnb/3pp3/n1r2p2/pPp3pp/3P4/1P3BP1/2P1PP1P/BNRKRQN1 w ECe - 2 12", {30, 736, 22512, 574144}},
      {"KingStaysOnG1", "nbnrb1kr/p1pp1ppp/1p2p3/2N5/5P2/q6P/1PPPPBP1/NB1RQ1KR w HDhd - 3 9",
       {33, 1054, 33422, 1048673}},
      {"ThroughAnAttackedSquare", "brqnk1r1/1ppp2pp/3b4/p3p3/1PB1Pnp1/2P5/P2P1P1P/BRQN1RKN b gb - 0 8",
       {30, 788, 23523, 630700}},
      {"RookStaysOnF1", "nbbrk1n1/ppp1pr1p/3p1p2/6N1/5P2/P1q5/1PPPP1PP/NBBRKR1Q w FDd - 2 7",
       {26, 1030, 26335, 989274}},
      {"Start0", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", {20, 400, 9006, 201143}},
      {"Start959", "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1", {20, 400, 9006, 201143}},
  };
  return cases;
}

class Perft960 : public testing::TestWithParam<Perft960Case> {};

}  // namespace

TEST_P(Perft960, MatchesThePublishedCounts) {
  const Perft960Case& c = GetParam();
  // Checked builds verify the position at every make and unmake: one ply less.
  const int depth = kChecks ? 3 : 4;
  RunPerft(Game(c.fen), depth);
  // Perft also compares the partial generators with the complete one at
  // every node.
  EXPECT_EQ(perft_mismatches, 0u);
  for (int d = 1; d <= depth; ++d) EXPECT_EQ(EnumerationCount(d - 1), c.counts[d - 1]) << "depth " << d;
}

INSTANTIATE_TEST_SUITE_P(CastlingPositions, Perft960, testing::ValuesIn(Perft960Cases()),
                         [](const testing::TestParamInfo<Perft960Case>& info) { return info.param.name; });

TEST(Chess960Castling, WhenTheGeneratorCastles) {
  struct Case {
    const char* what;
    const char* fen;
    const char* castling;  // the legal castling moves, king square then rook square
  } cases[] = {
      {"king stays on c8, rook on g8 goes to f8", "brk3rb/pnp3pp/4np2/1p2p3/1P2p3/6P1/PBPPPP1P/R1K1QNR1 b Ggb - 1 10",
       "c8g8 c8b8"},
      {"king on f1 and rook on g1 swap", "bnr1qkrb/ppp1ppp1/3p3p/6n1/1P6/P1N5/1BPPPPPP/2RNQKRB w GCgc - 0 5", "f1g1"},
      {"rook stays on f1", "nbbrk1n1/ppp1pr1p/3p1p2/6N1/5P2/P1q5/1PPPP1PP/NBBRKR1Q w FDd - 2 7", "e1f1"},
      {"king d1 to c1 crossing the b1 rook to d1",
       "br1k1bnr/pp1Np1pp/2pn1p2/3q4/P7/2P4N/1P1PPPPP/BR1KQB1R w HBhb - 0 7", "d1b1"},
      {"king b1 cannot reach c1 over the other rook",
       "rkrqb2b/p2ppppp/2p3nn/1p6/2P5/1P1PP1N1/P3QPPP/RKR1B1NB w CAca - 2 7", ""},
      {"the rook cannot reach f1 over the other rook",
       "qbnnbrkr/1pp1pp2/3p2pp/p3N3/1P6/5P2/P1PPP1PP/QB1NBRKR w HFhf - 0 5", ""},
      {"in check", "r1bnnbkr/pp1pp2p/6p1/2p2p2/8/3NNPq1/PPPPP2P/RQB2BKR w HAha - 0 5", ""},
      {"through an attacked square", "brqnk1r1/1ppp2pp/3b4/p3p3/1PB1Pnp1/2P5/P2P1P1P/BRQN1RKN b gb - 0 8", ""},
      // The b1 rook shields c1 from the queen on a1; once it goes to d1 the
      // king would stand in check, whether it moves or not.
      {"rook shielded the target, king stays", "7k/8/8/8/8/8/8/qRK5 w B - 0 1", ""},
      {"rook shielded the target, king moves", "7k/8/8/8/8/8/8/qR2K3 w B - 0 1", ""},
      {"nothing on a1", "7k/8/8/8/8/8/8/1R2K3 w B - 0 1", "e1b1"},
      {"normal chess keeps its words", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e1c1"},
  };
  for (const Case& c : cases) {
    const GamePosition g = Game(c.fen);
    Position p;
    BuildPosition(g, p);
    EXPECT_EQ(CastlingNames(p, Color(g.side)), c.castling) << c.what;
    Move list[kMaxMoves];
    EXPECT_EQ(Names(std::vector<Move>(list, list + GenerateCastling(p, Color(g.side), 0, list))), c.castling)
        << c.what;
  }
}

TEST(Chess960Castling, MakeAndUnmake) {
  struct Case {
    const char* fen;
    MoveType type;
    const char* after;  // placement of the back rank after castling
  } cases[] = {
      {"brk3rb/pnp3pp/4np2/1p2p3/1P2p3/6P1/PBPPPP1P/R1K1QNR1 b Ggb - 1 10", CASTLED_KS, "br3rkb"},
      {"brk3rb/pnp3pp/4np2/1p2p3/1P2p3/6P1/PBPPPP1P/R1K1QNR1 b Ggb - 1 10", CASTLED_QS, "b1kr2rb"},
      {"bnr1qkrb/ppp1ppp1/3p3p/6n1/1P6/P1N5/1BPPPPPP/2RNQKRB w GCgc - 0 5", CASTLED_KS, "2RNQRKB"},
      {"nbbrk1n1/ppp1pr1p/3p1p2/6N1/5P2/P1q5/1PPPP1PP/NBBRKR1Q w FDd - 2 7", CASTLED_KS, "NBBR1RKQ"},
      {"br1k1bnr/pp1Np1pp/2pn1p2/3q4/P7/2P4N/1P1PPPPP/BR1KQB1R w HBhb - 0 7", CASTLED_QS, "B1KRQB1R"},
  };
  for (const Case& c : cases) {
    const GamePosition g = Game(c.fen);
    const Color side = Color(g.side);
    Position p;
    BuildPosition(g, p);
    const Move m = CastlingMove(p, side, c.type);
    ASSERT_NE(m, 0u) << c.fen;
    EXPECT_TRUE(IsRookCastling(m));
    EXPECT_TRUE(IsWellFormed(m));
    EXPECT_TRUE(IsPseudoLegal(p, 0, m));
    const Position before = p;
    HashKey key = g.key, pawn_key = ComputePawnKey(p.board);
    // The search's way: a guess before the make, completed after it.
    const HashKey guess = side == WHITE ? GuessKeyAfterT<WHITE>(p, 0, key, m) : GuessKeyAfterT<BLACK>(p, 0, key, m);
    Make(p, 0, m);
    ASSERT_TRUE(PositionIsConsistent(p));
    EXPECT_EQ(KeyFromGuess(p, 0, guess), PositionKey(p, 1)) << c.fen << ": key from the guess";
    UpdateKeysForMove(p, 0, m, key, pawn_key);
    EXPECT_EQ(key, PositionKey(p, 1)) << c.fen;
    GamePosition next;
    StorePosition(p, next);
    EXPECT_EQ(BackRankText(WriteFen(next), side), c.after) << c.fen;
    EXPECT_EQ(p.king_sq[side], CastlingKingTarget(m));
    EXPECT_EQ(p.castled[side], c.type == CASTLED_KS ? 300 : 200);
    EXPECT_EQ(p.castle_rights[1] & (side == WHITE ? CASTLE_WHITE : CASTLE_BLACK), 0);
    EXPECT_EQ(p.fifty[1], 0);
    Unmake(p, 0, m);
    EXPECT_EQ(0, std::memcmp(&p, &before, offsetof(Position, ep_state))) << c.fen;
  }
}

TEST(Chess960Castling, MoveWordsAndTableMoves) {
  const Position p = Pos("brk3rb/pnp3pp/4np2/1p2p3/1P2p3/6P1/PBPPPP1P/R1K1QNR1 b Ggb - 1 10");
  const Move ks = CastlingMove(p, BLACK, CASTLED_KS);
  EXPECT_EQ(ks, EncodeMove(CASTLED_KS, G8, C8, KING, ROOK, BLACK));
  EXPECT_EQ(CastlingRookSquare(ks), G8);
  EXPECT_EQ(CastlingKingTarget(ks), G8);
  EXPECT_EQ(CastlingRookTarget(ks), F8);
  // The normal-chess word with the same squares is another move: refused here.
  EXPECT_FALSE(IsPseudoLegal(p, 0, EncodeMove(CASTLED_KS, G8, E8, KING, KING, BLACK)));
  // Without the right, or with the path blocked, the word is refused too.
  Position q = p;
  q.castle_rights[0] &= uint8_t(~CASTLE_BK);
  EXPECT_FALSE(IsPseudoLegal(q, 0, ks));
  EXPECT_FALSE(IsPseudoLegal(Pos("brk1n1rb/pnp3pp/4np2/1p2p3/1P2p3/6P1/PBPPPP1P/R1K1QNR1 b Ggb - 1 10"), 0, ks));
  // In normal chess a king-takes-rook word is no move.
  const Position normal = Pos("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  EXPECT_FALSE(IsPseudoLegal(normal, 0, EncodeMove(CASTLED_KS, H1, E1, KING, ROOK, WHITE)));
  EXPECT_TRUE(IsPseudoLegal(normal, 0, EncodeMove(CASTLED_KS, G1, E1, KING, KING, WHITE)));
  // Well-formed king-takes-rook words: king and rook on the back rank, the
  // rook on the side the castling is named after.
  EXPECT_TRUE(IsWellFormed(EncodeMove(CASTLED_QS, B1, C1, KING, ROOK, WHITE)));
  EXPECT_FALSE(IsWellFormed(EncodeMove(CASTLED_QS, D1, C1, KING, ROOK, WHITE)));
  EXPECT_FALSE(IsWellFormed(EncodeMove(CASTLED_KS, G8, C8, KING, ROOK, WHITE)));
  EXPECT_FALSE(IsWellFormed(EncodeMove(CASTLED_KS, G2, C1, KING, ROOK, WHITE)));
  EXPECT_FALSE(IsWellFormed(EncodeMove(CASTLED_KS, G1, E1, QUEEN, ROOK, WHITE)));
}

TEST(Chess960Notation, CastlingWrittenAndRead) {
  // King on f1, rook on h1, g1 empty: f1g1 is a king step, f1h1 castles.
  const GamePosition g = Game("bnn1rkqr/pp1p1p2/1b5p/2p1p1p1/3P2P1/1N2P1Q1/PPP1RP1P/BN1B1K1R w Hhe - 0 7");
  Position p;
  BuildPosition(g, p);
  const Move castle = CastlingMove(p, WHITE, CASTLED_KS);
  ASSERT_NE(castle, 0u);
  EXPECT_STREQ(MoveToSan(p, castle), "O-O");
  EXPECT_STREQ(MoveToCoordinate(castle), "f1-h1");
  struct Read {
    const char* text;
    Move expected;
  } reads[] = {
      {"O-O", castle},
      {"f1h1", castle},
      {"f1g1", EncodeMove(NORMAL, G1, F1, KING, PieceType(0), WHITE)},
      {"O-O-O", 0},
  };
  for (const Read& r : reads) {
    Move m = 0;
    EXPECT_EQ(ParseMove(g, WHITE, r.text, &m), r.expected != 0) << r.text;
    if (r.expected) {
      EXPECT_EQ(m, r.expected) << r.text;
    }
  }
  // A king that goes two files or more also reads as its own squares.
  const GamePosition far = Game("7k/8/8/8/8/8/8/1R2K3 w B - 0 1");
  Move m = 0;
  ASSERT_TRUE(ParseMove(far, WHITE, "e1c1", &m));
  EXPECT_EQ(m, EncodeMove(CASTLED_QS, B1, E1, KING, ROOK, WHITE));
  ASSERT_TRUE(ParseMove(far, WHITE, "e1b1", &m));
  EXPECT_EQ(TypeOf(m), CASTLED_QS);
  ASSERT_TRUE(ParseMove(far, WHITE, "O-O-O", &m));
  EXPECT_EQ(TypeOf(m), CASTLED_QS);
}
