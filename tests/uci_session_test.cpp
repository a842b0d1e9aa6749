// UCI transcripts: the program driven line by line as a UCI interface drives
// it: the handshake and the options, positions with special moves, every kind
// of go with its bestmove (timed budgets read from the engine's own time
// figures), stop, ponderhit, isready during a search, malformed lines that
// must get no reply and change nothing, and the lines that are used as far as
// they go (bad go values, illegal moves in a position, books and tablebase
// files that cannot be used), the log default and the purity of the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "board_test_util.h"
#include "command_runs.h"
#include "console/uci.h"
#include "e2e.h"
#include "engine/search_threads.h"
#include "engine/setup.h"
#include "engine/tt.h"
#include "proc_threads.h"
#include "tablebase_dirs.h"
#include "uci_engine.h"

using command_runs::Contains;
using uci_engine::InfoValue;
using uci_engine::LegalMoves;
using uci_engine::StartsWith;
using uci_engine::UciEngine;

namespace {

// The last "info nodes ... time T" line before the bestmove: the whole
// search's time in milliseconds.
long SearchTime(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (StartsWith(*it, "info nodes ")) return InfoValue(*it, "time");
  return -1;
}

// From the position below, the moves d2d4 e4d3 (en passant), e1g1 (castling),
// e8d7, b7b8n (promotion to a knight, check) and d7c7 lead to kSpecialAfter.
constexpr char kSpecialStart[] = "r3k3/1P6/8/8/4p3/8/3P4/R3K2R w KQq - 0 1";
constexpr char kSpecialMoves[] = "d2d4 e4d3 e1g1 e8d7 b7b8n d7c7";
constexpr char kSpecialAfter[] = "rN6/2k5/8/8/8/3p4/8/R4RK1 w - - 2 4";

std::string SpecialPosition() {
  return std::string("position fen ") + kSpecialStart + " moves " + kSpecialMoves + "\n";
}

}  // namespace

TEST(UciProtocol, HandshakeFromTheConsoleCommand) {
  UciEngine e({"-xlog"});
  ASSERT_TRUE(e.HandshakeFound());
  const std::vector<std::string>& h = e.Handshake();
  const auto id = std::find_if(h.begin(), h.end(), [](const std::string& l) { return StartsWith(l, "id name "); });
  ASSERT_NE(id, h.end());
  EXPECT_EQ(*id, std::string("id name Torvo ") + version_text);
  EXPECT_TRUE(StartsWith(*(id + 1), "id author ")) << *(id + 1);
  const std::vector<std::string> options(id + 2, h.end());
  const std::vector<std::string> expected = {
      "option name Hash type spin default 16 min 1 max " + std::to_string(MaxHashMegabytes()),
      "option name Threads type spin default 1 min 1 max " + std::to_string(std::max(1u, std::thread::hardware_concurrency())),
      "option name Ponder type check default false",
      "option name OwnBook type check default true",
      "option name Book File type string default <empty>",
      "option name Book Style type combo default solid var solid var freq var random var first",
      "option name Clear Hash type button",
      "option name Contempt type spin default 0 min -100 max 100",
      "option name Log type check default false",
      "option name SyzygyPath type string default <empty>",
      "option name GaviotaTbPath type string default <empty>",
      "option name GaviotaTbCache type spin default 8 min 1 max 2047",
      "option name SyzygyProbeDepth type spin default 4 min 1 max 100",
      "option name Syzygy50MoveRule type check default true",
      "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
      "option name Swindle type check default false",
      "option name King Safety type spin default 125 min -200 max 200",
      "option name Move Overhead type spin default 20 min 0 max 5000",
      "option name MultiPV type spin default 1 min 1 max 64",
      "option name UCI_LimitStrength type check default false",
      "option name UCI_Elo type spin default 1500 min 800 max 1900",
      "option name UCI_AnalyseMode type check default false",
      "option name UCI_ShowWDL type check default false",
      "option name UCI_Chess960 type check default false",
  };
  EXPECT_EQ(options, expected);
  // Console commands are no longer read: no board, no help, no answer.
  e.Send("help\nredraw\nd2d4\n");
  e.Send("isready\n");
  EXPECT_EQ(e.Line(), "readyok");
  EXPECT_EQ(e.Quit(), 0);
}

TEST(UciProtocol, CommandLineSwitchAndLinesInOneWrite) {
  UciEngine e({"-uci", "-xlog"}, "", {});
  ASSERT_TRUE(e.HandshakeFound());
  // "uci" and the lines after it arrive in one write: none may be lost.
  e.Send("uci\nisready\nposition startpos moves e2e4\ngo depth 3\nisready\n");
  ASSERT_TRUE(e.LineStarting("uciok"));
  EXPECT_EQ(e.Line(), "readyok");
  const std::optional<std::string> best = e.LineStarting("bestmove ");
  ASSERT_TRUE(best);
  // The second isready is answered during the search when the poll reads it
  // there, else after the bestmove: either way exactly once.
  const long during = std::count(e.lines().begin(), e.lines().end(), "readyok");
  EXPECT_LE(during, 1);
  if (during == 0) {
    EXPECT_EQ(e.Line(), "readyok");
  }
  EXPECT_EQ(e.Quit(), 0);
}

