// Whole console games through the real program: the engine answering and
// mating, every end-of-game text, the play-again question, takeback, undo
// and remove, resignation, the prompt, and the game written into the log.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "command_runs.h"
#include "e2e.h"

using command_runs::Contains;
using command_runs::FileText;

namespace {

const char kStartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The same text with its line end, as the program writes it.
const std::string kStartFenLine = std::string(kStartFen) + "\n";

// A console run with logging on; `input` should end the program itself.
e2e::Result Console(const std::string& input) {
  e2e::Options o;
  o.input = input;
  return e2e::Run(o);
}

std::string PgnOf(const e2e::Result& r) {
  const std::string log = r.Log(0);
  const size_t start = log.find("\n--START PGN\n");
  const size_t end = log.find("\n--END PGN\n", start == std::string::npos ? 0 : start);
  if (start == std::string::npos || end == std::string::npos) return "<no PGN>";
  return log.substr(start, end - start + 11);
}

}  // namespace

TEST(ConsoleGame, EngineMatesAndTheGameGoesToTheLog) {
  // Black (the engine) mates on the back rank after the user's move.
  const e2e::Result r = Console("sd 3\nsetboard 1r4k1/5ppp/8/8/8/8/P4PPP/6K1 w - - 0 1\na3\nn\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(Contains(r.out, "\n1. ... Rb1+\n")) << r.out;
  const size_t over = r.out.find("\nGAME-OVER!! WHITE is checkmated.");
  ASSERT_NE(over, std::string::npos) << r.out;
  EXPECT_LT(r.out.find("\n1. ... Rb1+\n"), over);
  EXPECT_TRUE(Contains(r.out.substr(over), "\n\nWould you like to play again?\n-- Enter (Y)es or (N)o\n"));
  const std::string pgn = PgnOf(r);
  EXPECT_TRUE(Contains(pgn, "\n[Result \"0-1\"]")) << pgn;
  EXPECT_TRUE(Contains(pgn, "\n[Round \"1\"]")) << pgn;
  EXPECT_FALSE(Contains(pgn, "Elo")) << pgn;
  // The user's move has no comment, the engine's its score and depth.
  // The mating move carries "#".
  EXPECT_TRUE(Contains(pgn, "\n\n1. a3 Rb1# {-999997,2} \n0-1 {Black mates}\n\n--END PGN\n")) << pgn;
}

TEST(ConsoleGame, UserMates) {
  const e2e::Result r =
      Console("sd 2\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\nRa8\nsavefen after\nquit\n");
  ASSERT_EQ(r.exit_status, 0);
  EXPECT_TRUE(Contains(r.out, "\nGAME-OVER!! BLACK is checkmated.")) << r.out;
  // "savefen after" was the answer to the question: the program ended.
  EXPECT_FALSE(r.HasFile("after.fen"));
  EXPECT_TRUE(Contains(PgnOf(r), "\n\n1. Ra8# \n1-0 {White mates}\n")) << PgnOf(r);
}

// A game from a set-up position can be replayed: SetUp and FEN tags, and the
// moves numbered from the position's move number. Date, White and Black are
// filled in at the console: today, the user's login name and the engine.
TEST(ConsoleGame, RecordOfASetUpGame) {
  const e2e::Result r = Console("sd 2\nsetboard 4k3/8/8/8/8/8/4P3/4K3 w - - 3 30\ne4\nquit\n");
  const std::string pgn = PgnOf(r);
  EXPECT_TRUE(Contains(pgn, "\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 3 30\"]\n\n30. e4 K")) << pgn;
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_TRUE(Contains(pgn, std::string("\n[White \"") + pw->pw_name + "\"]\n[Black \"Torvo ")) << pgn;
  EXPECT_TRUE(std::regex_search(pgn, std::regex("\n\\[Date \"\\d{4}\\.\\d\\d\\.\\d\\d\"\\]"))) << pgn;
  // Black to move from a position of move 1: "1...", and the engine plays White.
  const e2e::Result b = Console("sd 2\nsetboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\nKd7\nquit\n");
  EXPECT_TRUE(Contains(PgnOf(b), "\n[Black \"" + std::string(pw->pw_name) + "\"]")) << PgnOf(b);
  EXPECT_TRUE(Contains(PgnOf(b), "\n[White \"Torvo ")) << PgnOf(b);
  EXPECT_TRUE(Contains(PgnOf(b), "\n\n1... Kd7 2. ")) << PgnOf(b);
  // The initial position has no SetUp tag.
  const e2e::Result start = Console("sd 2\ne4\nquit\n");
  EXPECT_FALSE(Contains(PgnOf(start), "SetUp")) << PgnOf(start);
}

// A game that ends without a result (new, quit, the end of input) is written
// as it stands with result "*"; one without a move is not written, and a
// game written at its end is not written again.
TEST(ConsoleGame, UnfinishedGamesGoToTheLog) {
  struct Case {
    const char* what;
    const char* input;
    int games;
    const char* result;  // of the first game written
  } cases[] = {
      {"new", "sd 2\ne4\nnew\nsavefen after\nquit\n", 1, "*"},
      {"quit", "sd 2\ne4\nquit\n", 1, "*"},
      {"end of input", "sd 2\ne4\n", 1, "*"},
      {"two games, each ended by new or quit", "sd 2\ne4\nnew\nd4\nquit\n", 2, "*"},
      {"no move", "sd 2\nsetboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\nnew\nquit\n", 0, nullptr},
      {"stalemate, then a new game and quit", "setboard 7k/5K2/8/8/8/8/8/6Q1 w - - 0 1\nQg6\ny\nquit\n", 1,
       "1/2-1/2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const e2e::Result r = Console(c.input);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(e2e::CountOccurrences(r.Log(0), "\n--START PGN\n"), c.games) << r.Log(0);
    if (c.result) {
      const std::string pgn = PgnOf(r);
      EXPECT_TRUE(Contains(pgn, std::string("\n[Result \"") + c.result + "\"]")) << pgn;
      if (std::string(c.result) == "*") {
        EXPECT_TRUE(Contains(pgn, "\n\n1. e4 ")) << pgn;
        EXPECT_TRUE(Contains(pgn, "\n* \n\n--END PGN\n")) << pgn;
      }
    }
  }
}

TEST(ConsoleGame, EndOfGameTexts) {
  struct Case {
    const char* what;
    std::string input;  // the move that ends the game comes last
    std::string text;
    std::string result;
  } cases[] = {
      {"stalemate, Black to move", "setboard 7k/5K2/8/8/8/8/8/6Q1 w - - 0 1\nQg6\n",
       "\nGAME-OVER!! BLACK is stalemated.", "1/2-1/2 {Stalemate}"},
      {"stalemate, White to move", "setboard 7K/5k2/8/8/8/8/8/6q1 b - - 0 1\nQg6\n",
       "\nGAME-OVER!! WHITE is stalemated.", "1/2-1/2 {Stalemate}"},
      {"fifty moves", "setboard 7k/8/8/8/8/8/R7/K7 w - - 99 80\nRa3\n",
       "\nGAME-OVER!! It's a DRAW because no capture, pawn move,\nor castling move has taken place in over fifty "
       "moves.",
       "1/2-1/2 {Fifty-move rule}"},
      {"king and knight", "setboard 4k3/8/8/8/8/2p5/8/1N2K3 w - - 0 1\nNxc3\n",
       "\nGAME-OVER!! It's a DRAW because neither side has\nenough firepower to win (insufficient material).",
       "1/2-1/2 {Insufficient material}"},
      {"threefold repetition over the whole game",
       "force\nNf3\nNf6\nNg1\nNg8\nNc3\nNc6\nNb1\nNb8\n",
       "\nGAME-OVER!! It's a DRAW because this positions has\noccurred for the 3rd time (three-fold repetition "
       "rule).",
       "1/2-1/2 {Three-fold repetition}"},
  };
  for (const Case& c : cases) {
    const e2e::Result r = Console("sd 2\n" + c.input + "n\n");
    EXPECT_EQ(r.exit_status, 0) << c.what;
    EXPECT_EQ(e2e::CountOccurrences(r.out, "\nGAME-OVER!! "), 1) << c.what << r.out;
    EXPECT_TRUE(Contains(r.out, c.text)) << c.what << r.out;
    EXPECT_TRUE(Contains(PgnOf(r), "\n" + c.result + "\n\n--END PGN\n")) << c.what << PgnOf(r);
  }
}

TEST(ConsoleGame, GamesThatGoOn) {
  // King, bishop and knight can mate; a repetition undone by a takeback
  // counts twice only. The engine replies each time.
  const std::vector<std::string> inputs = {
      "sd 2\nsetboard 4k3/8/8/8/8/p7/8/2B1K1N1 w - - 0 1\nBxa3\nquit\n",
      "sd 2\nforce\nNf3\nNf6\nNg1\nNg8\ntakeback\nNg8\nNc3\nNc6\nNb1\nsavefen now\nquit\n",
  };
  for (const std::string& input : inputs) {
    const e2e::Result r = Console(input);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_FALSE(Contains(r.out, "GAME-OVER")) << input << r.out;
    EXPECT_FALSE(Contains(r.out, "Unrecognized")) << input << r.out;
  }
  const e2e::Result first = Console(inputs[0]);
  EXPECT_TRUE(Contains(first.out, "\n1. ... K")) << first.out;  // the engine's reply
}

TEST(ConsoleGame, PlayAgainQuestion) {
  struct Case {
    const char* answer;
    bool again;
  } cases[] = {{"y", true}, {"  Yes please", true}, {"n", false}, {"", false}, {"maybe", false}, {"quit", false}};
  for (const Case& c : cases) {
    const e2e::Result r = Console(std::string("setboard 7k/5K2/8/8/8/8/8/6Q1 w - - 0 1\nQg6\n") + c.answer +
                                  "\nsavefen after\nquit\n");
    EXPECT_EQ(r.exit_status, 0) << c.answer;
    EXPECT_EQ(r.HasFile("after.fen"), c.again) << c.answer;
    if (c.again) {
      // A new game from the initial position, shown at once.
      EXPECT_EQ(FileText(r, "after.fen"), kStartFenLine) << c.answer;
      const size_t question = r.out.find("Would you like to play again?");
      EXPECT_TRUE(Contains(r.out.substr(question), kStartFenLine));
    }
  }
  // End of input at the question ends the program.
  const e2e::Result r = Console("setboard 7k/5K2/8/8/8/8/8/6Q1 w - - 0 1\nQg6\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_FALSE(r.timed_out);
}

TEST(ConsoleGame, SecondGameIsRoundTwo) {
  const e2e::Result r =
      Console("setboard 7k/5K2/8/8/8/8/8/6Q1 w - - 0 1\nQg6\ny\nsetboard 7k/5K2/8/8/8/8/8/6Q1 w - - 0 1\nQg6\nn\n");
  const std::string log = r.Log(0);
  EXPECT_EQ(e2e::CountOccurrences(log, "\n--START PGN\n"), 2) << log;
  EXPECT_TRUE(Contains(log, "[Round \"1\"]"));
  EXPECT_TRUE(Contains(log, "[Round \"2\"]"));
}

TEST(ConsoleGame, TakebackUndoAndRemove) {
  struct Case {
    const char* input;
    const char* fen;
  } cases[] = {
      // remove after the user's and the engine's move: before the user's move.
      {"sd 2\ne4\nremove\n", kStartFen},
      {"sd 2\nundo\n", kStartFen},
      {"sd 2\nremove\n", kStartFen},
      // takeback of the engine's move: the position after 1. e4.
      {"sd 2\ne4\ntakeback\n", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"force\ne4\ne5\nNf3\nundo\nundo\n", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      // Never onto the placeholder of a Black start.
      {"force\nsetboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\nKd7\nremove\nundo\n", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"},
  };
  for (const Case& c : cases) {
    const e2e::Result r = Console(std::string(c.input) + "savefen now\nquit\n");
    EXPECT_EQ(FileText(r, "now.fen"), std::string(c.fen) + "\n") << c.input << r.out;
  }
  const e2e::Result r = Console("sd 2\ne4\nremove\nquit\n");
  EXPECT_TRUE(Contains(r.out, "\nRetract the last TWO moves made.")) << r.out;
  // The moves taken back are gone from the game written at the end.
  const e2e::Result after = Console("setboard 7k/5K2/8/8/8/8/8/6Q1 w - - 0 1\nforce\nQg2\nKh7\nremove\nQg6\nn\n");
  EXPECT_TRUE(Contains(PgnOf(after), "\n\n1. Qg6 \n1/2-1/2 {Stalemate}\n")) << PgnOf(after);
}

TEST(ConsoleGame, PromptShowsSideAndMoveNumber) {
  e2e::Session s(e2e::Options{});
  ASSERT_TRUE(s.WaitFor(kStartFenLine + "\n WHITE<1> ", 30000)) << s.Output();
  s.SendLine("force");
  ASSERT_TRUE(s.WaitFor(" WHITE<1> ", 10000));
  s.SendLine("e4");
  ASSERT_TRUE(s.WaitFor(" b KQkq - 0 1\n\n BLACK<1> ", 10000)) << s.Output();
  s.SendLine("e5");
  // Three entries: the move number of the prompt is current_pos / 2 + 1.
  ASSERT_TRUE(s.WaitFor(" w KQkq - 0 2\n\n WHITE<2> ", 10000)) << s.Output();
  s.SendLine("quit");
  EXPECT_EQ(s.Wait(10000), 0);
}

TEST(ConsoleGame, ResignationAfterTwoLostMoves) {
  // White has an extra queen; the engine plays Black and resigns after two
  // replies scored at least three pawns against it.
  const e2e::Result r = Console(
      "sd 3\nresign 3 2\nsetboard 6k1/ppp2ppp/8/8/8/8/PPP2PPP/3Q2K1 w - - 0 1\na3\nb3\nsavefen after\n");
  ASSERT_EQ(r.exit_status, 0);
  EXPECT_EQ(e2e::CountOccurrences(r.out, "\n1. ... "), 1) << r.out;
  EXPECT_EQ(e2e::CountOccurrences(r.out, "\n2. ... "), 1) << r.out;
  const size_t resign = r.out.find("\nGAME-OVER!! I resign.");
  ASSERT_NE(resign, std::string::npos) << r.out;
  EXPECT_GT(resign, r.out.find("\n2. ... "));
  EXPECT_FALSE(r.HasFile("after.fen"));  // the answer to the question
  EXPECT_TRUE(Contains(PgnOf(r), "\n1-0 {Black resigns}\n")) << PgnOf(r);

  // One lost move is not enough for resign 3 2.
  const e2e::Result once =
      Console("sd 3\nresign 3 2\nsetboard 6k1/ppp2ppp/8/8/8/8/PPP2PPP/3Q2K1 w - - 0 1\na3\nquit\n");
  EXPECT_FALSE(Contains(once.out, "I resign")) << once.out;
}

TEST(ConsoleGame, ResignCommandErrors) {
  struct Case {
    const char* line;
    const char* text;
  } cases[] = {
      {"resign 3", "\n  resign <m> <n>\n"},
      {"resign 1 2 3", "\nThis command is used to set the engine's"},
      {"resign x 2", "\n<< ERROR- >> The pawn multiplier entered was incorrect.\n"},
      {"resign 99999999 2", "\n<< ERROR- >> The pawn multiplier entered was incorrect.\n"},
      {"resign 3 2x", "\n<< ERROR- >> The move count entered was incorrect.\n"},
  };
  for (const Case& c : cases) {
    // The syntax text waits for enter at the console: the next line.
    const e2e::Result r = Console(std::string(c.line) + "\n\nquit\n");
    EXPECT_TRUE(Contains(r.out, c.text)) << c.line << r.out;
    EXPECT_EQ(r.exit_status, 0);
  }
  // A bad resign leaves the rule as it was: the default (7 pawns, 5 moves)
  // does not resign after two lost moves.
  const e2e::Result r = Console(
      "sd 3\nresign x 2\nsetboard 6k1/ppp2ppp/8/8/8/8/PPP2PPP/3Q2K1 w - - 0 1\na3\nb3\nquit\n");
  EXPECT_FALSE(Contains(r.out, "I resign")) << r.out;
}
