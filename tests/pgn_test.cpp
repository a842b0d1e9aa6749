// The PGN writer: header tags (optional Elo and Site, rounds counted over the
// run, the date form, the time-control tag), move numbering from either
// side, the comment of each kind of move, and the 70-character lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "console/pgn.h"
#include "console/settings.h"
#include "engine/engine.h"
#include "engine/move.h"
#include "engine/setup.h"

namespace {

// Everything in the file so far.
std::string TextOf(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

// What the writers put into a file.
std::string Written(bool header, bool moves, bool comments = true) {
  FILE* f = std::tmpfile();
  if (header) WritePgnHeader(f);
  if (moves) WritePgnMoves(f, comments);
  const std::string text = TextOf(f);
  std::fclose(f);
  return text;
}

// The squares and pieces are placeholders, the same for both sides, since the tests expect the SAN
// text passed along with the move. The colour matters: it decides between "1." and "1...".
Move Quiet(Color c) { return EncodeMove(NORMAL, 20, 12, KNIGHT, KING, c); }

// A game of `plies` moves starting with `first`, each called "Nf3".
void FillMoves(int plies, Color first, uint8_t kind = PGN_USER) {
  // Moves are added to the current game, so a test that wants a new list calls ResetGameHeader
  // first.
  Color c = first;
  for (int i = 0; i < plies; ++i) {
    AppendPgnMove(Quiet(c), "Nf3", 0, 0, 0, kind);
    c = Opponent(c);
  }
}

// The text must hold both the header and the moves, since the tags mark where the move text
// begins. The lines keep their trailing space, as in "1. Nf3 Nf3 2. Nf3 " followed by "* ".
std::vector<std::string> MoveTextLines(const std::string& text) {
  // The move text runs from the blank line after the tags to the result.
  const size_t start = text.find("\n\n", text.find("[TimeControl"));
  const size_t end = text.find("\n--END PGN");
  std::vector<std::string> lines;
  std::istringstream in(text.substr(start + 2, end - start - 2));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Pgn : public testing::Test {
 protected:
  // The engine settings come before ResetGameHeader, which makes the time-control tag from them:
  // 3000 hundredths of a second give "30 sec/move". The game counter is set separately, as a reset
  // of the header leaves it alone.
  void SetUp() override {
    engine.search_type = SEARCH_FIXED_TIME;
    engine.fixed_time = 3000;
    pgn_games_written = 0;
    ResetGameHeader();
  }
  void TearDown() override {
    pgn_games_written = 0;
    ResetGameHeader();
  }
};

}  // namespace

TEST_F(Pgn, HeaderTagsInOrderWithoutOptionalOnes) {
  game_header.date = "2006.03.05";
  game_header.white = "Torvo 0.1";
  game_header.black = "Someone";
  // The reason for the result must not appear among the tags; it belongs with the result after the
  // moves.
  SetResult("1-0", "{Black resigns}");
  EXPECT_EQ(Written(true, false),
            "\n\n--START PGN\n"
            "\n[Event \"Computer chess game\"]"
            "\n[Date \"2006.03.05\"]"
            "\n[Round \"1\"]"
            "\n[White \"Torvo 0.1\"]"
            "\n[Black \"Someone\"]"
            "\n[Result \"1-0\"]"
            "\n[TimeControl \"30 sec/move\"]");
}

// An empty site and an Elo of zero count as not set, and their tags are left out. Each player's
// Elo is handled by itself, so either may appear without the other, always between Result and
// TimeControl.
TEST_F(Pgn, SiteAndEloTagsWhenSet) {
  game_header.site = "chess.example";
  game_header.white_elo = 2400;
  const std::string with_white = Written(true, false);
  EXPECT_NE(with_white.find("\n[Event \"Computer chess game\"]\n[Site \"chess.example\"]\n[Date"),
            std::string::npos)
      << with_white;
  EXPECT_NE(with_white.find("\n[Result \"*\"]\n[WhiteElo \"2400\"]\n[TimeControl"), std::string::npos)
      << with_white;
  game_header.white_elo = 0;
  game_header.black_elo = 2600;
  const std::string with_black = Written(true, false);
  EXPECT_NE(with_black.find("\n[Result \"*\"]\n[BlackElo \"2600\"]\n[TimeControl"), std::string::npos)
      << with_black;
}

// The round comes from a counter that outlives ResetGameHeader, so the second game written in a
// run is round 2.
TEST_F(Pgn, RoundsCountTheGamesOfTheRun) {
  FillMoves(2, WHITE);
  EXPECT_NE(Written(true, true).find("[Round \"1\"]"), std::string::npos);
  // A new game keeps counting.
  ResetGameHeader();
  FillMoves(2, WHITE);
  EXPECT_NE(Written(true, true).find("[Round \"2\"]"), std::string::npos);
}

// A null file is ignored and does not count as a game. With a file but no moves nothing is written
// either, not even the result.
TEST_F(Pgn, NothingWithoutAFileOrMoves) {
  WritePgnHeader(nullptr);
  WritePgnMoves(nullptr, true);
  EXPECT_EQ(pgn_games_written, 0);
  EXPECT_EQ(Written(false, true), "");
}

// Times are in hundredths of a second and the tag shows seconds: a base of 30000 for 40 moves
// gives "40/300", and 18000 with an increment of 300 gives "180+3". A search to a fixed depth is
// labelled by the fixed time.
TEST_F(Pgn, TimeControlTagFollowsTheTimeControl) {
  struct Case {
    int type;
    uint32_t fixed, base, increment;
    int moves;
    const char* tag;
  } cases[] = {
      {SEARCH_FIXED_TIME, 1500, 0, 0, 40, "15 sec/move"},
      {SEARCH_FIXED_DEPTH, 3000, 0, 0, 40, "30 sec/move"},
      {SEARCH_CONVENTIONAL, 3000, 30000, 0, 40, "40/300"},
      {SEARCH_INCREMENT, 3000, 18000, 300, 40, "180+3"},
  };
  for (const Case& c : cases) {
    engine.search_type = c.type;
    engine.fixed_time = c.fixed;
    engine.base_time = c.base;
    engine.increment = c.increment;
    engine.moves_per_control = c.moves;
    ResetGameHeader();
    EXPECT_EQ(game_header.time_control, c.tag) << c.type;
  }
  // SetUp does not touch these two fields, so they are cleared here for the tests that follow.
  engine.base_time = engine.increment = 0;
}

// White's moves carry a number and Black's do not, except when Black moves first: then "1..."
// opens the text and White's reply is number 2. The result stands on a line of its own.
TEST_F(Pgn, MoveNumbersFromEitherSide) {
  FillMoves(3, WHITE);
  SetResult("*", "");
  EXPECT_EQ(MoveTextLines(Written(true, true, false)), (std::vector<std::string>{"1. Nf3 Nf3 2. Nf3 ", "* "}));
  ResetGameHeader();
  FillMoves(3, BLACK);
  const std::string text = Written(true, true, false);
  EXPECT_NE(text.find("]\n\n1... Nf3 2. Nf3 Nf3 \n* \n\n--END PGN\n"), std::string::npos) << text;
}

// A searched move shows score and depth, a tablebase move its score only, and book and forced
// moves a fixed word. The user's move shows nothing, even though a score of 120 and a depth of 7
// were stored with it.
TEST_F(Pgn, CommentsByKind) {
  struct Case {
    uint8_t kind;
    int score, depth;
    const char* token;
  } cases[] = {
      {PGN_SEARCHED, -250, 9, "1. Nf3 {-250,9} "},
      {PGN_USER, 120, 7, "1. Nf3 "},
      {PGN_BOOK, 0, 1, "1. Nf3 {book} "},
      {PGN_FORCED, 0, 1, "1. Nf3 {forced} "},
      {PGN_TABLEBASE, 998990, 1, "1. Nf3 {egtb:998990} "},
  };
  for (const Case& c : cases) {
    // Without this the moves of earlier cases would stay in the list and the first line would hold
    // more than one token.
    ResetGameHeader();
    AppendPgnMove(Quiet(WHITE), "Nf3", 0, c.score, c.depth, c.kind);
    SetResult("0-1", "{White resigns}");
    const std::vector<std::string> lines = MoveTextLines(Written(true, true));
    ASSERT_EQ(lines.size(), 2u) << int(c.kind);
    EXPECT_EQ(lines[0], c.token) << int(c.kind);
    EXPECT_EQ(lines[1], "0-1 {White resigns}");
    // Without comments every kind looks like the user's move.
    EXPECT_EQ(MoveTextLines(Written(true, true, false))[0], "1. Nf3 ");
  }
}

TEST_F(Pgn, LinesAtMostSeventyCharacters) {
  // The SAN texts differ in length and the depths run from 0 to 29, so tokens of several widths
  // meet the line end.
  for (int i = 0; i < 120; ++i) AppendPgnMove(Quiet(i % 2 ? BLACK : WHITE), i % 3 ? "Nf3" : "exd8=Q+", 0, -1234567,
                                              i % 30, PGN_SEARCHED);
  const std::vector<std::string> lines = MoveTextLines(Written(true, true));
  ASSERT_GT(lines.size(), 10u);
  size_t longest = 0;
  std::string joined;
  // The last line is the result and is checked separately. The others are joined without a
  // separator because each keeps its trailing space.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), kPgnLineLength) << lines[i];
    longest = std::max(longest, lines[i].size());
    joined += lines[i];
  }
  // Lines are filled: the next token would not have fitted.
  EXPECT_GT(longest, kPgnLineLength - 20);
  // Nothing lost: every ply's token is there, numbered.
  EXPECT_NE(joined.find("59. Nf3 {-1234567,26} exd8=Q+ {-1234567,27} 60. Nf3 {-1234567,28} Nf3 {-1234567,29} "),
            std::string::npos)
      << joined;
  EXPECT_EQ(lines.back(), "* ");
}

// A token is never split: 80 characters exceed the limit of 70, so the line before is closed early
// and the long one gets a line to itself. With the result that makes four lines.
TEST_F(Pgn, TokenLongerThanALineStandsAlone) {
  const std::string long_san(80, 'Q');
  AppendPgnMove(Quiet(WHITE), "e4", 0, 0, 0, PGN_USER);
  AppendPgnMove(Quiet(BLACK), long_san.c_str(), 0, 0, 0, PGN_USER);
  AppendPgnMove(Quiet(WHITE), "d4", 0, 0, 0, PGN_USER);
  const std::vector<std::string> lines = MoveTextLines(Written(true, true));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "1. e4 ");
  EXPECT_EQ(lines[1], long_san + " ");
  EXPECT_EQ(lines[2], "2. d4 ");
}

