// The game record in play: the end-of-game rules on positions, the
// resignation count, and moves played and taken back (record shape,
// repetition counts over the whole game, the PGN list alongside).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_test_util.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/notation.h"
#include "engine/pgn.h"
#include "engine/setup.h"
#include "frontend_fixture.h"

namespace {

// FEN counts at most 99 half-moves; `fifty` sets a larger counter.
int StateOfFen(const char* fen, int repetitions = 1, int fifty = -1) {
  GamePosition g = board_test::Game(fen);
  g.repetitions = uint8_t(repetitions);
  if (fifty >= 0) g.fifty = fifty;
  return GameStateOf({g}, 0, 5, 7000);
}

// A record of `scores.size()` entries, even ones White to move; entry 0 is
// the all-zero placeholder when `placeholder` is set.
std::vector<GamePosition> Record(const std::vector<int>& scores, bool placeholder) {
  std::vector<GamePosition> game(scores.size());
  for (size_t i = 0; i < scores.size(); ++i) {
    if (i == 0 && placeholder) continue;
    GamePosition& g = game[i];
    g.bb[WHITE][KING] = 1;  // any men: not a placeholder
    g.side = int(i % 2);
    g.score = scores[i];
  }
  return game;
}

Move Parse(const char* text) {
  Move m = 0;
  const GamePosition& g = engine.Current();
  EXPECT_TRUE(ParseMove(g, Color(g.side), text, &m)) << text;
  return m;
}

void Play(const std::vector<const char*>& moves) {
  for (const char* text : moves) PlayUserMove(Parse(text));
}

class GameRecord : public testing::Test {
 protected:
  void SetUp() override {
    board_test::InitTables();
    ResetFrontEnd();
    SetInitialPosition();
  }
  void TearDown() override { ResetFrontEnd(); }
};

}  // namespace

TEST(GameState, EndOfGameRules) {
  struct Case {
    const char* fen;
    int expected;
    int fifty = -1;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", GAME_GOES_ON},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 1 1", GAME_CHECKMATE},
      {"7k/5K2/6Q1/8/8/8/8/8 b - - 0 1", GAME_STALEMATE},
      {"8/8/8/8/8/6q1/5k2/7K w - - 0 1", GAME_STALEMATE},
      {"7k/8/8/8/8/8/R7/K7 b - - 99 80", GAME_GOES_ON},
      {"7k/8/8/8/8/8/R7/K7 b - - 99 80", GAME_FIFTY_MOVES, 100},
      // The fifty-move rule is tested before mate.
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 99 90", GAME_FIFTY_MOVES, 100},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", GAME_NO_MATERIAL},
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", GAME_NO_MATERIAL},     // K+N v K
      {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", GAME_NO_MATERIAL},     // K+B v K
      // A mate is still possible, so the game goes on.
      {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", GAME_GOES_ON},       // K+N+N v K
      {"4k3/8/8/8/8/8/8/2B1K1N1 w - - 0 1", GAME_GOES_ON},       // K+B+N v K
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", GAME_GOES_ON},        // K+B+B v K
      {"4kn2/8/8/8/8/8/8/2B1K3 w - - 0 1", GAME_GOES_ON},        // K+B v K+N
      {"4kn2/8/8/8/8/8/8/1N2K3 w - - 0 1", GAME_GOES_ON},        // K+N v K+N
      {"4k1b1/8/8/8/8/8/8/2B1K3 w - - 0 1", GAME_GOES_ON},       // bishops on both colours
      // Bishops all on squares of one colour can never mate.
      {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", GAME_NO_MATERIAL},    // K+B v K+B
      {"4kb2/8/8/8/8/8/1B6/2B1K3 w - - 0 1", GAME_NO_MATERIAL},  // three bishops on dark squares
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", GAME_GOES_ON},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", GAME_GOES_ON},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", GAME_GOES_ON},
  };
  for (const Case& c : cases) EXPECT_EQ(StateOfFen(c.fen, 1, c.fifty), c.expected) << c.fen;
  EXPECT_EQ(StateOfFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2), GAME_GOES_ON);
  EXPECT_EQ(StateOfFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3), GAME_REPETITION);
}