TEST(UciProtocol, EndOfInputEndsTheRun) {
  // A timed search still gives its move; one that waits for stop ends with
  // its bestmove, and so does the program.
  for (const char* go : {"go movetime 300", "go infinite", "go ponder wtime 1000 btime 1000"}) {
    e2e::Options o;
    o.args = {"-uci", "-xlog"};
    o.input = std::string("uci\nposition startpos moves e2e4\n") + go + "\n";
    o.timeout_ms = 20000;
    const e2e::Result r = e2e::Run(o);
    EXPECT_EQ(r.exit_status, 0) << go;
    EXPECT_EQ(e2e::CountOccurrences(r.out, "\nbestmove "), 1) << go << r.out;
  }
}

TEST(UciProtocol, SpecialMovesAndDepthLimitedSearch) {
  const std::set<std::string> legal = LegalMoves(kSpecialAfter);
  // The position the engine built must have these moves: the castled rook
  // on f1 and the promoted knight on b8.
  ASSERT_TRUE(legal.count("f1f7") && legal.count("b8a6")) << "fixture";
  UciEngine e;
  e.Send(SpecialPosition());
  const std::string best = e.Go("go depth 4");
  EXPECT_TRUE(legal.count(best)) << e.BestmoveLine();
  int deepest = 0;
  for (const std::string& l : e.lines())
    if (StartsWith(l, "info depth ")) {
      deepest = std::max<int>(deepest, int(InfoValue(l, "depth")));
      EXPECT_TRUE(std::regex_search(l, std::regex(" score (cp|mate) -?[0-9]+ .*nodes [0-9]+ nps [0-9]+ time [0-9]+ "
                                                  "hashfull [0-9]+ pv [a-h][1-8][a-h][1-8]")))
          << l;
    }
  EXPECT_EQ(deepest, 4);
  // A restricted go plays one of the moves it was given.
  const std::string restricted = e.Go("go depth 3 searchmoves f1f7 b8a6");
  EXPECT_TRUE(restricted == "f1f7" || restricted == "b8a6") << e.BestmoveLine();
  // Moves that exist only where a special move went wrong are refused
  // (the white pawn left on d4, the rook left on h1, no check by the
  // knight): nothing is left to search.
  for (const char* wrong : {"d4d5", "h1h2", "e1f1"}) {
    EXPECT_EQ(e.Go(std::string("go depth 2 searchmoves ") + wrong), "0000") << wrong;
    EXPECT_EQ(e.lines(), std::vector<std::string>{std::string("info string ignored in go: searchmoves ") + wrong +
                                                  " (not a legal move)"});
  }
  EXPECT_EQ(e.Quit(), 0);
}

// UCI_Chess960: castling as the king taking its own rook, written and read;
// from a Chess960 start always, in normal chess only with the option.
TEST(UciProtocol, Chess960CastlingWords) {
  UciEngine e;
  ASSERT_TRUE(e.HandshakeFound());
  const std::vector<std::string>& shown = e.Handshake();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "option name UCI_Chess960 type check default false"), shown.end());
  e.Send("setoption name UCI_Chess960 value true\n");
  // King f1 and rook h1: castling mates.
  e.Send("position fen 4rkr1/4p1p1/8/8/8/8/8/5K1R w H - 0 1\n");
  EXPECT_EQ(e.Go("go depth 3"), "f1h1") << e.BestmoveLine();
  // Both castlings read: the black king is on c8 and the white one on g1
  // only if they were made.
  e.Send("position fen 1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1 moves e1g1 e8b8 d2d3\n");
  EXPECT_EQ(e.Go("go depth 2 searchmoves c8b8"), "c8b8") << e.BestmoveLine();
  // Normal chess under the option: e1h1 castles, e1g1 is no move.
  e.Send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5\n");
  EXPECT_EQ(e.Go("go depth 2 searchmoves e1h1"), "e1h1");
  EXPECT_EQ(e.Go("go depth 2 searchmoves e1g1"), "0000");
  e.Send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1h1 g8f6\n");
  EXPECT_EQ(e.Go("go depth 2 searchmoves g1h1"), "g1h1");
  // Without it, normal chess castles e1g1 as before.
  e.Send("setoption name UCI_Chess960 value false\nposition startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5\n");
  EXPECT_EQ(e.Go("go depth 2 searchmoves e1g1"), "e1g1");
  EXPECT_EQ(e.Go("go depth 2 searchmoves e1h1"), "0000");
  EXPECT_EQ(e.Quit(), 0);
}

TEST(UciProtocol, RejectedPositionKeepsTheOneBefore) {
  UciEngine e;
  e.Send(SpecialPosition());
  // (An illegal move in the list ends the list there: IllegalMoveEndsTheMoveList.)
  for (const char* bad : {"position fen garbage", "position fen 8/8/8/8/8/8/8/8 w - - 0 1", "position",
                          "position startpos e2e4", "position fen"}) {
    e.Send(std::string(bad) + "\n");
    ASSERT_TRUE(e.Sync()) << bad;
    EXPECT_TRUE(e.lines().empty()) << bad << ": " << e.lines().front();
    // b8a6 is a move of the special position only.
    EXPECT_EQ(e.Go("go depth 2 searchmoves b8a6"), "b8a6") << bad;
  }
  EXPECT_EQ(e.Quit(), 0);
}

