// Legality without making the move: the pinned men and the king-step test
// against slow references, and the out-of-check legality answer against
// making each generated move and asking whether the mover's king is attacked.
#include "board_test_util.h"
#include "engine/legality.h"

using namespace board_test;

namespace {

// Positions built around pins, king steps along a slider's line, en passant
// that uncovers a rank, and castling, next to the positions of random games.
std::vector<std::pair<Position, Color>> LegalityFixture() {
  const char* const fens[] = {
      "4k3/8/8/8/4r3/8/4N3/4K3 w - - 0 1",          // knight pinned on the file
      "4k3/8/8/8/4r3/8/4R3/4K3 w - - 0 1",          // rook pinned, may slide along the file
      "4k3/8/8/b7/8/8/3P4/4K3 w - - 0 1",           // pawn pinned on the diagonal
      "4k3/8/8/8/8/2b5/3P4/4K3 w - - 0 1",          // pinned pawn may take its pinner
      "4k3/8/8/8/8/8/8/r2K4 w - - 0 1",             // in check: the king may not step along the rank
      "4k3/8/8/8/q7/8/8/3K4 w - - 0 1",
      "8/8/8/K1pP3r/8/8/8/7k w - c6 0 1",           // en passant would uncover the rank
      "8/8/8/KpP4r/8/8/8/7k w - b6 0 1",
      "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",           // castling
      "4k3/8/8/8/8/8/5q2/R3K2R w KQ - 0 1",         // castling through attacked squares
      "r3k2r/8/8/8/8/8/8/4K2R b kq - 0 1",
      "3rk3/8/8/8/8/3N4/3B4/3K4 w - - 0 1",          // two men on the line: neither pinned
      "3qk3/8/8/8/8/8/3b4/3K4 w - - 0 1",           // an enemy man on the line: no pin
      "8/8/1k6/8/3q4/8/5N2/6K1 w - - 0 1",          // knight pinned by a queen on a diagonal
      "7K/8/8/3Q4/8/8/3n4/3k4 b - - 0 1",
      "4k3/8/8/8/4r3/8/4N3/4K2r w - - 0 1",         // in check: the pinned knight may not block on g1
      "4k3/8/8/8/4r3/8/4N3/4K1r1 w - - 0 1",        // nor take the checker
      "4k3/8/8/8/1b6/8/3P4/r3K3 w - - 0 1",         // nor may a pinned pawn block
      "4k3/8/8/8/8/8/4Pp2/4K1B1 w - - 0 1",         // a pawn checker next to the king
      "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",          // en passant out of check that uncovers the rank
  };
  std::vector<std::pair<Position, Color>> out;
  for (const char* fen : fens) {
    const GamePosition g = Game(fen);
    Position p;
    BuildPosition(g, p);
    out.push_back({p, Color(g.side)});
  }
  for (auto& entry : RandomPositions(TestFens(), 8, 60, 2024)) out.push_back(entry);
  return out;
}

// Men of colour c that stand alone between c's king and an enemy slider that
// moves along that line, found by walking the lines of the board array.
Bitboard RefPinned(const uint32_t board[64], Color c, int king) {
  Bitboard pinned = 0;
  for (int d = 0; d < 8; ++d) {
    const bool diagonal = d < 4;
    int s = king, own = -1;
    for (Bitboard r = ray[d][king]; r;) {
      s = kDirStep[d] > 0 ? LowestSquare(r) : HighestSquare(r);
      r &= ~SquareBB(s);
      if (board[s] == EMPTY) continue;
      const int t = int(board[s] & 7);
      if (CodeColor(board[s]) == c) {
        if (own >= 0) break;  // a second own man: no pin on this line
        own = s;
        continue;
      }
      if (own >= 0 && (t == QUEEN || t == (diagonal ? BISHOP : ROOK))) pinned |= SquareBB(own);
      break;
    }
  }
  return pinned;
}

// In check only the king-step test applies; it must see through the king's
// own square (a king stepping away along the checking line stays in check).
template <Color C>
void CheckKingSteps(Position& p, size_t index) {
  Move list[kMaxMoves];
  const int n = GenerateAll<C>(p, 0, list);
  for (int i = 0; i < n; ++i) {
    const Move m = list[i];
    if (PieceOf(m) != KING || (TypeOf(m) != NORMAL && TypeOf(m) != CAPTURE)) continue;
    MakeT<C>(p, 0, m);
    const bool legal = !InCheckT<C>(p);
    UnmakeT<C>(p, 0, m);
    ASSERT_EQ(KingStepIsSafeT<C>(p, FromSq(m), ToSq(m)), legal) << "position " << index << " move " << Names({m});
  }
}

template <Color C>
void CheckPosition(Position& p, size_t index) {
  if (InCheckT<C>(p)) {
    CheckKingSteps<C>(p, index);
    return;
  }
  const Bitboard pinned = PinnedMenT<C>(p);
  ASSERT_EQ(pinned, RefPinned(p.board, C, p.king_sq[C])) << "position " << index;
  Move list[kMaxMoves];
  const int n = GenerateAll<C>(p, 0, list);
  for (int i = 0; i < n; ++i) {
    const Move m = list[i];
    MakeT<C>(p, 0, m);
    const bool legal = !InCheckT<C>(p);
    UnmakeT<C>(p, 0, m);
    ASSERT_EQ(IsLegalOutOfCheckT<C>(p, 0, m, pinned), legal)
        << "position " << index << " move " << Names({m}) << (legal ? " is legal" : " is illegal");
    if (PieceOf(m) == KING && (TypeOf(m) == NORMAL || TypeOf(m) == CAPTURE)) {
      ASSERT_EQ(KingStepIsSafeT<C>(p, FromSq(m), ToSq(m)), legal) << "position " << index;
    }
  }
}

template <typename Fixture>
void CheckPositions(Fixture& positions) {
  for (size_t i = 0; i < positions.size(); ++i) {
    auto& [p, side] = positions[i];
    if (side == WHITE)
      CheckPosition<WHITE>(p, i);
    else
      CheckPosition<BLACK>(p, i);
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

TEST(Legality, OutOfCheckAnswerMatchesMakeAndTest) {
  InitTables();
  auto fixture = LegalityFixture();
  ASSERT_GT(fixture.size(), 1000u);
  CheckPositions(fixture);
  if (HasFatalFailure()) return;
  size_t tested = 0, in_check = 0, illegal_seen = 0;
  for (auto& [p, side] : fixture) {
    if (InCheck(p, side)) {
      ++in_check;
      continue;
    }
    ++tested;
    const std::vector<Move> all = All(p, side), legal = Legal(p, side);
    illegal_seen += all.size() - legal.size();
  }
  EXPECT_GT(tested, 500u);
  EXPECT_GT(in_check, 20u);
  // The fixture must exercise the illegal answers, not only legal moves.
  EXPECT_GT(illegal_seen, 100u);
}

TEST(Legality, EvasionsAreTheLegalMovesInCheck) {
  // The evasion generator filters its candidates by pins and king steps;
  // every position in check must give exactly the made-and-tested moves.
  InitTables();
  size_t in_check = 0;
  for (auto& [p, side] : LegalityFixture()) {
    if (!InCheck(p, side)) continue;
    ++in_check;
    Move list[kMaxMoves];
    const EvasionResult r = GenerateEvasions(p, side, 0, list);
    ASSERT_EQ(Sorted(std::vector<Move>(list, list + r.count)), Sorted(Legal(p, side))) << in_check;
  }
  EXPECT_GT(in_check, 20u);
}

TEST(Legality, Chess960AnswersMatchMakeAndTest) {
  // Castling from other starts, where the rook's move can open the rank onto
  // the king's target (a queen on a1 behind a b1 rook), among random lines.
  InitTables();
  std::vector<std::pair<Position, Color>> positions;
  for (const char* fen : {"7k/8/8/8/8/8/8/qRK5 w B - 0 1", "7k/8/8/8/8/8/8/qR2K3 w B - 0 1",
                          "7k/8/8/8/8/8/8/1R2K3 w B - 0 1", "Qr2k3/8/8/8/8/8/8/7K b b - 0 1"})
    positions.push_back({Pos(fen), Color(Game(fen).side)});
  for (auto& entry : RandomPositions(Chess960TestFens(), 6, 40, 960)) positions.push_back(entry);
  CheckPositions(positions);
  if (HasFatalFailure()) return;
  size_t castlings = 0;
  for (auto& [p, side] : positions)
    for (Move m : Legal(p, side)) castlings += IsCastling(m);
  EXPECT_GT(castlings, 20u);
}

TEST(Legality, PinnedMenCases) {
  struct Case {
    const char* fen;
    Color side;
    std::vector<const char*> pinned;
  } cases[] = {
      {"4k3/8/8/8/4r3/8/4N3/4K3 w - - 0 1", WHITE, {"e2"}},
      {"4k3/8/8/b7/8/8/3P4/4K3 w - - 0 1", WHITE, {"d2"}},
      {"3rk3/8/8/8/8/3N4/3B4/3K4 w - - 0 1", WHITE, {}},
      {"3qk3/8/8/8/8/8/3b4/3K4 w - - 0 1", WHITE, {}},
      {"4k3/8/8/8/8/8/3b4/3K4 w - - 0 1", WHITE, {}},
      {"3rk3/8/8/8/8/3B4/8/3K3r w - - 0 1", WHITE, {"d3"}},
      {"7K/8/8/3Q4/8/8/3n4/3k4 b - - 0 1", BLACK, {"d2"}},
      {"q6k/1n6/8/8/8/8/6B1/6QK b - - 0 1", BLACK, {}},  // a knight on a rook's line, not a bishop's
      {"k7/1n6/8/8/8/8/6B1/7K b - - 0 1", BLACK, {"b7"}},
  };
  for (const Case& c : cases) {
    const Position p = Pos(c.fen);
    Bitboard expected = 0;
    for (const char* sq : c.pinned) expected |= SquareBB(Sq(sq));
    const Bitboard got = c.side == WHITE ? PinnedMenT<WHITE>(p) : PinnedMenT<BLACK>(p);
    EXPECT_EQ(got, expected) << c.fen;
  }
}