TEST(GameState, ResignationCounts) {
  constexpr int t = 3000;
  struct Case {
    const char* what;
    std::vector<int> scores;
    bool placeholder;
    int n;
    bool resign;
  } cases[] = {
      // White to move: the engine played Black; its entries are the even ones.
      {"two engine moves at the threshold", {0, 0, 3000, 0, 3500}, false, 2, true},
      {"one of them below", {0, 0, 2999, 0, 3500}, false, 2, false},
      {"the user's entries do not count", {0, 9000, 0, 9000, 3500}, false, 2, false},
      {"entry 0 is no engine move", {9000, 0, 9000}, false, 2, false},
      {"one move asked, one made", {0, 0, 3000}, false, 1, true},
      {"scores for the engine", {0, 0, -4000, 0, -4000}, false, 2, false},
      // Black to move: the engine played White; it resigns on low scores.
      {"engine White from the start", {0, -3000, 0, -3100}, false, 2, true},
      {"engine White, a score above", {0, -3000, 0, -2000}, false, 2, false},
      {"the position after a placeholder is no engine move", {0, -9000, 0, -9000}, true, 2, false},
      {"two moves after a placeholder", {0, -9000, 0, -9000, 0, -9000}, true, 2, true},
      {"no moves asked resigns at once", {0}, false, 0, true},
      {"a negative count never resigns", {0, 0, 9000, 0, 9000}, false, -1, false},
  };
  for (const Case& c : cases) {
    const std::vector<GamePosition> game = Record(c.scores, c.placeholder);
    EXPECT_EQ(ResignationDue(game, int(game.size()) - 1, c.n, t), c.resign) << c.what;
  }
  // Only after the engine's own move does the game-state test report it:
  // a lost position with moves left.
  std::vector<GamePosition> game = Record({0, 0, 5000, 0, 5000}, false);
  for (GamePosition& g : game) g = board_test::Game("4k3/8/8/8/8/8/8/3QK3 w - - 0 1"), g.side = WHITE;
  game[4].score = game[2].score = 5000;
  EXPECT_EQ(GameStateOf(game, 4, 2, t), GAME_RESIGNATION);
  EXPECT_EQ(GameStateOf(game, 4, 3, t), GAME_GOES_ON);
}

TEST_F(GameRecord, MovesExtendTheRecordAndThePgnList) {
  Play({"e4", "e5"});
  ASSERT_EQ(engine.game.size(), 3u);
  EXPECT_EQ(engine.current_pos, 2);
  const GamePosition& g = engine.Current();
  EXPECT_EQ(g.side, WHITE);
  EXPECT_EQ(g.fullmove, 2);
  EXPECT_EQ(g.repetitions, 1);
  EXPECT_EQ(engine.game[1].fullmove, 1);
  EXPECT_EQ(engine.game[1].side, BLACK);
  ASSERT_EQ(game_header.moves.size(), 2u);
  EXPECT_EQ(game_header.moves[0].san, "e4");
  EXPECT_EQ(game_header.moves[1].san, "e5");
  EXPECT_EQ(game_header.moves[0].kind, PGN_USER);
  EXPECT_EQ(game_header.moves[0].key, engine.game[0].key);

  // Analysis moves stay out of the PGN list.
  engine.analysis_mode = true;
  Play({"Nf3"});
  engine.analysis_mode = false;
  EXPECT_EQ(game_header.moves.size(), 2u);
}