TEST(UciProtocol, MovetimeKeepsItsBudget) {
  UciEngine e;
  e.Send("position startpos\n");
  // 200 ms lies below the time control's half-second floor for fixed times.
  for (long budget : {1000L, 200L}) {
    ASSERT_FALSE(e.Go("go movetime " + std::to_string(budget)).empty());
    const long used = SearchTime(e.lines());
    EXPECT_GE(used, budget * 8 / 10) << budget;
    // One poll interval late at most, with room for a loaded machine.
    EXPECT_LE(used, budget + 150) << budget;
  }
  EXPECT_EQ(e.Quit(), 0);
}

TEST(UciProtocol, ClocksGiveATimedSearch) {
  UciEngine e;
  e.Send("position startpos moves e2e4\n");
  // Black has 10 seconds and 0.1 s a move; sudden death without increment
  // and a conventional control with moves to go give their own budgets.
  struct Case {
    const char* go;
    long black_clock;  // ms
  };
  for (const Case& c : {Case{"go wtime 10000 btime 10000 winc 100 binc 100", 10000},
                        Case{"go wtime 10000 btime 3000", 3000}, Case{"go wtime 5000 btime 5000 movestogo 5", 5000}}) {
    ASSERT_FALSE(e.Go(c.go).empty()) << c.go;
    // A share of Black's clock, never a fixed depth or the whole clock.
    const long used = SearchTime(e.lines());
    EXPECT_GT(used, 0) << c.go;
    EXPECT_LE(used, c.black_clock / 3) << c.go;
  }
  EXPECT_EQ(e.Quit(), 0);
}

