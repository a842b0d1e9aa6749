// The match referee's own logic: adjudication of small games, the control
// texts and what they send, and the Elo, SPRT and report arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "referee/match_game.h"
#include "referee/match_stats.h"
#include "referee/match_summary.h"
#include "referee/rules.h"

namespace {

using referee::Board;
using referee::Outcome;

// The start is a FEN, a line of moves, or empty for the normal starting position. Moves in it are
// part of the game and count for repetition just like those played afterwards.
struct AdjudicationCase {
  const char* name;
  const char* start;  // FEN or a line of moves
  const char* moves;  // played after the start
  Outcome expected;
  const char* text;
};

// The start position is the first of the three occurrences, so the knights need two round trips,
// or eight half-moves; after seven, the position on the board has been seen twice. The fifty-move
// rule acts at a count of 100, so 99 plus Ra2 draws and 98 plus Ra2 does not. A mate on that same
// half-move comes first.
TEST(RefereeRules, AdjudicatesSmallGames) {
  const AdjudicationCase cases[] = {
      {"fools mate", "f3 e5 g4", "Qh4#", Outcome::kCheckmate, "Black mates"},
      {"back-rank mate by White", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "Ra8", Outcome::kCheckmate, "White mates"},
      {"stalemate", "7k/8/6Q1/8/8/8/8/K7 w - - 0 1", "Qf7", Outcome::kStalemate, "Stalemate"},
      {"threefold by knights", "", "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8", Outcome::kRepetition, "Draw by repetition"},
      {"twice only", "", "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1", Outcome::kGoesOn, "Game goes on"},
      // The rooks come home twice more, but without the kingside rights: a
      // different position from the start, seen only twice.
      {"castling rights differ", "Nf3 Nf6", "Rg1 Rg8 Rh1 Rh8 Rg1 Rg8 Rh1 Rh8", Outcome::kGoesOn, "Game goes on"},
      {"fifty moves", "8/8/4k3/8/8/3K4/8/R7 w - - 99 80", "Ra2", Outcome::kFiftyMoves, "Draw by fifty-move rule"},
      {"forty-nine and a half", "8/8/4k3/8/8/3K4/8/R7 w - - 98 80", "Ra2", Outcome::kGoesOn, "Game goes on"},
      {"mate on the hundredth half-move", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", "Ra8", Outcome::kCheckmate,
       "White mates"},
      {"capture resets the count", "8/8/4k3/8/8/3K4/r7/R7 w - - 99 80", "Rxa2", Outcome::kGoesOn, "Game goes on"},
      {"bare kings after a capture", "8/8/4k3/8/8/3K4/8/r7 b - - 0 1", "Ra3+ Kc2 Rd3 Kxd3", Outcome::kNoMaterial,
       "Draw by insufficient material"},
      {"king and bishop", "8/8/4k3/8/8/3K4/8/1B6 w - - 0 1", "Kd4", Outcome::kNoMaterial,
       "Draw by insufficient material"},
      {"knight against knight plays on", "8/8/4kn2/8/8/3K4/8/1N6 w - - 0 1", "Kd4", Outcome::kGoesOn,
       "Game goes on"},
  };
  for (const AdjudicationCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    std::string error;
    ASSERT_TRUE(board.Setup(c.start, &error)) << error;
    std::istringstream moves(c.moves);
    std::string m;
    while (moves >> m) ASSERT_TRUE(board.Play(m)) << m;
    // The game is judged once, after the last move, so positions on the way do not end it.
    EXPECT_EQ(board.Adjudicate(), c.expected);
    // After a mate the side to move is the mated one, so the text names its opponent: Qh4# leaves
    // White to move and reads "Black mates".
    EXPECT_EQ(referee::OutcomeText(board.Adjudicate(), board.SideToMove()), c.text);
  }
}

// Move numbers, a comment in braces, a number joined to its move as in "3.Bb5", and the closing *
// are skipped, which leaves five half-moves and Black to move.
TEST(RefereeRules, ReadsOpeningLinesAndRejectsBadOnes) {
  Board board;
  std::string error;
  ASSERT_TRUE(board.Setup("1. e4 e5 2. Nf3 {main line} Nc6 3.Bb5 *", &error)) << error;
  EXPECT_EQ(board.OpeningPlies(), 5);
  EXPECT_EQ(board.SideToMove(), BLACK);
  EXPECT_FALSE(board.StartsFromFen());
  EXPECT_EQ(board.CoordinateMoves().front(), "e2e4");
  EXPECT_EQ(board.SanMoves().back(), "Bb5");

  // Coordinates are accepted; a move of the wrong side or into check is not.
  EXPECT_TRUE(board.Play("a7a6"));
  // After a7a6 it is White's turn, so another move of the black pawn is refused.
  EXPECT_FALSE(board.Play("a6a5"));
  EXPECT_FALSE(board.Play("Bxd7"));  // the bishop has no way through c6
  EXPECT_FALSE(board.Play("O-O-O"));

  std::string san, coordinate;
  // Setup replaces the earlier game, so one Board serves for the rest of the test.
  ASSERT_TRUE(board.Setup("4k3/1P6/8/8/8/8/8/4K2R w K - 0 1", &error)) << error;
  ASSERT_TRUE(board.Play("b8=N", &san, &coordinate));
  EXPECT_EQ(san, "b8=N");
  EXPECT_EQ(coordinate, "b7b8n");
  ASSERT_TRUE(board.Play("e8e7") && board.Play("O-O", &san, &coordinate));
  // Castling is written as the king's own move, two squares from e1 to g1.
  EXPECT_EQ(coordinate, "e1g1");

  EXPECT_FALSE(board.Setup("e4 e4", &error));
  // The second e4 is no move for Black, and the message must quote the word that failed.
  EXPECT_NE(error.find("\"e4\""), std::string::npos) << error;
  // A board without kings is refused, though the FEN has its fields.
  EXPECT_FALSE(board.Setup("8/8/8/8/8/8/8/8 w - - 0 1", &error));
  EXPECT_TRUE(board.Setup("4k3/8/8/8/8/8/4P3/4K3 b - - 3 41", &error)) << error;
  EXPECT_TRUE(board.StartsFromFen());
  EXPECT_EQ(board.FullMove(), 41);
}

// The number before the slash is the moves per period, then come the base in seconds or
// minutes:seconds and the increment. Whole minutes are sent as a plain number, so 300 becomes 5
// and 120 becomes 2; other bases become 0:15 or 0:05. A base of 0 needs an increment. Fractions
// pass in the increment but not in the base or after st=.
TEST(RefereeControl, ParsesControlsIntoTheirCommands) {
  struct Case {
    const char* text;
    const char* command;  // nullptr when rejected
  };
  const Case cases[] = {
      {"40/15", "level 40 0:15 0"},  {"15+0.1", "level 0 0:15 0.1"}, {"40/5+2", "level 40 0:05 2"},
      {"1:00+1", "level 0 1 1"},     {"300+3", "level 0 5 3"},       {"40/120", "level 40 2 0"},
      {"0+2.5", "level 0 0 2.5"},    {"st=1", "st 1"},               {"st=0.5", nullptr},
      {"st=", nullptr},              {"40/", nullptr},               {"/15", nullptr},
      {"15+", nullptr},              {"15+x", nullptr},              {"0", nullptr},
      {"1.5", nullptr},              {"x/15", nullptr},              {"-5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    referee::Control control;
    std::string error;
    const bool ok = referee::ParseControl(c.text, &control, &error);
    ASSERT_EQ(ok, c.command != nullptr) << error;
    if (ok) {
      EXPECT_EQ(referee::ControlCommand(control), c.command);
    }
  }
  referee::Control control;
  std::string error;
  ASSERT_TRUE(referee::ParseControl("40/5+0.25", &control, &error));
  EXPECT_EQ(control.moves_per_period, 40);
  // Times are kept in milliseconds, so 5 seconds are 5000 and a quarter of a second is 250.
  EXPECT_EQ(control.base_ms, 5000);
  EXPECT_EQ(control.increment_ms, 250);
}

// 50 wins and 20 draws in 100 games score 0.6, and 400 * log10(0.6 / 0.4) is 70.44. The 95%
// interval is taken on the score and then converted, so it is uneven: about 60 Elo down and 65 up.
// Swapping wins and losses negates the values and swaps low with high.
TEST(MatchStats, EloAndIntervalOfKnownScores) {
  struct Case {
    int wins, draws, losses;
    double elo, low, high;
  };
  // Values from the logistic formula worked out independently.
  const Case cases[] = {
      {50, 20, 30, 70.436504, 10.125158, 135.300618},    // 60% over 100 games
      {30, 20, 50, -70.436504, -135.300618, -10.125158},  // the mirror
      {400, 200, 600, -58.451214, -76.774934, -40.444344},
      {2000, 6000, 2000, 0, -4.306998, 4.306998},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wins << "/" << c.draws << "/" << c.losses);
    const referee::EloEstimate e = referee::EstimateElo({c.wins, c.draws, c.losses});
    EXPECT_NEAR(e.elo, c.elo, 1e-4);
    EXPECT_NEAR(e.low, c.low, 1e-4);
    EXPECT_NEAR(e.high, c.high, 1e-4);
  }
  EXPECT_NEAR(referee::EloFromScore(0.75), 190.848502, 1e-4);
  // The two conversions must undo each other.
  EXPECT_NEAR(referee::ScoreFromElo(referee::EloFromScore(0.3)), 0.3, 1e-12);
  // A perfect score has no finite Elo, because the losing share in the ratio is 0.
  EXPECT_TRUE(std::isinf(referee::EstimateElo({10, 0, 0}).elo));
}

TEST(MatchStats, SprtLikelihoodRatioAndVerdicts) {
  struct Case {
    int wins, draws, losses;
    double llr;
    referee::SprtVerdict verdict;
  };
  const Case cases[] = {
      {50, 20, 30, 0.365065, referee::SprtVerdict::kContinue},
      {600, 300, 100, 15.758985, referee::SprtVerdict::kAcceptH1},
      {400, 200, 600, -3.726967, referee::SprtVerdict::kAcceptH0},
      {2000, 6000, 2000, -2.588460, referee::SprtVerdict::kContinue},
      {0, 12, 0, 0, referee::SprtVerdict::kContinue},  // no spread: no evidence yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wins << "/" << c.draws << "/" << c.losses);
    const referee::SprtResult r = referee::Sprt({c.wins, c.draws, c.losses}, 0, 5, 0.05, 0.05);
    EXPECT_NEAR(r.llr, c.llr, 1e-5);
    // With both error rates at 0.05 the limits are ln(0.05 / 0.95) and its opposite. A ratio
    // between them means play on.
    EXPECT_NEAR(r.lower, -2.944439, 1e-6);
    EXPECT_NEAR(r.upper, 2.944439, 1e-6);
    EXPECT_EQ(r.verdict, c.verdict);
  }
}

// The lines come out of game order, with foreign output between them and one impossible score of
// 7. The reader must sort by game, skip what is not a result line and drop the bad score. A reason
// runs to the end of its line, spaces included.
TEST(MatchSummary, ReadsResultLinesAndListsFaultsByGame) {
  std::istringstream lines(
      "game=2 opening=1 white=a result=1-0 score1=1 plies=80 low1=900 low2=40 fault=none reason=White mates\n"
      "some other output\n"
      "game=0 opening=0 white=a result=1/2-1/2 score1=0.5 plies=120 low1=300 low2=500 fault=none reason=Stalemate\n"
      "game=1 opening=0 white=b result=1-0 score1=0 plies=61 low1=-80 low2=700 fault=time-loss:a:+130ms "
      "reason=a lost on time (over by 130 ms)\n"
      "game=3 opening=1 white=b result=1-0 score1=7 plies=1 low1=0 low2=0 fault=none reason=bad score\n");
  const std::vector<referee::GameLine> games = referee::ReadResultLines(lines);
  // Fatal, because the checks below index into the list.
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[0].game, 0);
  EXPECT_EQ(games[1].reason, "a lost on time (over by 130 ms)");
  const referee::MatchScore m = referee::ScoreOf(games);
  // score1 is the first engine's result and not White's: in game 1 White wins, but White is b, so
  // engine1 has a loss.
  EXPECT_EQ(m.wins, 1);
  EXPECT_EQ(m.draws, 1);
  EXPECT_EQ(m.losses, 1);

  const std::string text = referee::SummaryText(games, {}, 50);
  EXPECT_NE(text.find("Games: 3; engine1: 1 wins, 1 draws, 1 losses; score 50.0%"), std::string::npos) << text;
  EXPECT_NE(text.find("Elo difference: +0.0"), std::string::npos) << text;
  // The limit passed in is 50 ms, so the loss by 130 ms is listed with its game.
  EXPECT_NE(text.find("beyond 50 ms, crashes, hangs): 1\n  game 1 (white b, 1-0): time-loss:a:+130ms"),
            std::string::npos)
      << text;
  // The lowest clock of each engine over the games: the smallest of 300, -80 and 900, and of 500,
  // 700 and 40.
  EXPECT_NE(text.find("engine1 -80 ms (game 1), engine2 40 ms (game 2)"), std::string::npos) << text;
  // Reasons are tallied without the part in brackets, so losses by different margins share one
  // count.
  EXPECT_NE(text.find("a lost on time 1;"), std::string::npos) << text;
}

}  // namespace
