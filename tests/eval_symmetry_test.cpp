// Colour symmetry of the evaluation: a position and its top-to-bottom mirror
// with the colours and the side to move swapped must score exactly opposite,
// term by term (a White term against the mirror's Black term).
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/makemove.h"
#include "engine/move.h"
#include "engine/movegen.h"
#include "eval_support.h"

namespace {

using evaltest::EvalFixture;
using evaltest::MirrorTopBottom;
using evaltest::ParseFen;

// The term of the mirrored position that must equal minus this one.
int MirrorTerm(int term) {
  // White and Black terms are exchanged in pairs, so applying the function twice gives the term
  // back. A new term kept per colour needs both of its cases here. Left to the default, White's
  // value would be compared with White's value in the mirror, which comes from the other army's
  // men.
  switch (term) {
    case kTermPassedDynamicWhite: return kTermPassedDynamicBlack;
    case kTermPassedDynamicBlack: return kTermPassedDynamicWhite;
    case kTermKnightsWhite: return kTermKnightsBlack;
    case kTermKnightsBlack: return kTermKnightsWhite;
    case kTermBishopsWhite: return kTermBishopsBlack;
    case kTermBishopsBlack: return kTermBishopsWhite;
    case kTermRooksWhite: return kTermRooksBlack;
    case kTermRooksBlack: return kTermRooksWhite;
    case kTermQueensWhite: return kTermQueensBlack;
    case kTermQueensBlack: return kTermQueensWhite;
    case kTermKingSafetyWhite: return kTermKingSafetyBlack;
    case kTermKingSafetyBlack: return kTermKingSafetyWhite;
    case kTermSinglePieceWhite: return kTermSinglePieceBlack;
    case kTermSinglePieceBlack: return kTermSinglePieceWhite;
    // Terms without a colour hold a balance of both sides and must change sign in place: 12 here
    // has to be -12 under the same index in the mirror.
    default: return term;
  }
}

// One row of the table. The FEN gives the board, the side to move and the initial rights; the
// remaining fields add history a FEN cannot express, namely how a king castled and which rights
// were lost after the root.
struct SymmetryCase {
  const char* what;
  const char* fen;
  // Bits 0x0C are White's rights and 0x03 Black's. With KQkq at the root, 0x06 at ply 1 means
  // White has lost O-O and Black O-O-O.
  int ply1_rights;  // castling rights at ply 1 (evaluated at ply 1), or -1
  // Copied to Position::castled. The rows use 300 for a king castled short, 200 for one castled
  // long and 0 where no castling is recorded, even if the king stands on g1.
  int castled_white;
  int castled_black;
  // The default lets most rows stop after five values. It is needed where the kings have already
  // castled: such a FEN can grant no rights, yet the evaluation has to see a root that still had
  // them (0x0F) and a ply 1 without them (0x00).
  int root_rights = -1;  // castling rights at ply 0 in place of the FEN's, or -1
};

// The table is built on the first call and shared read-only by the tests. The hash tables are
// cleared once per test, not per row, and the position key is computed before the castled values
// are written. Two rows that differ in castled values alone, with no right lost, would therefore
// share an evaluation entry, and the second would get the first one's score from Evaluate.
const std::vector<SymmetryCase>& Cases() {
  static const std::vector<SymmetryCase> cases = {
      {"initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -1, 0, 0},
      {"initial, black to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", -1, 0, 0},
      {"ruy lopez", "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", -1, 0, 0},
      {"open sicilian", "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5", -1, 0, 0},
      {"queen's gambit", "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4", -1, 0, 0},
      {"blocked centre pawns", "rnbqk1nr/pppp1ppp/8/2b1p3/8/3B4/PPPPPPPP/RNBQK1NR w KQkq - 0 1", -1, 0, 0},
      {"blocked e-pawn", "rnbqk1nr/pppp1ppp/8/4p3/8/4B3/PPPPPPPP/RN1QKBNR b KQkq - 0 1", -1, 0, 0},
      {"levers, both castled short",
       "r1bq1rk1/pppnbppp/4pn2/3p4/3P4/2N1PN2/PPP1BPPP/R1BQ1RK1 w - - 0 1", -1, 300, 300},
      {"f-pawn lever, long castling", "2kr1b1r/pppq1ppp/2n1bn2/4p3/4P3/3P1N2/PPP1QPPP/2KR1B1R b - - 0 1", -1, 200, 200},
      {"opposite wings, pawn storm",
       "2kr3r/pppq1ppp/2n1bn2/2b1p3/4P1P1/2NP1N1P/PPP1QPB1/R1B2RK1 w - - 0 1", -1, 300, 200},
      {"opposite wings the other way",
       "r4rk1/ppp2ppp/2n5/3q4/1P1P4/2N5/P1P1QPPP/2KR3R b - - 0 1", -1, 200, 300},
      {"pawn storms on opposite wings", "r2q2k1/5pp1/7p/6PP/pp6/1P6/P1PQ4/2KR4 w - - 0 1", -1, 200, 300},
      {"battery against the castled king",
       "r1bq1rk1/pp3ppp/2n2n2/3p2N1/3P4/2PB4/P1Q2PPP/R4RK1 w - - 0 1", -1, 300, 300},
      {"king caught in the centre", "2kr3r/ppp2ppp/2n5/2b1q3/4n3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 1", -1, 0, 200},
      {"rooks and queens on the seventh",
       "2r3k1/1R3ppp/8/3q4/8/4Q3/1R3PPP/6K1 w - - 0 1", -1, 0, 0},
      {"queen and bishop battery", "r4rk1/5ppp/p7/1p6/3Q4/2B5/PP3PPP/R4RK1 w - - 0 1", -1, 300, 300},
      {"queen and rook battery", "r5k1/5ppp/8/8/8/8/5PPP/3RQ1K1 b - - 0 1", -1, 0, 0},
      {"trapped bishop on h7", "r2q1rk1/pp3ppB/2n1p1p1/8/8/8/PPP2PPP/R2Q1RK1 b - - 0 1", -1, 300, 300},
      {"buried bishop behind doubled pawns",
       "r2q1rk1/ppp2ppp/2n5/8/5p2/5P2/PPP2PP1/R2Q1RBK w - - 0 1", -1, 0, 300},
      {"knight outpost on d5", "r2q1rk1/pp3ppp/2p1b3/3N4/4P3/8/PPP2PPP/R2Q1RK1 w - - 0 1", -1, 300, 300},
      {"knight blockade", "r2q1rk1/pp3ppp/8/3p4/3N4/8/PPP2PPP/R2Q1RK1 b - - 0 1", -1, 300, 300},
      {"uncastled kings, partial rights",
       "r3k2r/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/R3K2R w Kq - 0 1", -1, 0, 0},
      {"castling rights lost since the root",
       "r3k2r/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/R3K2R w KQkq - 0 1", 0x06, 0, 0},
      {"rights lost after castling",
       "r4rk1/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/2KR3R w - - 0 1", 0x00, 200, 300, 0x0F},
      {"shut-in rook, no open file", "rnbq1bnr/pppk1ppp/3p4/4p3/4P3/3P4/PPP2PPP/RNBQ1BKR w - - 0 1", -1, 0, 0},
      {"king walk in the middlegame", "rnbq1bnr/ppp2ppp/3p2k1/4p3/4P3/3P1K2/PPP2PPP/RNBQ1BNR w - - 0 1", -1, 0, 0},
      {"hidden passer", "r3k3/2p5/2P5/1P6/8/8/5PPP/4K2R w - - 0 1", -1, 0, 0},
      {"hidden passer, black to move", "r3k3/2p5/2P5/1P6/8/8/5PPP/4K2R b - - 0 1", -1, 0, 0},
      {"candidates and doubled rook pawns", "4k3/p5pp/8/8/P1P5/P7/6PP/4K3 w - - 0 1", -1, 0, 0},
      {"weak and backward pawns", "4k3/pp3ppp/2p5/8/3P4/1P6/P4PPP/4K3 b - - 0 1", -1, 0, 0},
      {"passed pawns side by side", "4k3/8/PP6/8/8/8/5pp1/4K3 w - - 0 1", -1, 0, 0},
      {"rook behind a passed pawn", "4k3/8/P7/8/8/8/8/R3K1r1 w - - 0 1", -1, 0, 0},
      {"passed pawn blocked by a knight", "4k3/8/n7/P7/8/8/8/R3K3 w - - 0 1", -1, 0, 0},
      {"KRK", "8/8/8/4k3/8/8/8/R3K3 w - - 0 1", -1, 0, 0},
      {"KQK black strong", "8/8/8/8/3K4/8/8/k1q5 b - - 0 1", -1, 0, 0},
      {"KBNK", "8/8/8/8/3k4/8/8/1B1NK3 w - - 0 1", -1, 0, 0},
      {"KBBK", "8/8/8/8/8/3k4/8/1BB1K3 b - - 0 1", -1, 0, 0},
      {"KNNK", "8/8/8/4k3/8/8/8/1N1NK3 w - - 0 1", -1, 0, 0},
      {"KRKB", "8/8/3b4/4k3/8/8/8/R3K3 w - - 0 1", -1, 0, 0},
      {"KRBKR, weak king central", "8/8/3r4/4k3/8/8/8/R1B1K3 w - - 0 1", -1, 0, 0},
      {"KRBKR, weak king on the edge", "1k6/8/3r4/8/8/8/8/R1B1K3 w - - 0 1", -1, 0, 0},
      {"stalemated bare king", "k7/8/1Q6/8/8/8/8/4K3 b - - 0 1", -1, 0, 0},
      {"rook ending on one wing", "6k1/5pp1/7p/8/5PPP/6K1/5P2/3R2r1 w - - 0 1", -1, 0, 0},
      {"opposite bishops", "8/5k2/3b2p1/p7/2P5/5P2/4BK2/8 w - - 0 1", -1, 0, 0},
      {"bishop against knight, split pawns", "8/p4k2/8/7p/P7/6P1/4BK2/5n2 w - - 0 1", -1, 0, 0},
      {"wrong rook pawn", "k7/8/8/8/1n6/8/P7/2B1K3 w - - 0 1", -1, 0, 0},
      {"bishop against rook", "8/5k2/5p2/8/8/5P2/4BK2/r7 b - - 0 1", -1, 0, 0},
      {"rook against rook, more pawns", "8/5k2/5pp1/8/8/5P2/5K2/r6R w - - 0 1", -1, 0, 0},
      {"rook against two advanced pawns", "8/8/8/6K1/8/1pp5/7k/R7 w - - 0 1", -1, 0, 0},
      {"knight against connected pawns", "8/8/8/8/5K2/1p6/p7/N6k b - - 0 1", -1, 0, 0},
      {"queen ending", "8/8/3k4/8/8/3r4/8/3QK3 w - - 0 1", -1, 0, 0},
      {"KPK", "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", -1, 0, 0},
      {"KPK, king in front", "8/8/8/8/4k3/8/4P3/4K3 b - - 0 1", -1, 0, 0},
      {"KPK rook pawn", "1k6/8/8/8/8/8/P7/1K6 w - - 0 1", -1, 0, 0},
      {"kings opposed, pawns", "8/p7/8/8/8/4k3/P7/4K3 w - - 0 1", -1, 0, 0},
      {"race to the queen side", "8/8/2k5/p7/P1P5/8/8/6K1 w - - 0 1", -1, 0, 0},
      {"race to the king side", "1k6/8/8/7p/5P1P/8/8/2K5 b - - 0 1", -1, 0, 0},
      {"distant passers, no enemy pawns", "8/8/5k2/8/P6P/8/5K2/8 w - - 0 1", -1, 0, 0},
      {"distant passers against a passer", "8/8/5k2/4p3/P6P/8/5K2/8 b - - 0 1", -1, 0, 0},
      {"pawn race", "8/6p1/8/8/8/8/1P6/k6K w - - 0 1", -1, 0, 0},
      {"pawn race, black to move", "8/1p6/8/8/8/8/6P1/K6k b - - 0 1", -1, 0, 0},
      {"en passant in a pawn ending", "8/8/8/k7/1pP5/8/8/7K b - c3 0 1", -1, 0, 0},
      {"outside passer", "8/5kpp/8/p7/8/8/5PPP/6K1 w - - 0 1", -1, 0, 0},
      {"rich middlegame", "r1b2rk1/1pq1bppp/p1nppn2/8/3NPP2/2N1B3/PPPQB1PP/2KR3R w - - 0 1", -1, 200, 300},
      {"two knights against pawns", "8/8/4k3/8/2pp4/8/5NN1/6K1 w - - 0 1", -1, 0, 0},
  };
  return cases;
}

// Puts a table row, or its mirror, into the global engine position. There is one such position, so
// a test must collect its results for the original before it sets up the mirror.
class EvalSymmetry : public EvalFixture {
 protected:
  // Sets up the case (or its mirror) and returns its side to move and ply.
  Color SetCase(const SymmetryCase& c, bool mirrored, int* ply) {
    GamePosition g = ParseFen(c.fen);
    if (mirrored) g = MirrorTopBottom(g);
    // Set rebuilds engine.pos from the game position, so it has to run before the castled states
    // and rights below are written over it. The side it returns is already swapped for a mirror.
    Color side = Set(g);
    *ply = 0;
    // The castled states belong to Position, not to GamePosition, so MirrorTopBottom cannot
    // exchange them and it is done by hand here.
    int cw = c.castled_white, cb = c.castled_black;
    if (mirrored) std::swap(cw, cb);
    engine.pos.castled[WHITE] = cw;
    engine.pos.castled[BLACK] = cb;
    // Zero is a real value, no rights at all, so the test is for >= 0 and only a negative number
    // keeps the rights of the FEN.
    if (c.root_rights >= 0) {
      int rights = c.root_rights;
      // The same exchange of bit pairs as in MirrorTopBottom: White's two bits move down by two
      // and Black's up by two, so 0x06 becomes 0x09 and 0x0F stays 0x0F.
      if (mirrored) rights = ((rights & 0x0C) >> 2) | ((rights & 0x03) << 2);
      engine.pos.castle_rights[0] = uint8_t(rights);
    }
    // The board stays as it is; just the rights of ply 1 are filled in and the caller is told to
    // evaluate there. Comparing ply 1 with ply 0 is what makes a right count as lost.
    if (c.ply1_rights >= 0) {
      int rights = c.ply1_rights;
      if (mirrored) rights = ((rights & 0x0C) >> 2) | ((rights & 0x03) << 2);
      engine.pos.castle_rights[1] = uint8_t(rights);
      *ply = 1;
    }
    return side;
  }
};

// Scores are signed by colour, not by the side to move: the mirror also swaps the mover, so scores
// relative to the mover would come out equal instead of opposite.
TEST_F(EvalSymmetry, MirroredPositionScoresOppositeTermByTerm) {
  for (const SymmetryCase& c : Cases()) {
    int ply = 0;
    Color side = SetCase(c, false, &ply);
    // Starting from zero makes a term that is not written for this position compare as 0 against
    // 0.
    EvalTrace a{};
    const Score traced = EvaluateTraced(side, ply, &a);
    const Score hashed = Evaluate(side, ply);
    EXPECT_EQ(traced, hashed) << c.what << ": traced and hashed evaluation differ";

    Color mside = SetCase(c, true, &ply);
    EvalTrace b{};
    const Score mirror = EvaluateTraced(mside, ply, &b);
    EXPECT_EQ(Evaluate(mside, ply), mirror) << c.what << " (mirror)";

    // Phase and recogniser describe the position as a whole and favour no colour, so they must be
    // equal, not negated.
    EXPECT_EQ(a.endgame, b.endgame) << c.what << ": phase";
    EXPECT_EQ(a.recognised, b.recognised) << c.what << ": recogniser";
    // Comparing terms as well as the total names the culprit and exposes two errors that cancel
    // out. A White knight term of 15 must appear as -15 in the mirror's Black knight term.
    for (int t = 0; t < kTermCount; ++t)
      EXPECT_EQ(a.value[t], -b.value[MirrorTerm(t)])
          << c.what << ": term '" << EvalTermName(t) << "' is not symmetric";
    EXPECT_EQ(traced, -mirror) << c.what << ": total";
  }
}

TEST_F(EvalSymmetry, PawnRecordOfTheMirrorSwapsTheSides) {
  for (const SymmetryCase& c : Cases()) {
    int ply = 0;
    SetCase(c, false, &ply);
    // The record is computed directly from engine.pos, without the pawn hash table, so no stored
    // record can stand in for it.
    const PawnRecord r = ComputePawnRecord(engine.pos);
    SetCase(c, true, &ply);
    const PawnRecord m = ComputePawnRecord(engine.pos);
    EXPECT_EQ(r.structure_score, -m.structure_score) << c.what;
    EXPECT_EQ(r.passed_score, -m.passed_score) << c.what;
    EXPECT_EQ(r.square_score, -m.square_score) << c.what;
    // Square s ^ 56 changes the rank and keeps the file, so a set of files is the same in the
    // mirror and is compared without any conversion.
    EXPECT_EQ(r.open_files, m.open_files) << c.what;
    for (int side = 0; side < 2; ++side) {
      const PawnMasks& x = r.side[side];
      // White's masks are matched with the mirror's Black masks and the reverse. They carry no
      // colour sign, shelter values included, so they have to be equal, while the scores above
      // change sign.
      const PawnMasks& y = m.side[1 - side];
      EXPECT_EQ(x.passed, y.passed) << c.what;
      EXPECT_EQ(x.candidate, y.candidate) << c.what;
      EXPECT_EQ(x.hidden, y.hidden) << c.what;
      EXPECT_EQ(x.isolated, y.isolated) << c.what;
      EXPECT_EQ(x.backward, y.backward) << c.what;
      EXPECT_EQ(x.doubled, y.doubled) << c.what;
      EXPECT_EQ(x.weak, y.weak) << c.what;
      EXPECT_EQ(x.ks_shelter, y.ks_shelter) << c.what;
      EXPECT_EQ(x.qs_shelter, y.qs_shelter) << c.what;
      EXPECT_EQ(x.files, y.files) << c.what;
    }
  }
}

// Random games from a few openings and endings, played in parallel on the mirrored
// board with mirrored moves; every position is evaluated at its ply from the
// root, so castling rights lost since the root, castled kings and en passant
// states take part as they do in a search.
TEST_F(EvalSymmetry, RandomGamesScoreSymmetricallyAtEveryPly) {
  const char* const starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/ppp2ppp/2n1bn2/3p4/3P4/2N1BN2/PPP2PPP/R3K2R w KQkq - 0 1",
      "6k1/5pp1/7p/8/5PPP/6K1/5P2/3R2r1 w - - 0 1",
      "8/5k2/3b2p1/p7/2P5/5P2/4BK2/8 w - - 0 1",
      "8/p4k2/8/7p/P7/6P1/4BK2/5n2 w - - 0 1",
      "8/pp3k2/8/8/8/8/PP3PK1/8 w - - 0 1",
      "8/8/3k4/8/8/3r4/8/3QK3 w - - 0 1",
      // Chess960: a king and rooks off their usual files (castling with a
      // king that does not move, a rook shut in beside the king in the
      // corner), so castling rights, castled kings and the rook and king
      // terms of these starts are played through too.
      "rkrbbqnn/pppppppp/8/8/8/8/PPPPPPPP/RKRBBQNN w KQkq - 0 1",
      "1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w KQkq - 0 1",
  };
  // The count drives the choice of start by remainder, and the castling counter below relies on
  // the two Chess960 starts being the last in the list.
  constexpr int kStarts = int(std::size(starts));
  // A fixed seed repeats the same games on every run, so the game and ply in a failure message can
  // be found again.
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    // The low bits of a generator modulo 2^32 repeat after very short periods, the lowest one
    // simply alternating. Dropping eight bits keeps that pattern out of the remainder that picks
    // the move.
    return seed >> 8;
  };
  // Both games share the one global position, so each call installs its own position and
  // recomputes both keys from scratch before evaluating.
  auto evaluate = [](const Position& p, Color side, int ply, EvalTrace* trace) {
    engine.pos = p;
    main_thread.key = PositionKey(p, ply);
    main_thread.pawn_key = ComputePawnKey(p.board);
    const Score traced = EvaluateTraced(side, ply, trace);
    // The position is installed again so that Evaluate starts from the same state as the traced
    // call. The tables keep entries from earlier plies and games, so a hit here also checks that
    // key and flags together identify a score.
    engine.pos = p;
    EXPECT_EQ(Evaluate(side, ply), traced);
    return traced;
  };
  Move list[256];
  int checked = 0, castled_960 = 0;
  // With nine starts this makes 270 games, 30 from each, of at most 60 plies. The first game with
  // a failure ends the loop, which keeps the output short.
  for (int game = 0; game < 30 * kStarts && !HasFailure(); ++game) {
    const GamePosition start = ParseFen(starts[game % kStarts]);
    const GamePosition mirrored_start = MirrorTopBottom(start);
    Position a{}, b{};
    BuildPosition(start, a);
    BuildPosition(mirrored_start, b);
    Color side = Color(start.side);
    for (int ply = 0; ply < 60; ++ply) {
      EvalTrace ta{}, tb{};
      const Score sa = evaluate(a, side, ply, &ta);
      const Score sb = evaluate(b, Opponent(side), ply, &tb);
      ++checked;
      // Terms are compared here once the totals disagree, to show where the difference arises;
      // FAIL then leaves the test at once.
      if (sa != -sb) {
        for (int t = 0; t < kTermCount; ++t)
          EXPECT_EQ(ta.value[t], -tb.value[MirrorTerm(t)])
              << "game " << game << " ply " << ply << ": term '" << EvalTermName(t) << "'";
        FAIL() << "game " << game << " ply " << ply << ": " << sa << " against " << sb;
      }
      const int n = GenerateLegal(a, side, ply, list);
      // Mate or stalemate ends the game. The final position has already been evaluated above.
      if (n == 0) break;
      const Move m = list[next() % n];
      if (game % kStarts >= kStarts - 2 && (TypeOf(m) == CASTLED_KS || TypeOf(m) == CASTLED_QS)) ++castled_960;
      // Moves are generated for the original board alone and translated for the mirror: squares 12
      // to 28 become 52 to 36 and the mover's colour is swapped. Type, piece and captured piece
      // carry over unchanged.
      const Move mm = EncodeMove(TypeOf(m), ToSq(m) ^ 56, FromSq(m) ^ 56, PieceOf(m), CapturedOf(m),
                                 Opponent(ColorOf(m)));
      Make(a, ply, m);
      Make(b, ply, mm);
      side = Opponent(side);
    }
  }
  // Guards against a test that passes because it hardly ran: games that end too early, or Chess960
  // starts from which nobody castles, would leave the symmetry of those states untried.
  EXPECT_GT(checked, 3000);
  EXPECT_GT(castled_960, 0) << "no game castled from a Chess960 start";
}