TEST(UciProtocol, InfiniteAndPonderWaitForStopOrPonderhit) {
  UciEngine e;
  struct Case {
    const char* position;
    const char* go;
    const char* end;  // stop or ponderhit
  };
  const Case cases[] = {
      {"position startpos", "go infinite", "stop"},
      // No limit at all, or only the other side's clock: until stop.
      {"position startpos", "go", "stop"},
      {"position startpos", "go btime 1000", "stop"},
      // Mate in one: the search ends by itself, the bestmove still waits.
      {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go infinite", "stop"},
      {"position startpos moves e2e4 e7e5", "go ponder wtime 60000 btime 60000", "stop"},
      {"position startpos moves e2e4 e7e5", "go ponder wtime 2000 btime 2000", "ponderhit"},
      {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go ponder movetime 100", "ponderhit"},
  };
  for (const Case& c : cases) {
    e.Send(std::string(c.position) + "\n" + c.go + "\n");
    // No bestmove before the end; isready is answered meanwhile.
    const bool hit = std::string(c.end) == "ponderhit";
    std::this_thread::sleep_for(std::chrono::milliseconds(hit ? 1200 : 600));
    e.Send("isready\n");
    ASSERT_TRUE(e.LineStarting("readyok", 5000)) << c.go;
    for (const std::string& l : e.lines()) EXPECT_FALSE(StartsWith(l, "bestmove")) << c.go;
    const std::string best = e.Go(c.end, 10000);
    EXPECT_FALSE(best.empty()) << c.position << " " << c.go;
    if (Contains(c.position, "R5K1")) {
      EXPECT_EQ(best, "a1a8") << c.go;
    }
    // Timed from the ponderhit, not from the start of pondering.
    if (hit) {
      EXPECT_LE(SearchTime(e.lines()), 1000) << c.go;
    }
  }
  // Exactly one bestmove per go.
  e.Send("isready\n");
  EXPECT_EQ(e.Line(), "readyok");
  EXPECT_EQ(e.Quit(), 0);
}

// The Threads option: the search runs on that many threads (at most the
// machine's cores); after stop and ponderhit every helper is asleep again
// by the bestmove, and Threads 1 ends them.
TEST(UciProtocol, ThreadsSearchInParallelAndEveryEndPutsThemToSleep) {
  UciEngine e;
  e.Send("isready\n");
  ASSERT_TRUE(e.LineStarting("readyok"));
  const int pid = e.session().Pid();
  const int helpers = std::min<int>(4, int(std::thread::hardware_concurrency())) - 1;
  e.Send("setoption name Threads value 4\n");
  for (const char* go : {"go infinite", "go ponder wtime 2000 btime 2000"}) {
    const bool ponder = Contains(go, "ponder");
    e.Send(std::string("position startpos moves e2e4 e7e5\n") + go + "\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(proc_threads::Named(pid, kHelperThreadName), helpers) << go;
    EXPECT_EQ(proc_threads::RunningOnceAwake(pid, kHelperThreadName, helpers), helpers) << go;
    EXPECT_FALSE(e.Go(ponder ? "ponderhit" : "stop", 10000).empty()) << go;
    EXPECT_EQ(proc_threads::RunningOnceAsleep(pid, kHelperThreadName), 0) << go;
  }
  e.Send("setoption name Threads value 1\nisready\n");
  EXPECT_EQ(e.Line(), "readyok");
  EXPECT_EQ(proc_threads::NamedOnceGone(pid, kHelperThreadName), 0);
  EXPECT_EQ(e.Quit(), 0);
}

TEST(UciProtocol, LimitsAndCommandsThatEndASearch) {
  UciEngine e;
  e.Send("position startpos\n");
  ASSERT_FALSE(e.Go("go nodes 20000").empty());
  const long nodes = InfoValue(e.lines().back(), "nodes");
  EXPECT_GE(nodes, 20000);
  EXPECT_LE(nodes, 40000);
  // Mate in two found by a mate search.
  e.Send("position fen 7k/8/5K2/8/8/8/8/1R6 w - - 0 1\n");
  (void)e.Go("go mate 3");
  EXPECT_TRUE(Contains(e.lines().back(), "info nodes ")) << e.lines().back();
  bool mate_seen = false;
  for (const std::string& l : e.lines()) mate_seen |= Contains(l, " score mate ");
  EXPECT_TRUE(mate_seen);
  // A new position during go infinite ends the search with its bestmove
  // and then runs.
  e.Send("position startpos\ngo infinite\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  e.Send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\n");
  ASSERT_TRUE(e.LineStarting("bestmove ", 10000));
  EXPECT_EQ(e.Go("go depth 3"), "a1a8");
  // quit during a search: the bestmove, then the end.
  e.Send("position startpos\ngo infinite\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  e.Send("quit\n");
  EXPECT_TRUE(e.LineStarting("bestmove ", 10000));
  EXPECT_EQ(e.session().Wait(20000), 0);
}

TEST(UciProtocol, OptionsTakeEffect) {
  // A small book built at the console before the switch.
  UciEngine e({}, "build-book in.txt book.bin\n", {{"in.txt", "e4 e5 Nf3\nd4 d5\n"}});
  ASSERT_TRUE(e.HandshakeFound());
  e.Send("setoption name Book File value book.bin\nposition startpos\n");
  const std::string book = e.Go("go movetime 300");
  EXPECT_TRUE(book == "e2e4" || book == "d2d4") << e.BestmoveLine();
  ASSERT_FALSE(e.lines().empty());
  EXPECT_EQ(e.lines().back(), "info string book move " + book);
  e.Send("setoption name OwnBook value false\n");
  (void)e.Go("go depth 3");
  for (const std::string& l : e.lines()) EXPECT_FALSE(Contains(l, "book")) << l;
  // The handshake shows the values now in force; names ignore case.
  e.Send("setoption name hash value 2\nsetoption name Ponder value true\nsetoption name Contempt value -40\n"
         "setoption name Book Style value random\nsetoption name Clear Hash\nsetoption name Log value true\nuci\n");
  ASSERT_TRUE(e.LineStarting("uciok"));
  const std::vector<std::string> shown = e.lines();
  const std::string hash_line = "option name Hash type spin default 2 min 1 max " + std::to_string(MaxHashMegabytes());
  for (const std::string& line : {hash_line, std::string("option name Ponder type check default true"),
                           std::string("option name OwnBook type check default false"),
                           std::string("option name Book File type string default book.bin"),
                           std::string("option name Book Style type combo default random var solid var freq var random var first"),
                           std::string("option name Contempt type spin default -40 min -100 max 100"),
                           std::string("option name Log type check default true")})
    EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << line;
  EXPECT_EQ(e.Quit(), 0);
}

TEST(UciProtocol, MalformedLinesGetNoReplyAndChangeNothing) {
  const std::vector<std::string> lines = {
      "foo",
      "xboard",
      "protover 2",
      "setoption",
      "setoption value 3",
      "setoption name Nope value 1",
      "setoption name Hash value 0",
      "setoption name Hash value 999999",
      "setoption name Hash value x",
      "setoption name Hash",
      "setoption name Ponder value maybe",
      "setoption name Book Style value weird",
      "setoption name Clear Hash value 3",
      "setoption name Contempt value 101",
      "stop",
      "ponderhit",
      std::string(600, 'x'),
      std::string("\x01\x02\xff\xfe\x80 \x7f", 8),
      "\t\t",
      "\r",
  };
  // A go with a bad value, a position with an illegal move and a book that
  // cannot be loaded get their info strings: EveryGoGetsOneBestmove,
  // IllegalMoveEndsTheMoveList, BadBookFileKeepsTheLoadedBook.
  UciEngine e({"-uci", "-log", "on"});
  e.Send(SpecialPosition());
  for (size_t i = 0; i < lines.size(); ++i) {
    e.Send(lines[i] + "\n");
    ASSERT_TRUE(e.Sync()) << "after line " << i;
    EXPECT_TRUE(e.lines().empty()) << "line " << i << " got " << e.lines().front();
  }
  // Nothing changed: the position, and the options as the handshake shows them.
  EXPECT_EQ(e.Go("go depth 2 searchmoves b8a6"), "b8a6");
  e.Send("uci\n");
  ASSERT_TRUE(e.LineStarting("uciok"));
  EXPECT_NE(std::find(e.lines().begin(), e.lines().end(),
                      "option name Hash type spin default 16 min 1 max " + std::to_string(MaxHashMegabytes())),
            e.lines().end());
  EXPECT_EQ(e.Quit(), 0);
  // Each ignored line left its reason in the log.
  const std::string log = e.Log();
  EXPECT_GE(e2e::CountOccurrences(log, "UCI- ignored"), int(lines.size()) - 3) << log.substr(0, 2000);
  EXPECT_TRUE(e.session().Errors().find("runtime error") == std::string::npos) << e.session().Errors();
}

// The tablebase options: each kind of table named by its own option answers
// the root of a won ending, reported as a tablebase move; the handshake shows
// the paths in force.
TEST(UciProtocol, TablebasePathOptions) {
  struct Case {
    const char* option;
    std::string dir;
  } cases[] = {{"SyzygyPath", tbdirs::Syzygy()}, {"GaviotaTbPath", tbdirs::kDtm}};
  constexpr char kWon[] = "8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1";
  for (const Case& c : cases) {
    if (c.dir.empty() || !tbdirs::IsDirectory(c.dir)) {
      std::printf("skipped %s: %s\n", c.option, tbdirs::kNoSyzygy);
      continue;
    }
    UciEngine e;
    ASSERT_TRUE(e.HandshakeFound());
    const std::string empty = std::string("option name ") + c.option + " type string default <empty>";
    EXPECT_NE(std::find(e.Handshake().begin(), e.Handshake().end(), empty), e.Handshake().end()) << empty;
    e.Send(std::string("setoption name ") + c.option + " value " + c.dir + "\nposition fen " + kWon + "\n");
    const std::string best = e.Go("go depth 6");
    EXPECT_EQ(LegalMoves(kWon).count(best), 1u) << c.option << ": " << e.BestmoveLine();
    ASSERT_FALSE(e.lines().empty()) << c.option;
    EXPECT_NE(std::find(e.lines().begin(), e.lines().end(), "info string tablebase move " + best), e.lines().end())
        << c.option;
    e.Send("uci\n");
    ASSERT_TRUE(e.LineStarting("uciok"));
    const std::string shown = std::string("option name ") + c.option + " type string default " + c.dir;
    EXPECT_NE(std::find(e.lines().begin(), e.lines().end(), shown), e.lines().end()) << shown;
    EXPECT_EQ(e.Quit(), 0);
  }
}

// A position line of a long game (here 301 plies, over 1,500 characters) is
// read whole: the search starts from the position after the last move.
TEST(UciProtocol, LongGamePositionLine) {
  UciEngine e({"-uci", "-log", "on"});
  ASSERT_TRUE(e.HandshakeFound());
  std::string line = "position startpos moves";
  for (int i = 0; i < 75; ++i) line += " g1f3 g8f6 f3g1 f6g8";
  line += " e2e4\n";
  ASSERT_GT(line.size(), 1500u);
  e.Send(line);
  const std::string best = e.Go("go depth 3");
  EXPECT_EQ(LegalMoves("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1").count(best), 1u)
      << e.BestmoveLine();
  EXPECT_EQ(e.Quit(), 0);
  EXPECT_FALSE(Contains(e.Log(), "ignored")) << e.Log();
}

// Every go gets exactly one bestmove. A word or value that cannot be used is
// skipped and named in an info string, and the rest of the line counts: a
// go left without any limit searches until stop. With nothing to search
// (mated, stalemated, or no legal move among searchmoves) the answer is
// bestmove 0000, after stop when the go waits for it.
TEST(UciProtocol, EveryGoGetsOneBestmove) {
  constexpr char kMated[] = "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1";
  constexpr char kStalemate[] = "position fen 7k/8/6QK/8/8/8/8/8 b - - 0 1";
  struct Case {
    const char* position;
    const char* go;
    const char* info;  // a line that must come before the bestmove ("" none)
    bool waits;        // for stop
    const char* best;  // the move, or "" for any legal move of the start position
    int depth;         // the deepest iteration, 0 unchecked
  };
  const Case cases[] = {
      {"position startpos", "go depth 5 searchmoves e2e5", "info string ignored in go: searchmoves e2e5 (not a legal move)",
       false, "0000", 0},
      {"position startpos", "go searchmoves e2e5", "info string ignored in go: searchmoves e2e5 (not a legal move)", true,
       "0000", 0},
      {"position startpos", "go depth 3 searchmoves e2e4 e2e5",
       "info string ignored in go: searchmoves e2e5 (not a legal move)", false, "e2e4", 3},
      {"position startpos", "go depth x", "info string ignored in go: depth x (not a number)", true, "", 0},
      {"position startpos", "go movetime -5", "info string ignored in go: movetime -5 (negative)", true, "", 0},
      {"position startpos", "go movetime", "info string ignored in go: movetime (no value)", true, "", 0},
      {"position startpos", "go nodes -5", "info string ignored in go: nodes -5 (negative)", true, "", 0},
      {"position startpos", "go wtime 99999999999999999999",
       "info string ignored in go: wtime 99999999999999999999 (not a number)", true, "", 0},
      {"position startpos", "go depth 5 nodes", "info string ignored in go: nodes (no value)", false, "", 5},
      {"position startpos", "go depth infinite", "info string ignored in go: depth (no value)", true, "", 0},
      {"position startpos", "go depth 3 sideways", "info string ignored in go: sideways (unknown word)", false, "", 3},
      {"position startpos", "go depth 0", "", false, "", 2},
      {kMated, "go depth 5", "info depth 0 score mate 0", false, "0000", 0},
      {kMated, "go infinite", "info depth 0 score mate 0", true, "0000", 0},
      {kMated, "go ponder wtime 1000 btime 1000", "info depth 0 score mate 0", true, "0000", 0},
      {kStalemate, "go wtime 1000 btime 1000", "info depth 0 score cp 0", false, "0000", 0},
  };
  const std::set<std::string> start_moves = LegalMoves(kInitialFen);
  UciEngine e;
  ASSERT_TRUE(e.HandshakeFound());
  for (const Case& c : cases) {
    const std::string what = std::string(c.position) + " / " + c.go;
    e.Send(std::string(c.position) + "\n" + c.go + "\n");
    std::vector<std::string> before;
    if (c.waits) {
      // Nothing but info before stop.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ASSERT_TRUE(e.Sync()) << what;
      before = e.lines();
      for (const std::string& l : before) EXPECT_FALSE(StartsWith(l, "bestmove")) << what;
      e.Send("stop\n");
    }
    const std::optional<std::string> line = e.LineStarting("bestmove ", 30000);
    ASSERT_TRUE(line) << what;
    before.insert(before.end(), e.lines().begin(), e.lines().end());
    const std::string best = line->substr(9, line->find(' ', 9) - 9);
    if (c.best[0]) {
      EXPECT_EQ(best, c.best) << what;
    } else {
      EXPECT_EQ(start_moves.count(best), 1u) << what << ": " << *line;
    }
    if (c.info[0]) {
      EXPECT_NE(std::find(before.begin(), before.end(), c.info), before.end()) << what;
    }
    if (c.depth) {
      int deepest = 0;
      for (const std::string& l : before)
        if (StartsWith(l, "info depth ")) deepest = std::max<int>(deepest, int(InfoValue(l, "depth")));
      EXPECT_EQ(deepest, c.depth) << what;
    }
    // No second bestmove follows.
    ASSERT_TRUE(e.Sync()) << what;
    for (const std::string& l : e.lines()) EXPECT_FALSE(StartsWith(l, "bestmove")) << what << ": " << l;
  }
  EXPECT_EQ(e.Quit(), 0);
}

// A move list with an illegal move is played up to that move and the rest is
// named as ignored; the next go answers from the position reached, never
// from the one before. A line rejected later restores that position.
TEST(UciProtocol, IllegalMoveEndsTheMoveList) {
  struct Case {
    std::string line;
    const char* illegal;
    const char* probe;  // a move legal only in the position the line reaches
  } cases[] = {
      {"position startpos moves e2e4 e7e5 e1g1", "e1g1", "d1h5"},
      {"position startpos moves e2e4 e7e5 e1g1 g8f6 b1c3", "e1g1", "d1h5"},
      {"position startpos moves e2e5 e7e5", "e2e5", "g1f3"},
      {"position fen " + std::string(kSpecialStart) + " moves " + kSpecialMoves + " a1a9 a1a2", "a1a9", "b8a6"},
  };
  UciEngine e;
  ASSERT_TRUE(e.HandshakeFound());
  for (const Case& c : cases) {
    // From a position where the probe move is not legal.
    e.Send(c.probe == std::string("b8a6") ? "position startpos\n" : SpecialPosition());
    e.Send(c.line + "\n");
    ASSERT_TRUE(e.Sync()) << c.line;
    EXPECT_EQ(e.lines(), std::vector<std::string>{std::string("info string illegal move ") + c.illegal +
                                                  " in position: it and the moves after it are ignored"})
        << c.line;
    EXPECT_EQ(e.Go(std::string("go depth 2 searchmoves ") + c.probe), c.probe) << c.line;
    e.Send("position fen garbage\n");
    EXPECT_EQ(e.Go(std::string("go depth 2 searchmoves ") + c.probe), c.probe) << c.line;
  }
  EXPECT_EQ(e.Quit(), 0);
}

// Book File: a file that cannot be used as a book (random bytes, empty, cut
// short, missing, a directory) is refused with its reason in info strings,
// and the loaded book stays in use. A bad -book at start-up says so too,
// before the handshake.
TEST(UciProtocol, BadBookFileKeepsTheLoadedBook) {
  std::string noise;
  for (int i = 0; i < 3000; ++i) noise += char((i * 7919 + 13) % 251);
  UciEngine e({"-uci"}, "", {{"noise.bin", noise}, {"empty.bin", ""}, {"folder/x", ""}});
  ASSERT_TRUE(e.HandshakeFound());
  // A book of the start position built in the scratch directory, and a copy
  // of its first 100 bytes.
  {
    std::ofstream text(e.session().Scratch() + "/in.txt");
    text << "e4 e5 Nf3\nd4 d5\n";
  }
  e2e::Options build;
  build.args = {"-xlog"};
  build.input = "build-book " + e.session().Scratch() + "/in.txt " + e.session().Scratch() + "/book.bin\nquit\n";
  ASSERT_EQ(e2e::Run(build).exit_status, 0);
  std::ifstream whole(e.session().Scratch() + "/book.bin", std::ios::binary);
  const std::string book((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  ASSERT_GT(book.size(), 100u);
  std::ofstream(e.session().Scratch() + "/cut.bin", std::ios::binary) << book.substr(0, 100);

  e.Send("setoption name Book File value book.bin\n");
  ASSERT_TRUE(e.Sync());
  ASSERT_FALSE(e.lines().empty());
  EXPECT_EQ(e.lines().front(), "info string Opening book: \"book.bin\" (style: solid)");
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"noise.bin", "info string Book identification signature did not match."},
      {"empty.bin", "info string Book identification signature did not match."},
      {"cut.bin", "info string ERROR- The book file \"cut.bin\" is cut short: record 5 has 16 of its 17 bytes."},
      {"missing.bin", "info string ERROR- Unable to open the book file \"missing.bin\""},
      {"folder", "info string ERROR- Unable to open the book file \"folder\""},
  };
  for (const Case& c : cases) {
    e.Send(std::string("setoption name Book File value ") + c.file + "\n");
    ASSERT_TRUE(e.Sync()) << c.file;
    const std::vector<std::string>& said = e.lines();
    EXPECT_NE(std::find(said.begin(), said.end(), c.reason), said.end()) << c.file;
    ASSERT_FALSE(said.empty()) << c.file;
    EXPECT_EQ(said.back(), "info string The opening book loaded before stays in use.") << c.file;
    e.Send("position startpos\n");
    const std::string best = e.Go("go depth 3");
    EXPECT_NE(std::find(e.lines().begin(), e.lines().end(), "info string book move " + best), e.lines().end())
        << c.file << ": " << e.BestmoveLine();
  }
  e.Send("uci\n");
  ASSERT_TRUE(e.LineStarting("uciok"));
  EXPECT_NE(std::find(e.lines().begin(), e.lines().end(), "option name Book File type string default book.bin"),
            e.lines().end());
  EXPECT_EQ(e.Quit(), 0);

  // At start-up.
  e2e::Options o;
  o.args = {"-uci", "-book", "cut.bin"};
  o.files = {{"cut.bin", book.substr(0, 100)}};
  o.input = "uci\nposition startpos\ngo depth 2\nquit\n";
  const e2e::Result r = e2e::Run(o);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out.rfind("info string ERROR- The book file \"cut.bin\" is cut short: record 5 has 16 of its 17 bytes.\n"
                        "info string No opening book will be used.\nid name Torvo ",
                        0),
            0u)
      << r.out;
  EXPECT_FALSE(Contains(r.out, "book move")) << r.out;
}

// The Log option shows whether a log is written: a UCI run writes none
// unless -log on or the option asks; a console session switched over by
// "uci" has had its log from the start and says so.
TEST(UciProtocol, LogOptionAgreesWithTheLogFile) {
  struct Case {
    std::vector<std::string> args;
    std::string input;  // before "quit"
    bool log;
  } cases[] = {
      {{"-uci"}, "uci\nposition startpos\ngo depth 2\n", false},
      {{"-uci", "-log", "off"}, "uci\n", false},
      {{"-uci", "-log", "on", "-log", "off"}, "uci\n", false},
      {{"-uci", "-xlog", "-log", "on"}, "uci\n", false},
      {{"-uci", "-log", "on"}, "uci\n", true},
      {{"-uci"}, "setoption name Log value true\nuci\n", true},
      {{}, "uci\n", true},
      {{"-xlog"}, "uci\n", false},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    e2e::Options o;
    o.args = c.args;
    o.input = c.input + "quit\n";
    const e2e::Result r = e2e::Run(o);
    EXPECT_EQ(r.exit_status, 0) << what;
    EXPECT_EQ(r.HasFile("torvolog.000"), c.log) << what << c.input;
    EXPECT_TRUE(Contains(r.out, std::string("\noption name Log type check default ") + (c.log ? "true" : "false") + "\n"))
        << what << r.out;
  }
}

// A lone move (the only legal one, or the only one searchmoves allows) is
// still searched: the interface gets its score and line, and under a clock
// the search stays short.
TEST(UciProtocol, ForcedMoveGetsAScoreLine) {
  struct Case {
    const char* position;
    const char* go;
    const char* move;
  } cases[] = {
      {"position fen 6k1/8/8/8/8/7N/6PP/r6K w - - 0 1", "go wtime 10000 btime 10000", "h3g1"},
      {"position fen 6k1/8/8/8/8/7N/6PP/r6K w - - 0 1", "go depth 4", "h3g1"},
      {"position startpos", "go wtime 60000 btime 60000 searchmoves g1f3", "g1f3"},
      {"position startpos moves e2e4", "go movetime 200 searchmoves e7e5 e7e9", "e7e5"},
  };
  UciEngine e;
  ASSERT_TRUE(e.HandshakeFound());
  for (const Case& c : cases) {
    e.Send(std::string(c.position) + "\n");
    EXPECT_EQ(e.Go(c.go), c.move) << c.go;
    bool scored = false;
    for (const std::string& l : e.lines()) {
      EXPECT_FALSE(Contains(l, "only legal move")) << l;
      if (StartsWith(l, "info depth ") &&
          std::regex_search(l, std::regex(std::string(" score (cp|mate) -?[0-9]+ .* pv ") + c.move + "( |$)")))
        scored = true;
    }
    EXPECT_TRUE(scored) << c.go;
    if (Contains(c.go, "wtime")) {
      EXPECT_LE(SearchTime(e.lines()), 1000) << c.go;
    }
  }
  EXPECT_EQ(e.Quit(), 0);
}

// With -uci, standard output carries UCI lines only, from the first line
// on, also when the configuration file, the log directory and the book
// cannot be used; their messages go to standard error or into info strings.
TEST(UciProtocol, OnlyUciLinesOnStandardOutput) {
  e2e::Options o;
  o.args = {"-uci", "-log", "on", "-book", "missing.bin", "-egtb", "/nonexistent/tables"};
  o.env = {{"TORVO_LOG_PATH", "/nonexistent/logs"}};
  o.files = {{".torvorc", "create-log\nuse-opening-book\n"}};
  o.input = "uci\nsetoption name Book File value missing.bin\nisready\nposition startpos\ngo depth 3\n"
            "setoption name Log value true\nquit\n";
  const e2e::Result r = e2e::Run(o);
  EXPECT_EQ(r.exit_status, 0);
  std::istringstream lines(r.out);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    EXPECT_TRUE(std::regex_match(line, std::regex("(id|option|info) .*|uciok|readyok|bestmove .*"))) << n << ": " << line;
  }
  EXPECT_TRUE(StartsWith(r.out, "info string ERROR- Unable to open the book file")) << r.out;
  EXPECT_TRUE(Contains(r.out, "\nbestmove ")) << r.out;
  EXPECT_TRUE(Contains(r.err, "\"create-log\" argument missing")) << r.err;
}

// A Syzygy file that is cut short or does not begin as a table is kept from
// the tables: one info string names it, it counts for nothing, and the
// library's own messages stay off both streams. The links the library reads
// instead are gone at the end.
TEST(UciProtocol, UnsoundTablebaseFilesAreLeftOut) {
  std::map<std::string, std::string> files = {{"syz/KQvK.rtbw", std::string(100, 'x')},
                                              {"syz/KQvK.rtbz", std::string(1040, 'y')}};
  const std::string real = tbdirs::Syzygy();
  if (real.empty()) {
    std::printf("the sound tables beside the bad ones are skipped: %s\n", tbdirs::kNoSyzygy);
  } else {
    for (const char* name : {"KRvK.rtbw", "KRvK.rtbz"}) {
      std::ifstream in(real + "/" + name, std::ios::binary);
      files["syz/" + std::string(name)] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
  }
  constexpr char kRookEnding[] = "8/8/8/4k3/8/8/8/1R2K3 w - - 0 1";
  const std::string go = std::string("position fen ") + kRookEnding + "\ngo depth 4\n";
  struct Case {
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {{"-uci"}, "uci\nsetoption name SyzygyPath value syz\nisready\n" + go},
      {{"-uci", "-egtb", "syz"}, "uci\n" + go},
  };
  for (const Case& c : cases) {
    e2e::Options o;
    o.args = c.args;
    o.files = files;
    o.directories = {"tmp"};
    o.env = {{"TMPDIR", "{scratch}/tmp"}};
    e2e::Session s(o);
    s.Send(c.input + "quit\n");
    const std::string what = c.args.back();
    EXPECT_EQ(s.Wait(30000), 0) << what;
    const std::string out = s.Output(), err = s.Errors();
    EXPECT_EQ(e2e::CountOccurrences(out, "Incomplete tablebase file"), 1) << what << out;
    EXPECT_EQ(e2e::CountOccurrences(out, "\ninfo string Incomplete tablebase file syz/KQvK.rtbw left out.\n") +
                  int(StartsWith(out, "info string Incomplete tablebase file syz/KQvK.rtbw left out.\n")),
              1)
        << what << out;
    EXPECT_TRUE(Contains(out, "info string Corrupt tablebase file syz/KQvK.rtbz left out.\n")) << what << out;
    EXPECT_FALSE(Contains(err, "Incomplete")) << what << err;
    EXPECT_FALSE(Contains(out + err, "Corrupted table")) << what;
    if (real.empty()) {
      EXPECT_TRUE(Contains(out, "info string No endgame tablebases found.\n")) << what << out;
    } else {
      EXPECT_TRUE(Contains(out, "info string 3 piece tablebases found (Syzygy)\n")) << what << out;
      EXPECT_TRUE(std::regex_search(out, std::regex("\ninfo string tablebase move [a-h][1-8][a-h][1-8]\n"))) << out;
    }
    EXPECT_TRUE(std::filesystem::is_empty(s.Scratch() + "/tmp")) << what;
  }
}
