// Making a FEN position current: the shape of the game record for either
// side to move, the engine position and key, the reset of what earlier
// searches left, colours and clocks, the hint rule, and rejection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board_test_util.h"
#include "console/position_commands.h"
#include "e2e.h"
#include "engine/engine.h"
#include "engine/fen.h"
#include "engine/flip.h"
#include "engine/notation.h"
#include "engine/evalhash.h"
#include "engine/pawnhash.h"
#include "engine/setup.h"
#include "engine/tt.h"

namespace {

// Compares field by field and not with memcmp, so padding bytes cannot make equal records differ.
// A field added to GamePosition has to be added here too, or the tests will not notice when it
// differs.
bool SameRecord(const GamePosition& a, const GamePosition& b) {
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < 6; ++t)
      if (a.bb[c][t] != b.bb[c][t]) return false;
  return a.key == b.key && a.move == b.move && a.ep_square == b.ep_square && a.score == b.score &&
         a.side == b.side && a.fullmove == b.fullmove && a.fifty == b.fifty && a.castle == b.castle &&
         a.repetitions == b.repetitions;
}

bool IsEmptyRecord(const GamePosition& g) { return SameRecord(g, GamePosition{}); }

// Leaves traces of an earlier game in everything a new position resets.
void Dirty() {
  // Seven records with the current one last, so both the length and the index differ from what any
  // row expects afterwards, which is one or two records and index 0 or 1.
  engine.game.assign(7, GamePosition{});
  engine.current_pos = 6;
  engine.search_age = 9;
  engine.predicted_move = 12345;
  std::strcpy(engine.hint, "Nf3");
  engine.killers[3][1] = {5, 77, 1};
  engine.history[1][2][999] = 31;
  engine.engine_rating = 2100;
  engine.opponent_rating = 1900;
  // These colours match what a Black-to-move position ends with, so it is the White-to-move rows,
  // which expect BLACK for the engine, that show the colours are really assigned.
  engine.engine_color = WHITE;
  engine.engine_clock = WHITE;
  engine.opponent_clock = BLACK;
}

// Walks every killer slot and history counter, not just those that Dirty marks, so a reset that
// covers only part of a table is caught.
bool SearchStateIsClear() {
  for (const auto& ply : engine.killers)
    for (const KillerSlot& k : ply)
      if (k.count || k.move || k.mate) return false;
  for (const auto& side : engine.history)
    for (const auto& row : side)
      for (int32_t v : row)
        if (v) return false;
  return engine.search_age == 0 && engine.predicted_move == 0;
}

// Uses EXPECT because the ASSERT macros work only in functions that return void. A text that fails
// to parse is recorded as a failure, and the move handed back may be 0, the value that also means
// no prediction.
Move LegalMove(const char* fen, const char* text) {
  const GamePosition g = board_test::Game(fen);
  Move m = 0;
  EXPECT_TRUE(ParseMove(g, Color(g.side), text, &m)) << text;
  return m;
}

}  // namespace

// The index in the game record shows who is to move: White's positions stand at even indexes and
// Black's at odd ones. A FEN with Black to move therefore gets an empty record at index 0 and its
// own at index 1, while one with White to move needs a single record.
TEST(SetPositionFromFen, GameRecordShapeAndAssignments) {
  board_test::InitTables();
  struct Case {
    const char* fen;
    size_t entries;
    int current;
    int engine_side;  // the side not to move
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, 0, BLACK},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 2, 1, WHITE},
      {"4k3/8/8/8/8/8/8/4K2R b K - 12 40", 2, 1, WHITE},
      {"4k3/8/8/8/8/8/8/4K2R w K - 12 40", 1, 0, BLACK},
  };
  for (const Case& c : cases) {
    Dirty();
    std::string out = board_test::Captured([&] { EXPECT_TRUE(SetPositionFromFen(c.fen)); });
    EXPECT_EQ(out, "") << c.fen;
    ASSERT_EQ(engine.game.size(), c.entries) << c.fen;
    EXPECT_EQ(engine.current_pos, c.current) << c.fen;
    if (c.entries == 2) {
      EXPECT_TRUE(IsEmptyRecord(engine.game[0])) << "placeholder for " << c.fen;
    }
    const GamePosition expected = board_test::Game(c.fen);
    EXPECT_TRUE(SameRecord(engine.Current(), expected)) << c.fen;
    EXPECT_EQ(WriteFen(engine.Current()), c.fen);

    // The engine position is the record's, with the record's key.
    Position p;
    // Built from the separately parsed record, not from engine.Current(), so the comparison does
    // not depend on what the call under test stored.
    BuildPosition(expected, p);
    EXPECT_EQ(std::memcmp(engine.pos.board, p.board, sizeof p.board), 0) << c.fen;
    EXPECT_EQ(engine.pos.castle_rights[0], expected.castle);
    EXPECT_EQ(PositionKey(engine.pos, 0), expected.key);

    EXPECT_TRUE(SearchStateIsClear()) << c.fen;
    EXPECT_STREQ(engine.hint, "???");
    EXPECT_EQ(engine.engine_rating, 0);
    EXPECT_EQ(engine.opponent_rating, 0);
    EXPECT_EQ(engine.engine_color, c.engine_side) << c.fen;
    EXPECT_EQ(engine.engine_clock, c.engine_side) << c.fen;
    // XOR with 1 gives the other colour. With Black to move the engine side is WHITE, so the
    // opponent's clock is BLACK: the opponent is the one to move.
    EXPECT_EQ(engine.opponent_clock, c.engine_side ^ 1) << c.fen;
  }
}

