// Protocol transcripts: the program in Xboard mode driven line by line as an
// interface drives it, with what it answers and when (features, pong,
// moves, results, analysis status, pondering), the game written into the
// log, and malformed lines that must leave it answering.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "command_runs.h"
#include "e2e.h"
#include "xboard_engine.h"

using command_runs::Contains;
using xboard_engine::Engine;
using xboard_engine::StartsWith;

namespace {

// The name the engine announces: Torvo and the version of this build (built
// by appending: with operator+ here GCC 12 warns falsely of array bounds in
// the malformed-lines test of this file).
std::string MynameFeature() {
  std::string feature = "feature myname=\"Torvo ";
  feature.append(version_text).push_back('"');
  return feature;
}

const char kStartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

TEST(XboardProtocol, FeatureLines) {
  Engine e;
  EXPECT_EQ(e.FirstLine(), "feature done=0");
  // Version 1 gets no feature lines.
  e.Send("protover 1\nping 1\n");
  EXPECT_EQ(e.Line(), "pong 1");
  e.Send("protover 2\nping 2\n");
  EXPECT_EQ(e.Line(), "");
  EXPECT_EQ(e.Line(), "feature ping=1 setboard=1 playother=0 colors=0 san=1");
  EXPECT_EQ(e.Line(), "feature sigint=0 sigterm=1");
  EXPECT_EQ(e.Line(), "feature usermove=0 time=1 draw=0 reuse=1 analyze=1");
  const std::string name = e.Line().value_or("");
  EXPECT_EQ(name, MynameFeature());
  EXPECT_EQ(e.Line(), "feature variants=\"normal,fischerandom\" name=1 ics=1 pause=0 smp=1");
  EXPECT_EQ(e.Line(), "feature exclude=1");
  EXPECT_EQ(e.Line(), "feature memory=1 egt=\"gaviota,syzygy\"");
  // The option lines (XboardSettings.OptionFeatures), then the end.
  ASSERT_TRUE(e.LineStarting("feature done=1"));
  for (const std::string& l : e.skipped()) EXPECT_TRUE(StartsWith(l, "feature option=\"")) << l;
  EXPECT_EQ(e.Line(), "pong 2");
  e.Send("accepted ping\nrejected san\nprotover x\nprotover\nping 3\n");
  EXPECT_EQ(e.Line(), "pong 3");
  EXPECT_EQ(e.Quit(), 0);
  EXPECT_EQ(e.Line(), "bye");
  EXPECT_TRUE(Contains(e.Log(), "\nWhere <n> donates the xboard protocol supported.\nUnfortunately, it appears"));
}

TEST(XboardProtocol, XboardCommandSwitchesTheMode) {
  Engine e({"-xlog"});
  e.Send("xboard\nprotover 2\n");
  ASSERT_TRUE(e.LineStarting("feature done=1"));
  e.Send("redraw\nping 4\n");
  EXPECT_EQ(e.Line(), "pong 4");  // no board in Xboard mode
}

TEST(XboardProtocol, PongAtOnceDuringAnalysis) {
  Engine e;
  e.Send("new\nanalyze\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto sent = std::chrono::steady_clock::now();
  e.Send("ping 7\n");
  EXPECT_EQ(e.Line(5000), "pong 7");
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3));
  e.Send("exit\n");
  EXPECT_TRUE(e.Sync(8));
  EXPECT_EQ(e.Quit(), 0);
}