// The passed-pawn and race terms move pawns temporarily; the evaluation must
// leave the position exactly as it found it.
TEST_F(EvalSymmetry, EvaluationLeavesThePositionUnchanged) {
  for (const SymmetryCase& c : Cases()) {
    int ply = 0;
    Color side = SetCase(c, false, &ply);
    // A full copy, whereas after is a reference to the live position that the evaluation works on.
    const Position before = engine.pos;
    EvalTrace t{};
    // The traced call is used because Evaluate may answer from the hash table without touching the
    // position.
    EvaluateTraced(side, ply, &t);
    const Position& after = engine.pos;
    // Board, bitboards, counts and totals are stored separately, so taking back a temporary pawn
    // move has to restore them one by one. Separate checks show which was missed.
    EXPECT_EQ(std::memcmp(before.board, after.board, sizeof before.board), 0) << c.what;
    EXPECT_EQ(std::memcmp(before.piece_bb, after.piece_bb, sizeof before.piece_bb), 0) << c.what;
    EXPECT_EQ(std::memcmp(before.men_bb, after.men_bb, sizeof before.men_bb), 0) << c.what;
    EXPECT_EQ(std::memcmp(before.count, after.count, sizeof before.count), 0) << c.what;
    EXPECT_EQ(before.occupied, after.occupied) << c.what;
    EXPECT_EQ(before.occupied_a1h8, after.occupied_a1h8) << c.what;
    EXPECT_EQ(before.occupied_a8h1, after.occupied_a8h1) << c.what;
    EXPECT_EQ(before.occupied_files, after.occupied_files) << c.what;
    EXPECT_EQ(before.pawns_bb, after.pawns_bb) << c.what;
    EXPECT_EQ(before.material, after.material) << c.what;
    EXPECT_EQ(before.pawn_count, after.pawn_count) << c.what;
    EXPECT_EQ(before.men_count, after.men_count) << c.what;
    EXPECT_EQ(before.present[WHITE], after.present[WHITE]) << c.what;
    EXPECT_EQ(before.present[BLACK], after.present[BLACK]) << c.what;
    // Equality with the earlier copy does not prove that the copy was sound, so builds with checks
    // enabled also test that the fields agree with each other.
    if constexpr (kChecks) {
      EXPECT_TRUE(PositionIsConsistent(after)) << c.what;
    }
  }
}