TEST(SetPositionFromFen, RejectedTextChangesNothing) {
  board_test::InitTables();
  ASSERT_TRUE(SetPositionFromFen("4k3/8/8/8/8/8/8/4K2R b K - 0 1"));
  // Planted after the good position is set, because setting it clears these values. Each differs
  // from its cleared state, so a rejected FEN that had already begun the reset would show up
  // below.
  engine.engine_rating = 2100;
  engine.killers[0][0] = {3, 99, 0};
  engine.predicted_move = 4242;
  const std::vector<GamePosition> game = engine.game;
  const Position pos = engine.pos;
  const char* bad[] = {
      "8/8/8/8/8/8/8/8 w - - 0 1",                                  // no kings
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0",   // move number 0
      "4k3/8/8/8/8/8/8/4K2R w",                                     // fields missing
  };
  for (const char* fen : bad) {
    const std::string out = board_test::Captured([&] { EXPECT_FALSE(SetPositionFromFen(fen)); });
    EXPECT_NE(out.find("\nIllegal FEN position- "), std::string::npos) << out;
    // The size is asserted first because the next line indexes engine.game by the saved copy's
    // length.
    ASSERT_EQ(engine.game.size(), game.size());
    for (size_t i = 0; i < game.size(); ++i) EXPECT_TRUE(SameRecord(engine.game[i], game[i]));
    EXPECT_EQ(engine.current_pos, 1);
    EXPECT_EQ(std::memcmp(engine.pos.board, pos.board, sizeof pos.board), 0);
    EXPECT_EQ(engine.engine_rating, 2100);
    EXPECT_EQ(engine.killers[0][0].move, 99u);
    EXPECT_EQ(engine.predicted_move, 4242u);
  }
  const std::string out = board_test::Captured([] { SetPositionFromFen("8/8/8/8/8/8/8/8 w - - 0 1"); });
  EXPECT_NE(out.find("the white king is missing."), std::string::npos) << out;
}

TEST(SetPositionFromFen, TablesClearedAndKeysSet) {
  board_test::InitTables();
  // The smallest tables keep the full scan below short. The engine holds them through raw
  // pointers, so the old pawn and evaluation tables are deleted before new ones are assigned;
  // deleting a null pointer does nothing.
  ResizeTranspositionTable(kTTMinExponent);
  delete engine.pawn_hash;
  engine.pawn_hash = new PawnHashTable(kPawnHashMinExponent);
  delete engine.eval_hash;
  engine.eval_hash = new EvalHashTable(kEvalHashMinExponent);

  const char* fen = "r3k2r/pp3ppp/8/3pP3/8/8/PP3PPP/R3K2R w KQkq d6 0 1";
  const GamePosition g = board_test::Game(fen);
  Position p;
  BuildPosition(g, p);
  const HashKey pawn_key = ComputePawnKey(p.board);
  // Entries from an earlier game, some under this position's own keys.
  main_thread.key = g.key;
  engine.tt->Store(main_thread.key, WHITE, 1234, 0, 4 * ONE_PLY, EXACT, 0, false);
  engine.tt->entries[77].data = 5;
  engine.pawn_hash->Store(pawn_key, kEmptyPawnRecord);
  // A key that does not belong to the new position. Together with the entry above it shows that
  // the whole table is emptied, and not just the slot the position would use.
  engine.pawn_hash->Store(HashKey(0x1234), kEmptyPawnRecord);
  engine.eval_hash->Store(g.key, 3, 500);

  ASSERT_TRUE(SetPositionFromFen(fen));
  EXPECT_EQ(main_thread.key, g.key);
  EXPECT_EQ(main_thread.pawn_key, pawn_key);
  // Goes five slots beyond EntryCount(), so the table must have at least that many spare slots
  // allocated, and those have to be cleared as well.
  for (uint32_t i = 0; i < engine.tt->EntryCount() + 5; ++i) {
    const TTFields e = engine.tt->entries[i].Load();
    ASSERT_TRUE(e.key_mid == 0 && e.key_top == 0 && e.draft == 0 && e.score == 0 && e.packed == 0) << i;
  }
  EXPECT_EQ(engine.pawn_hash->Probe(pawn_key), nullptr);
  EXPECT_EQ(engine.pawn_hash->Probe(HashKey(0x1234)), nullptr);
  Score score = 0;
  EXPECT_FALSE(engine.eval_hash->Probe(g.key, 3, &score));

  delete engine.tt;
  delete engine.pawn_hash;
  delete engine.eval_hash;
  // The pointers are nulled after the deletes so that a later test which deletes or resizes a
  // table does not touch freed memory.
  engine.tt = nullptr;
  engine.pawn_hash = nullptr;
  engine.eval_hash = nullptr;
}