TEST_F(Pgn, RemoveLastMoveAndReset) {
  FillMoves(3, WHITE);
  RemoveLastPgnMove();
  EXPECT_EQ(game_header.moves.size(), 2u);
  SetResult("1-0", "{x}");
  game_header.site = "here";
  // Besides the moves, the reset has to clear the result, its comment and the site, or they would
  // turn up in the next game's tags.
  ResetGameHeader();
  EXPECT_TRUE(game_header.moves.empty());
  EXPECT_EQ(game_header.result, "*");
  EXPECT_EQ(game_header.result_comment, "");
  EXPECT_EQ(game_header.site, "");
  RemoveLastPgnMove();  // on an empty list: nothing
  EXPECT_TRUE(game_header.moves.empty());
}

TEST_F(Pgn, SetUpPositionTagsAndMoveNumbers) {
  const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 b - - 0 30";
  // The number passed here is that of the first move, so Black's move is printed as "30..." and
  // White's next one as 31.
  SetGameStart(fen, 30);
  FillMoves(3, BLACK);
  const std::string text = Written(true, true, false);
  EXPECT_NE(text.find("\n[TimeControl \"30 sec/move\"]\n[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n\n30... Nf3 31. Nf3 Nf3 \n"),
            std::string::npos)
      << text;
  // The initial position needs no tags; a new game forgets the set-up one.
  SetGameStart(kInitialFen, 1);
  EXPECT_EQ(Written(true, false).find("SetUp"), std::string::npos);
  SetGameStart(fen, 30);
  ResetGameHeader();
  FillMoves(1, WHITE);
  EXPECT_EQ(Written(true, false).find("SetUp"), std::string::npos);
  // The reset also takes the numbering back from 30 to 1.
  EXPECT_EQ(MoveTextLines(Written(true, true, false))[0], "1. Nf3 ");
}