TEST(XboardProtocol, PongAfterTheMoveWhileThinking) {
  Engine e;
  // In one write: "go" must not be lost to the ping after it.
  e.Send("new\nst 1\ngo\nping 5\n");
  std::optional<std::string> move = e.Line(20000);
  ASSERT_TRUE(move);
  EXPECT_TRUE(StartsWith(*move, "move ")) << *move;
  EXPECT_EQ(e.Line(), "pong 5");
  // Sent while the engine thinks: answered after its move.
  e.Send("new\nst 2\ngo\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  e.Send("ping 6\n");
  move = e.Line(20000);
  ASSERT_TRUE(move);
  EXPECT_TRUE(StartsWith(*move, "move ")) << *move;
  EXPECT_EQ(e.Line(), "pong 6");
}

TEST(XboardProtocol, QuestionMarkMovesNow) {
  Engine e;
  e.Send("new\nst 120\ngo\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto sent = std::chrono::steady_clock::now();
  e.Send("?\n");
  std::optional<std::string> move = e.Line(20000);
  ASSERT_TRUE(move);
  EXPECT_TRUE(StartsWith(*move, "move ")) << *move;
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(10));
}

TEST(XboardProtocol, ForceMovesThenGo) {
  Engine e;
  e.Send("new\nst 1\nforce\ne4\ne5\ngo\n");
  std::optional<std::string> move = e.LineStarting("move ");
  ASSERT_TRUE(move);
  e.Send("savefen now\n");
  ASSERT_TRUE(e.Sync());
  // White's second move was played on top of 1. e4 e5.
  const std::string fen = e.File("now.fen");
  EXPECT_TRUE(std::regex_search(fen, std::regex(" b KQkq - [0-9]+ 2\n$"))) << fen << *move;
  EXPECT_TRUE(Contains(e.Log(), "\nMy move to Xboard: " + move->substr(5) + "\n"));
}

TEST(XboardProtocol, SetboardThenGoMates) {
  Engine e;
  e.Send("new\nst 2\nsetboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\ngo\n");
  EXPECT_EQ(e.Line(20000), "move Ra8+");
  EXPECT_EQ(e.Line(), "1-0 {White mates}");
}

// Chess960 as Xboard plays it: "variant fischerandom", the start by
// setboard (Shredder-FEN here), castling as O-O and O-O-O both ways (the
// king taking its rook is read too), the game tagged in the log.
TEST(XboardProtocol, Chess960Games) {
  Engine e;
  // King f1 and rook h1: O-O puts the rook on f1, which mates.
  e.Send("new\nvariant fischerandom\nst 2\nsetboard 4rkr1/4p1p1/8/8/8/8/8/5K1R w H - 0 1\ngo\n");
  EXPECT_EQ(e.Line(20000), "move O-O+");
  EXPECT_EQ(e.Line(), "1-0 {White mates}");
  e.Send("new\nvariant fischerandom\nsetboard 1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1\nforce\n"
         "O-O\ne8b8\nsavefen now\nvariant atomic\n");
  EXPECT_EQ(e.Line(), "Error (unknown variant): atomic");
  ASSERT_TRUE(e.Sync());
  EXPECT_EQ(e.File("now.fen"), "2kr2r1/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 w - - 0 2\n");
  const std::string log = e.Log();
  EXPECT_TRUE(Contains(log, "\n[Variant \"fischerandom\"]\n[SetUp \"1\"]\n[FEN \"4rkr1/4p1p1/8/8/8/8/8/5K1R w K - 0 1\"]"))
      << log;
  EXPECT_TRUE(Contains(log, "\n1. O-O# {")) << log;
}

TEST(XboardProtocol, StalemateResult) {
  Engine e;
  e.Send("new\nsetboard 7k/5K2/8/8/8/8/8/6Q1 w - - 0 1\nforce\nQg6\n");
  EXPECT_EQ(e.Line(), "1/2-1/2 {Stalemate}");
  ASSERT_TRUE(e.Sync());
  EXPECT_TRUE(Contains(e.Log(), "\nGAME-OVER!! BLACK is stalemated."));
}

TEST(XboardProtocol, UndoAndRemove) {
  Engine e;
  e.Send("new\nforce\ne4\ne5\nNf3\nundo\nsavefen a\nremove\nsavefen b\nundo\nundo\nsavefen c\n");
  ASSERT_TRUE(e.Sync());
  EXPECT_EQ(e.File("a.fen"), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n");
  EXPECT_EQ(e.File("b.fen"), std::string(kStartFen) + "\n");
  EXPECT_EQ(e.File("c.fen"), std::string(kStartFen) + "\n");
}

TEST(XboardProtocol, AnalyzeAMoveAndExit) {
  Engine e;
  e.Send("new\npost\nanalyze\n");
  ASSERT_TRUE(e.LineStarting("4 "));  // an iteration of the analysis
  e.Send(".\n");
  std::optional<std::string> status = e.LineStarting("stat01: ");
  ASSERT_TRUE(status);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(*status, m, std::regex("stat01: (\\d+) (\\d+) (\\d+) (\\d+) 20 \\S+"))) << *status;
  EXPECT_GE(std::stoi(m[3]), 2);  // depth
  EXPECT_LE(std::stoi(m[4]), 20);  // root moves still to search
  // A move is played and the analysis goes on from the new position.
  e.Send("e4\n");
  std::optional<std::string> line = e.LineStarting("3 ");
  ASSERT_TRUE(line);
  EXPECT_TRUE(Contains(*line, " 1. ... ")) << *line;
  e.Send("exit\nsavefen now\n");
  ASSERT_TRUE(e.Sync());
  EXPECT_EQ(e.File("now.fen"), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n");
  // After exit the engine stays quiet.
  e.Send("ping 10\n");
  EXPECT_EQ(e.Line(), "pong 10");
}

TEST(XboardProtocol, ResultWritesTheGameIntoTheLog) {
  Engine e;
  e.Send("new\nrating 2500 2400\nics chess.example\nname Some One\nforce\ne4\ne5\nresult 1/2-1/2 {Draw agreed}\n");
  ASSERT_TRUE(e.Sync());
  // No moves, no game.
  e.Send("new\nresult 1-0 {nothing}\n");
  ASSERT_TRUE(e.Sync(2));
  const std::string log = e.Log();
  EXPECT_EQ(e2e::CountOccurrences(log, "\n--START PGN\n"), 1) << log;
  const size_t start = log.find("\n\n--START PGN\n");
  ASSERT_NE(start, std::string::npos) << log;
  const std::string pgn = log.substr(start, log.find("\n--END PGN\n") + 11 - start);
  EXPECT_TRUE(std::regex_search(pgn, std::regex("\n\\[Site \"chess.example\"\\]\n\\[Date \"\\d{4}\\.\\d\\d\\.\\d\\d\"\\]"
                                                "\n\\[Round \"1\"\\]\n\\[White \"Some One\"\\]\n\\[Black \"[A-Za-z]+ ")))
      << pgn;
  EXPECT_TRUE(Contains(pgn, "\n[Result \"1/2-1/2\"]\n[WhiteElo \"2400\"]\n[BlackElo \"2500\"]\n[TimeControl \"30 sec/move\"]"))
      << pgn;
  EXPECT_TRUE(Contains(pgn, "\n\n1. e4 e5 \n1/2-1/2 {Draw agreed} \n\n--END PGN\n")) << pgn;
}

TEST(XboardProtocol, IncrementGameThenGo) {
  Engine e;
  e.Send("new\nlevel 0 5 3\ntime 700\notim 700\ngo\n");
  const auto sent = std::chrono::steady_clock::now();
  std::optional<std::string> move = e.LineStarting("move ", 20000);
  ASSERT_TRUE(move);
  // 7 s and 3 s a move: about the increment, 3.06 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(8));
  ASSERT_TRUE(e.Sync());
  const std::string log = e.Log();
  EXPECT_TRUE(Contains(log, "\n timeN= 700\notimeN= 700\n")) << log;
  EXPECT_TRUE(Contains(log, "\nTime/Move= 3.06 seconds\n")) << log;
}

// time and otim name the engine's and the opponent's clocks: a go (or a move
// in force mode) that gives the engine the other colour keeps them so.
TEST(XboardProtocol, TimeAndOtimFollowTheEngineAcrossAColourChange) {
  const char* const sequences[] = {
      "new\nlevel 0 5 3\ntime 700\notim 30000\ngo\n",                 // the engine takes White
      "new\nlevel 0 5 3\nforce\ntime 700\notim 30000\ne4\ngo\n",      // a move in force mode, then go
      "new\nlevel 0 5 3\nforce\ne4\ne5\ntime 700\notim 30000\ngo\n",  // the clocks after the moves
  };
  for (const char* sequence : sequences) {
    Engine e;
    e.Send(sequence);
    ASSERT_TRUE(e.LineStarting("move ", 20000)) << sequence;
    ASSERT_TRUE(e.Sync());
    EXPECT_TRUE(Contains(e.Log(), "\n timeN= 700\notimeN= 30000\n")) << sequence << e.Log();
  }
}

// What an interface sends for 15 s plus 0.1 s a move, and for moves per
// period with an increment: the engine plays within its clock.
TEST(XboardProtocol, FractionalIncrementAndPeriodsWithIncrement) {
  struct Case {
    const char* level;
    const char* time_per_move;
  } cases[] = {
      {"level 0 0:15 0.1", "\nTime/Move= 0.37 seconds\n"},
      {"level 40 0:15 1", "\nTime/Move= 1.74 seconds\n"},
  };
  for (const Case& c : cases) {
    Engine e;
    e.Send(std::string("new\n") + c.level + "\ntime 1500\notim 1500\ngo\n");
    const auto sent = std::chrono::steady_clock::now();
    std::optional<std::string> move = e.LineStarting("move ", 20000);
    ASSERT_TRUE(move) << c.level;
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3)) << c.level;
    ASSERT_TRUE(e.Sync());
    const std::string log = e.Log();
    EXPECT_FALSE(Contains(log, "increment was incorrect")) << log;
    EXPECT_TRUE(Contains(log, c.time_per_move)) << log;
  }
}