TEST(ComputeHint, KeepsOnlyALegalPredictionForTheSideToMove) {
  board_test::InitTables();
  // White: king e1, bishop e2 pinned by the rook on e8; Black king h8.
  const char* fen = "4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1";
  // The bishop's move obeys the way it moves but exposes the king on the e-file. It is looked up
  // with Find because LegalMove would report a failure for an illegal move.
  const Move pinned_bishop = board_test::Find(board_test::Pos(fen), WHITE, "e2", "d3");
  ASSERT_NE(pinned_bishop, 0u);
  struct Case {
    Move predicted;
    const char* hint;  // "???" when the prediction is dropped
  } cases[] = {
      {LegalMove(fen, "Kd2"), "Kd2"},
      {LegalMove(fen, "Kf1"), "Kf1"},
      {pinned_bishop, "???"},                                          // leaves the king attacked
      {EncodeMove(NORMAL, H7, H8, KING, KING, BLACK), "???"},          // a move of the side not to move
      {EncodeMove(NORMAL, D2, E1, QUEEN, KING, WHITE), "???"},         // no queen there
      {EncodeMove(NORMAL, E1, E1, KING, KING, WHITE), "???"},          // ill-formed
      {0, "???"},
  };
  for (const Case& c : cases) {
    // Set again for every row, since ComputeHint may change both the hint and the prediction. The
    // prediction has to be planted after this call, which resets it to 0.
    ASSERT_TRUE(SetPositionFromFen(fen));
    engine.predicted_move = c.predicted;
    ComputeHint();
    EXPECT_STREQ(engine.hint, c.hint) << c.predicted;
    EXPECT_EQ(engine.predicted_move, std::string(c.hint) == "???" ? 0u : c.predicted);
  }
}

TEST(PromptAndRedraw, SideAndMoveNumber) {
  board_test::InitTables();
  struct Case {
    const char* fen;
    const char* prompt;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "\n WHITE<1> "},
      // The FEN move number is not shown: the game restarts at move 1.
      {"4k3/8/8/8/8/8/8/4K2R b K - 3 30", "\n BLACK<1> "},
      {"4k3/8/8/8/8/8/8/4K2R w K - 3 30", "\n WHITE<1> "},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPositionFromFen(c.fen));
    const std::string out = board_test::Captured([] { PrintPromptAndRedraw(); });
    const std::string tail = std::string("\n") + c.fen + "\n" + c.prompt;
    // Guards the subtraction below: the sizes are unsigned, so a shorter output would wrap round
    // to a huge offset and substr would throw.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
    EXPECT_EQ(e2e::CountOccurrences(out, "\n     "), 8) << "eight board rows";
  }
}

// Top-bottom also swaps the colours and the side to move: the white pawn on e4 becomes a black one
// on e5, and e3 becomes e6. Left-right keeps the side but moves the kings to the d-file, so the
// castling rights go. Doing both turns e4 into d5 and e3 into d6.
TEST(FlipBoard, ReplacesTheCurrentGame) {
  board_test::InitTables();
  struct Case {
    bool (*flip)();
    const char* before;
    const char* after;
  } cases[] = {
      {FlipBoardTopBottom, "r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 0 1", "r3k2r/8/8/4p3/8/8/8/R3K2R w KQkq e6 0 1"},
      {FlipBoardLeftRight, "r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 0 1", "r2k3r/8/8/8/3P4/8/8/R2K3R b - d3 0 1"},
      {FlipBoardBoth, "r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 0 1", "r2k3r/8/8/3p4/8/8/8/R2K3R w - d6 0 1"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPositionFromFen(c.before));
    ASSERT_TRUE(c.flip());
    EXPECT_EQ(WriteFen(engine.Current()), c.after);
    // Every row starts with Black to move and thus two records. Left-right keeps Black to move and
    // stays at two; the other flips give White the move, so the record has to shrink to one.
    const size_t entries = board_test::Game(c.after).side == BLACK ? 2 : 1;
    EXPECT_EQ(engine.game.size(), entries) << c.after;
  }
}