// A game is written once: at its end, or as it stands when it is replaced
// or the program ends; never under UCI.
TEST_F(Pgn, UnfinishedGameWrittenOnce) {
  FILE* f = std::tmpfile();
  // The log file and the logging flag are globals, so they are kept here and put back at the end
  // for the other tests.
  FILE* const saved_log = log_file;
  const bool saved_logging = logging;
  log_file = f;
  logging = true;
  auto written = [f] {
    const std::string text = TextOf(f);
    // Reading has moved the position, and C wants a repositioning before the stream is written
    // again. At the end of the file the next game is added after the earlier ones, so the count
    // keeps growing.
    std::fseek(f, 0, SEEK_END);
    int games = 0;
    for (size_t at = text.find("--START PGN"); at != std::string::npos; at = text.find("--START PGN", at + 1))
      ++games;
    return games;
  };
  WriteUnfinishedGame();  // no move: nothing
  EXPECT_EQ(written(), 0);
  FillMoves(2, WHITE);
  // The call under UCI must not mark the game as written either, since the call after the mode is
  // switched off still has to write it.
  uci_mode = true;
  WriteUnfinishedGame();
  EXPECT_EQ(written(), 0);
  uci_mode = false;
  WriteUnfinishedGame();
  EXPECT_EQ(written(), 1);
  WriteUnfinishedGame();
  EXPECT_EQ(written(), 1);
  // A new game is written again.
  ResetGameHeader();
  FillMoves(1, WHITE);
  // This is the path of a finished game. It writes the second game, and WriteUnfinishedGame then
  // has to recognize it as written, so the count stops at 2.
  WriteGameToLog();
  WriteUnfinishedGame();
  EXPECT_EQ(written(), 2);
  // The old log is restored before the temporary file is closed, so log_file never points to a
  // closed stream.
  log_file = saved_log;
  logging = saved_logging;
  std::fclose(f);
}

// In std::tm years count from 1900 and months from 0, so tm_mon 2 is March and has to print as
// "03", while day 5 is padded to "05". The second date has two digits in both fields already.
TEST(PgnDateText, TwoDigitMonthAndDay) {
  std::tm date{};
  date.tm_year = 2006 - 1900;
  date.tm_mon = 2;
  date.tm_mday = 5;
  EXPECT_EQ(PgnDate(date), "2006.03.05");
  date.tm_year = 1999 - 1900;
  date.tm_mon = 11;
  date.tm_mday = 31;
  EXPECT_EQ(PgnDate(date), "1999.12.31");
}