TEST(XboardProtocol, WhiteInMidGameDiscardsTheRecord) {
  Engine e;
  e.Send("new\nforce\ne4\ne5\nwhite\nundo\nsavefen w\nresult 1-0 {none}\n");
  ASSERT_TRUE(e.Sync());
  EXPECT_EQ(e.File("w.fen"), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1\n");
  EXPECT_FALSE(Contains(e.Log(), "--START PGN"));
  // black: Black to move, move number 1, the engine plays White.
  e.Send("black\nsavefen b\n");
  ASSERT_TRUE(e.Sync(2));
  EXPECT_EQ(e.File("b.fen"), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n");
}

TEST(ConsoleProtocolCommands, WhiteMakesTheEnginePlayBlack) {
  // After white the record restarts at move 1 and the engine answers as
  // Black.
  const e2e::Result r = command_runs::RunLines("sd 2\ne4\nwhite\nsavefen w\nd4\n");
  EXPECT_EQ(e2e::CountOccurrences(r.out, "\n1. ... "), 2) << r.out;
  EXPECT_TRUE(std::regex_search(command_runs::FileText(r, "w.fen"), std::regex(" w KQkq - 0 1\n$")));
}

TEST(ConsoleProtocolCommands, TextsAtTheConsole) {
  struct Case {
    const char* line;
    const char* text;
  } cases[] = {
      {"rating 2400 2600", "\ncontempt factor= 0.05 pawns"},
      {"rating 2400 2430", "\ncontempt factor= 0.00 pawns"},
      {"rating 2400", "\nERROR- The syntax for this command is:\n\n   rating xxxx yyyy\n"},
      {"rating x 2400", "\nERROR- The format of the engine's rating is incorrect"},
      {"rating 2400 2e3", "\nERROR- The format of the opponent's rating is incorrect"},
      {"protover 2", "\nXBOARD: PROTOCOL Ver.: 2 \"protover2\" command"},
      // protover 2 above set the version.
      {"ping 12", "\nXBOARD: PROTOCOL Ver.: 2 \"ping 12\" command"},
      {"ping", "\nERROR- the ping command is not correct.\n"},
      {"accepted san", "\nXBOARD: PROTOCOL Ver.: 2 \"accepted\" command"},
      {"hard", "\nPondering turned ON"},
      {"easy", "\nPondering turned OFF"},
      {"post", "\nPrincipal variation display turned ON"},
      {"nopost", "\nPrincipal variation display turned OFF"},
      {"bk", "\nOpening book was NOT loaded.\n"},
      {"hint", "\nHint: 1 ???\n"},
      {"name Some One", "\nOpponent's name: Some One "},
      {"ics chess.example", "\nICS host: chess.example\n"},
      {"ics", "\n   ics \"ICS HOSTNAME\"\n"},
      {"ics-seek 5", "\nThis syntax for this command is 'ics-seek <t> <inc>',"},
      {"ics-seek x 3", "\n<< ERROR- >> The time value entered was incorrect.\n"},
      {"ics-seek 5 y", "\n<< ERROR- >> The increment value entered was incorrect.\n"},
      {"analyze", "\nAnalysis mode enabled."},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(std::string(c.line) + (std::string(c.line) == "analyze" ? "\nexit\n" : "\n"));
  const command_runs::CaseRun run = command_runs::RunCases(lines);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_TRUE(Contains(run.outputs[i], cases[i].text)) << cases[i].line << run.outputs[i];
  EXPECT_TRUE(Contains(run.outputs.back(), "\nAnalysis mode disabled.\n"));
}

TEST(XboardProtocol, InformationTexts) {
  Engine e;
  e.Send("bk\nics-seek 5 3\nics -\n");
  std::optional<std::string> engine_line = e.Line();
  ASSERT_TRUE(engine_line);
  EXPECT_TRUE(StartsWith(*engine_line, "\tEngine: ")) << *engine_line;
  EXPECT_EQ(e.Line(), "\tOpening book was not loaded");
  EXPECT_EQ(e.Line(), "\t ");
  EXPECT_EQ(e.Line(), "tellics seek 5 3");
  ASSERT_TRUE(e.Sync());
  // A hint once a search has predicted a reply.
  e.Send("new\npost\nst 1\ngo\n");
  ASSERT_TRUE(e.LineStarting("move "));
  e.Send("hint\n");
  EXPECT_EQ(e.Line(), "");
  std::optional<std::string> hint = e.Line();
  ASSERT_TRUE(hint);
  EXPECT_TRUE(std::regex_match(*hint, std::regex("Hint: [a-hKQRBNO][a-h1-8x=+O-]*"))) << *hint;
}

TEST(XboardProtocol, PonderHitAndMiss) {
  Engine e;
  e.Send("new\nhard\npost\nst 1\ngo\n");
  ASSERT_TRUE(e.LineStarting("move "));
  // Pondering starts on the predicted reply, which the interface is told.
  std::optional<std::string> hint = e.LineStarting("Hint: ");
  ASSERT_TRUE(hint);
  const std::string predicted = hint->substr(6);
  // pong at once while pondering
  e.Send("ping 20\n");
  EXPECT_TRUE(e.LineStarting("pong 20", 5000));
  // The predicted move: the ponder search goes on as the engine's search.
  e.Send(predicted + "\n");
  std::optional<std::string> reply = e.LineStarting("move ", 20000);
  ASSERT_TRUE(reply) << predicted;
  // Another move than the one predicted: a fresh search.
  hint = e.LineStarting("Hint: ");
  ASSERT_TRUE(hint);
  const std::string other = hint->substr(6) == "a6" ? "h6" : "a6";
  e.Send(other + "\n");
  ASSERT_TRUE(e.LineStarting("move ", 20000));
  e.Send("force\nsavefen now\n");
  ASSERT_TRUE(e.Sync());
  // Five plies: the engine's first move, the hit, its reply, a6/h6, its reply.
  EXPECT_TRUE(std::regex_search(e.File("now.fen"), std::regex(" b [KQkq-]+ [a-h1-8-]+ \\d+ 3\n$")))
      << e.File("now.fen");
  EXPECT_FALSE(Contains(e.Log(), "Unrecognized")) << e.Log();
  EXPECT_EQ(e.Quit(), 0);
}

// After a ponder hit the engine's search is timed from the hit: it neither
// stops at once because pondering already took longer than its budget, nor
// reports the pondering time as its own.
TEST(XboardProtocol, PonderHitIsTimedFromTheHit) {
  Engine e;
  e.Send("new\nhard\npost\nst 1\ngo\n");
  ASSERT_TRUE(e.LineStarting("move "));
  std::optional<std::string> hint = e.LineStarting("Hint: ");
  ASSERT_TRUE(hint);
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));  // ponder three times the budget
  const auto hit = std::chrono::steady_clock::now();
  e.Send(hint->substr(6) + "\n");
  ASSERT_TRUE(e.LineStarting("move ", 20000));
  const auto thought = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - hit);
  EXPECT_GE(thought.count(), 600);
  e.Send("force\n");
  ASSERT_TRUE(e.Sync());
  // The statistics of the second search (the first is of "go", a third of
  // the pondering that "force" stopped): its time is about the budget.
  const std::string log = e.Log();
  size_t at = log.find("time:");
  ASSERT_NE(at, std::string::npos) << log;
  at = log.find("time:", at + 1);
  ASSERT_NE(at, std::string::npos) << log;
  const double seconds = std::atof(log.c_str() + at + 5);
  EXPECT_GE(seconds, 0.6) << log.substr(at, 80);
  EXPECT_LT(seconds, 2.0) << log.substr(at, 80);
  EXPECT_EQ(e.Quit(), 0);
}