TEST_F(GameRecord, RepetitionsCountedOverTheWholeGame) {
  // The start position comes back after two different knight tours.
  Play({"Nf3", "Nf6", "Ng1", "Ng8"});
  EXPECT_EQ(engine.Current().repetitions, 2);
  Play({"Nc3", "Nc6", "Nb1"});
  EXPECT_EQ(GameStateTest(), GAME_GOES_ON);
  Play({"Nb8"});
  EXPECT_EQ(engine.Current().repetitions, 3);
  EXPECT_EQ(GameStateTest(), GAME_REPETITION);
}

TEST_F(GameRecord, EntriesAfterATakebackDoNotCount) {
  Play({"Nf3", "Nf6", "Ng1", "Ng8"});
  TakeBack();
  EXPECT_EQ(engine.current_pos, 3);
  EXPECT_EQ(game_header.moves.size(), 3u);
  // The old entry 4 is overwritten, not counted twice.
  Play({"Ng8"});
  EXPECT_EQ(engine.game.size(), 5u);
  EXPECT_EQ(engine.Current().repetitions, 2);
  EXPECT_EQ(GameStateTest(), GAME_GOES_ON);
}

TEST_F(GameRecord, TakebackStopsAtTheStartAndAtThePlaceholder) {
  TakeBack();
  EXPECT_EQ(engine.current_pos, 0);
  Play({"e4"});
  const uint8_t age = engine.search_age;
  TakeBack();
  EXPECT_EQ(engine.current_pos, 0);
  EXPECT_EQ(engine.search_age, (age + 15) & 15);
  EXPECT_TRUE(game_header.moves.empty());
  // The engine takes the side that is not to move.
  EXPECT_EQ(engine.engine_color, BLACK);

  ASSERT_TRUE(SetPositionFromFen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"));
  EXPECT_EQ(engine.current_pos, 1);
  TakeBack();
  EXPECT_EQ(engine.current_pos, 1);
  Play({"Kd7", "e4"});
  TakeBack();
  EXPECT_EQ(engine.current_pos, 2);
  EXPECT_EQ(engine.engine_color, BLACK);
}

TEST_F(GameRecord, EngineMoveRecordsItsScoreAndKind) {
  SearchResult r;
  r.best_move = Parse("d4");
  r.score = 150;
  r.depth = 8;
  r.status = STATUS_SEARCHED;
  testing::internal::CaptureStdout();
  PlayEngineMove(r);
  r.best_move = Parse("d5");
  r.score = -20;
  r.status = STATUS_FORCED;
  PlayEngineMove(r);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n1. d4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n1. ... d5\n"), std::string::npos) << out;
  EXPECT_EQ(engine.game[1].score, 150);
  EXPECT_EQ(engine.game[2].score, -20);
  ASSERT_EQ(game_header.moves.size(), 2u);
  EXPECT_EQ(game_header.moves[0].kind, PGN_SEARCHED);
  EXPECT_EQ(game_header.moves[0].depth, 8);
  EXPECT_EQ(game_header.moves[1].kind, PGN_FORCED);
}

TEST_F(GameRecord, ThinkingAndAnalysisEndTheBatchOfLines) {
  struct Case {
    const char* lines;
    int state;
    const char* left;  // first line still queued, "" for none
  } cases[] = {
      {"go\nping 1\n", ST_THINK, "ping 1"},
      {"force\ngo\nsd 5\nping 2\n", ST_THINK, "sd 5"},
      {"analyze\nping 3\n", ST_ANALYZE, "ping 3"},
      {"st 5\nsd 4\n", ST_READY, ""},
      {"sd 4\ne4\nping 4\n", ST_USER_MOVE, "ping 4"},
  };
  for (const Case& c : cases) {
    ResetFrontEnd();
    SetInitialPosition();
    StdinPipe in;
    ASSERT_TRUE(in.Write(c.lines));
    ReadInput(0);
    testing::internal::CaptureStdout();
    const CommandResult r = ProcessCommands();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.next_state, c.state) << c.lines;
    const std::optional<std::string> next = TakeCommandLine();
    EXPECT_EQ(next.value_or(""), c.left) << c.lines;
  }
}