// The display sums of each colour mirror too (they run the same per-colour
// code through different entry points).
TEST_F(EvalSymmetry, KingSafetySumsOfTheMirrorAreOpposite) {
  for (const SymmetryCase& c : Cases()) {
    int ply = 0;
    Color side = SetCase(c, false, &ply);
    EvalTrace t{};
    EvaluateTraced(side, 0, &t);
    // These functions receive no position and work on global state, so all five values are taken
    // before SetCase installs the mirror. The ply reported by SetCase is not used: everything here
    // is evaluated at the root.
    const Score combined = CombinedKingSafety(0);
    const Score w_end = EndgameKingSafety(WHITE), b_end = EndgameKingSafety(BLACK);
    const Score square_w = SquareRuleTerm(WHITE, 0), square_b = SquareRuleTerm(BLACK, 0);

    Color mside = SetCase(c, true, &ply);
    EvaluateTraced(mside, 0, &t);
    // The combined sum covers both colours and is compared with its own negation; the sums per
    // colour below are compared crosswise, White's with the mirror's Black.
    EXPECT_EQ(combined, -CombinedKingSafety(0)) << c.what;
    EXPECT_EQ(w_end, -EndgameKingSafety(BLACK)) << c.what;
    EXPECT_EQ(b_end, -EndgameKingSafety(WHITE)) << c.what;
    EXPECT_EQ(square_w, -SquareRuleTerm(BLACK, 0)) << c.what;
    EXPECT_EQ(square_b, -SquareRuleTerm(WHITE, 0)) << c.what;
  }
}

}  // namespace