TEST(XboardProtocol, ResultWhilePonderingLeavesThePredictionOut) {
  Engine e;
  e.Send("new\nhard\npost\nst 1\ngo\n");
  std::optional<std::string> move = e.LineStarting("move ");
  ASSERT_TRUE(move);
  std::optional<std::string> hint = e.LineStarting("Hint: ");
  ASSERT_TRUE(hint);
  e.Send("result 0-1 {White resigns}\n");
  ASSERT_TRUE(e.Sync());
  const std::string log = e.Log();
  const size_t start = log.find("\n\n1. " + move->substr(5) + " {");
  ASSERT_NE(start, std::string::npos) << log;
  const std::string text = log.substr(start, log.find("\n--END PGN", start) - start);
  EXPECT_TRUE(std::regex_match(text, std::regex("\n\n1. \\S+ \\{-?\\d+,\\d+\\} \n0-1 \\{White resigns\\} \n")))
      << text << hint->substr(6);
  e.Send("force\nsavefen now\n");
  ASSERT_TRUE(e.Sync(2));
  // The prediction was taken back when the search stopped.
  EXPECT_TRUE(std::regex_search(e.File("now.fen"), std::regex(" b KQkq - \\d+ 1\n$"))) << e.File("now.fen");
}

TEST(XboardProtocol, MalformedLinesNeverStopTheAnswers) {
  const std::vector<std::string> lines = {
      "foo",
      "ping",
      "ping x",
      "ping 99999999999999999999",
      "ping 1 2",
      "protover 2 3",
      "level",
      "level a b c",
      "level 40 x:y 0",
      "time -5",
      "time",
      "otim abc",
      "st -1",
      "sd 99",
      "sd",
      "rating 1",
      "rating a b",
      "ics",
      "ics-seek 1",
      "resign x y",
      "resign 1",
      "setboard garbage",
      "setboard 8/8/8/8/8/8/8/8 w - - 0 1",
      "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
      "usermove e4",
      "e9e4",
      "Qxh9",
      "O-O-O-O",
      "result",
      "name",
      "undo",
      "remove",
      "help",
      "help sd",
      // Edit mode takes the lines up to ".".
      "edit\nKz9\nwhat\n.",
      ".",
      std::string(600, 'x'),
      std::string(300, ' ') + "ping",
      std::string("\x01\x02\xff\xfe\x80 \x7f", 8),
      std::string("pi\0ng 3", 7),
      "\t\t",
      "\r",
      "white x y z",
      "bk extra",
  };
  Engine e;
  for (size_t i = 0; i < lines.size(); ++i) {
    e.Send(lines[i] + "\n");
    ASSERT_TRUE(e.Sync(int(i))) << "after line " << i;
  }
  // Some of them during an analysis (each line that stops the search costs
  // a restart, so not all).
  e.Send("new\nanalyze\n");
  std::string some;
  for (size_t i = 0; i < lines.size(); i += 4) some += lines[i] + "\n";
  some += lines[lines.size() - 6] + "\n" + lines[lines.size() - 8] + "\n";
  e.Send(some);
  e.Send("new\nanalyze\n");
  EXPECT_TRUE(e.Sync(1000, 30000));
  e.Send("exit\nnew\nst 1\ngo\n");
  EXPECT_TRUE(e.LineStarting("move ", 20000));
  EXPECT_EQ(e.Quit(), 0);
  EXPECT_TRUE(e.session().Errors().find("runtime error") == std::string::npos) << e.session().Errors();
}

// Under-promotions in the coordinate form interfaces send, in either case.
TEST(XboardProtocol, CoordinatePromotionsToEveryPiece) {
  struct Case {
    const char* word;
    const char* rank8;  // the eighth rank of the position after it
  };
  const Case cases[] = {{"a7a8b", "B3k3"}, {"a7a8n", "N3k3"}, {"a7a8R", "R3k3"}, {"a7a8q", "Q3k3"}, {"a7a8=b", "B3k3"}};
  Engine e;
  int n = 0;
  for (const Case& c : cases) {
    e.Send("new\nforce\nsetboard 4k3/P7/8/8/8/8/8/4K3 w - - 0 1\n" + std::string(c.word) + "\nsavefen now\n");
    ASSERT_TRUE(e.Sync(++n)) << c.word;
    EXPECT_EQ(e.File("now.fen").rfind(std::string(c.rank8) + "/8/8/8/8/8/8/4K3 b - - 0 1", 0), 0u)
        << c.word << ": " << e.File("now.fen");
  }
  EXPECT_FALSE(Contains(e.Log(), "Unrecognized")) << e.Log();
  EXPECT_EQ(e.Quit(), 0);
}

// A word that is no command and no legal move gets the answer the protocol
// asks for, whatever the engine is doing, so that the interface can take its
// move back; the engine goes on.
TEST(XboardProtocol, RejectedWordsAreAnswered) {
  struct Case {
    const char* word;
    const char* answer;
  };
  const Case cases[] = {
      {"e5", "Illegal move: e5"},
      {"Nf4", "Illegal move: Nf4"},
      {"O-O", "Illegal move: O-O"},
      {"a2a5", "Illegal move: a2a5"},
      {"foo", "Error (unknown command): foo"},
      {"usermove", "Error (unknown command): usermove"},
  };
  Engine e;
  auto check_all = [&](const char* state) {
    for (const Case& c : cases) {
      e.Send(std::string(c.word) + "\n");
      std::optional<std::string> line = e.LineStarting(c.answer, 10000);
      EXPECT_EQ(line.value_or("<none>"), c.answer) << state;
    }
    e.Send("ping 5\n");
    EXPECT_TRUE(e.LineStarting("pong 5", 10000)) << state;
  };
  e.Send("new\nforce\n");
  check_all("idle");
  e.Send("analyze\n");
  check_all("analysing");
  e.Send("exit\nnew\nhard\nst 1\nd4\n");
  ASSERT_TRUE(e.LineStarting("move "));
  ASSERT_TRUE(e.LineStarting("Hint: "));
  // While pondering the words are read in the position before the prediction
  // (White to move after 1. d4 and the reply).
  check_all("pondering");
  EXPECT_EQ(e.Quit(), 0);
}
