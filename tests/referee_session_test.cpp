// The match referee run as a program: refereed games between small scripted
// engines (the protocol it speaks, a mate it adjudicates, and every fault it
// must catch), and a short match between two copies of Torvo that must
// finish every game without a fault.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

// A scripted engine: FEATURES MODE LOG MOVES... It logs every line it reads,
// answers protover and ping, and from "go" on answers each move with the
// next of its MOVES; MODE replaces its first move with a fault.
const char kScriptedEngine[] = R"(#!/bin/sh
features=$1; mode=$2; log=$3; shift 3
moves="$*"
started=0
play() {
  case "$mode" in
    illegal) echo "move e2e5"; return;;
    crash) exit 3;;
    hang) return;;
    late) sleep 1.4;;
    claim) echo "1/2-1/2 {Draw by repetition}"; return;;
    resign) echo "resign"; return;;
  esac
  mode=play
  set -- $moves
  [ $# -gt 0 ] || return
  echo "move $1"
  shift
  moves="$*"
}
while IFS= read -r line; do
  echo "$line" >> "$log"
  case "$line" in
    "protover "*) echo "feature $features done=1";;
    "ping "*) echo "pong ${line#ping }";;
    go) started=1; play;;
    quit) exit 0;;
    xboard|new|force|easy|level*|st*|time*|otim*|result*|setboard*) ;;
    *) [ $started = 1 ] && play;;
  esac
done
)";

// An opening file of the initial position alone, as a FEN line.
constexpr char kInitialFenLine[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n";

// Builds the shell command for one scripted player. The single quotes keep a feature list with
// spaces or double quotes as one argument, and an empty list still fills its place, so mode and
// log don't shift. The moves stay unquoted: the shell splits them and the script gathers the rest
// of its arguments.
std::string Scripted(const std::string& features, const std::string& mode, const std::string& log,
                     const std::string& moves) {
  return "sh {scratch}/engine.sh '" + features + "' " + mode + " {scratch}/" + log + " " + moves;
}

// Picks the per-game lines out of the referee's output. Searching backwards from position 0 can
// match at the start of the line alone, so "game=" further along does not count. Output without
// such lines gives an empty list, which is why callers check the size before indexing.
std::vector<std::string> ResultLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("game=", 0) == 0) lines.push_back(line);
  return lines;
}

// Starts the referee once and returns its exit status, both output streams and the files it left,
// such as engine logs and the PGN. The file map gives names and contents for the scratch
// directory; the timeout is in milliseconds and covers the whole run, not one game.
e2e::Result RunReferee(std::vector<std::string> args, const std::map<std::string, std::string>& files,
                       int timeout_ms = 60000) {
  e2e::Options o;
  o.binary = TORVO_REFEREE_BINARY;
  o.argv0 = "referee";
  o.args = std::move(args);
  o.files = files;
  o.timeout_ms = timeout_ms;
  return e2e::Run(o);
}

// Plays the shortest mate, 1.f3 e5 2.g4 Qh4#, with White writing coordinates and Black writing
// SAN. Four half-moves and a White loss give plies=4, result=0-1 and, as engine1 has White,
// score1=0.
TEST(RefereeSession, SpeaksEachEnginesMoveFormAndAdjudicatesMate) {
  const e2e::Result r = RunReferee(
      {"play", "--engine1", Scripted("usermove=1 san=0 ping=1", "play", "white.log", "f2f3 g2g4"), "--engine2",
       Scripted("san=1", "play", "black.log", "e5 Qh4#"), "--openings", "{scratch}/openings.txt", "--tc", "40/10",
       "--games", "1", "--pgn", "{scratch}/games.pgn"},
      {{"engine.sh", kScriptedEngine}, {"openings.txt", kInitialFenLine}});
  // Stops the test here on failure, because the checks below index the result lines and look up
  // files that a failed run may not have produced.
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::vector<std::string> lines = ResultLines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  // The space after plies=4 ends the number, so a count such as 40 would not match.
  EXPECT_NE(lines[0].find("game=0 opening=0 white=engine1 result=0-1 score1=0 plies=4 "), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("fault=none reason=Black mates"), std::string::npos) << lines[0];

  const std::string pgn = r.files.at("games.pgn");
  // The game record holds SAN for both sides, although White sent f2f3 and g2g4.
  EXPECT_NE(pgn.find("1.f3 e5 2.g4 Qh4# {Black mates} 0-1"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[Termination \"normal\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[TimeControl \"40/10\"]"), std::string::npos) << pgn;

  // The coordinate engine gets "usermove" lines, the SAN engine plain SAN;
  // both get the control and, before each of their moves, both clocks.
  const std::string white = r.files.at("white.log"), black = r.files.at("black.log");
  // The control 40/10 means 40 moves in 10 seconds, so the level line carries 40, the base time as
  // 0:10 and no increment.
  EXPECT_NE(white.find("level 40 0:10 0\n"), std::string::npos) << white;
  EXPECT_NE(white.find("\nusermove e7e5\n"), std::string::npos) << white;
  EXPECT_NE(white.find("\nping 1\n"), std::string::npos) << white;
  // Black's feature list does not ask for ping, so the word must be absent from its whole log.
  EXPECT_EQ(black.find("ping"), std::string::npos) << black;
  // Clock values are in hundredths of a second: 10 seconds is 1000. Before White's first move both
  // clocks are still full, so exact numbers can be expected, and go must follow them directly.
  EXPECT_NE(white.find("\ntime 1000\notim 1000\ngo\n"), std::string::npos) << white;
  // The newlines on both sides demand a line holding the bare move, so f3 inside a longer line
  // does not pass.
  EXPECT_NE(black.find("\nf3\n"), std::string::npos) << black;
  EXPECT_NE(black.find("\ng4\n"), std::string::npos) << black;
  // The number is left open here, since White has already used some real time before Black is
  // asked to move.
  EXPECT_NE(black.find("\notim "), std::string::npos) << black;
  EXPECT_EQ(black.find("usermove"), std::string::npos) << black;
  EXPECT_NE(black.find("result 0-1 {Black mates}"), std::string::npos) << black;
}

// Engine1 has White and misbehaves on its very first turn, so every row ends as 0-1 after no
// half-moves and just the fault and reason fields differ. Resigning shares that result but must be
// reported as fault=none.
TEST(RefereeSession, ReportsEveryFaultAsALossOfTheFaultyEngine) {
  struct Case {
    const char* mode;
    const char* control;
    const char* fault;   // start of the fault field
    const char* reason;  // part of the reason
  };
  // With st=1 a move has one second. The late script sleeps 1.4 seconds and then plays a legal
  // move, about 0.4 seconds over, which must count as a time loss, while the hang script sends
  // nothing at all. The draw claim is false because no position can have repeated before the first
  // move.
  const Case cases[] = {
      {"illegal", "40/10", "fault=illegal-move:engine1:e2e5", "engine1 played the illegal move e2e5"},
      {"crash", "40/10", "fault=crash:engine1:exit status 3", "engine1 crashed (exit status 3)"},
      {"hang", "st=1", "fault=hang:engine1", "engine1 hung"},
      {"late", "st=1", "fault=time-loss:engine1:+", "engine1 lost on time (over by "},
      {"claim", "40/10", "fault=false-claim:engine1", "claimed \"1/2-1/2 {Draw by repetition}\""},
      {"resign", "40/10", "fault=none", "engine1 resigns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const e2e::Result r = RunReferee(
        {"play", "--engine1", Scripted("", c.mode, "one.log", "e2e4"), "--engine2",
         Scripted("", "play", "two.log", "e7e5"), "--openings", "{scratch}/openings.txt", "--tc", c.control,
         "--games", "1", "--hang-ms", "1000"},
        {{"engine.sh", kScriptedEngine}, {"openings.txt", kInitialFenLine}});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const std::vector<std::string> lines = ResultLines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_NE(lines[0].find("result=0-1 score1=0 plies=0 "), std::string::npos) << lines[0];
    // The expected text is the start of the field: the time loss stops at the plus sign because
    // the overrun varies from run to run.
    EXPECT_NE(lines[0].find(c.fault), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
  }
}

// A Chess960 game: the variant and the start go to both engines, castling
// travels as O-O and O-O-O whatever form the engine wrote it in, and an
// engine that does not name the variant loses the game unplayed.
TEST(RefereeSession, Chess960GamesSpeakTheVariant) {
  const std::string features = "variants=\"normal,fischerandom\" usermove=1";
  // The kings stand on e1 and e8 with rooks on the b and g files. White castles as O-O, while
  // Black writes e8b8, king onto its own rook, which means O-O-O. Two pawn moves then bring the
  // game to the limit of four half-moves.
  const e2e::Result r = RunReferee(
      {"play", "--engine1", Scripted(features, "play", "white.log", "O-O d2d3"), "--engine2",
       Scripted(features, "play", "black.log", "e8b8 d7d6"), "--openings", "{scratch}/openings.txt", "--tc",
       "40/10", "--games", "1", "--max-plies", "4", "--variant", "fischerandom", "--pgn", "{scratch}/games.pgn"},
      {{"engine.sh", kScriptedEngine},
       {"openings.txt", "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1\n"}});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::vector<std::string> lines = ResultLines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_NE(lines[0].find("plies=4 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("fault=none "), std::string::npos) << lines[0];
  const std::string white = r.files.at("white.log"), black = r.files.at("black.log");
  for (const std::string& log : {white, black}) {
    EXPECT_NE(log.find("\nnew\nvariant fischerandom\nforce\n"), std::string::npos) << log;
    // The opening file names the castling rooks by file, GBgb, but the engines must receive KQkq.
    // Both describe the same rights here, as each rook is the outermost one on its side of the
    // king.
    EXPECT_NE(log.find("\nsetboard 1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w KQkq - 0 1\n"), std::string::npos)
        << log;
  }
  // Each log shows what the opponent played: Black reads White's O-O, and White reads Black's e8b8
  // turned into O-O-O.
  EXPECT_NE(black.find("\nusermove O-O\n"), std::string::npos) << black;
  EXPECT_NE(white.find("\nusermove O-O-O\n"), std::string::npos) << white;
  const std::string pgn = r.files.at("games.pgn");
  EXPECT_NE(pgn.find("[Variant \"fischerandom\"]\n"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("1.O-O O-O-O 2.d3 d6 "), std::string::npos) << pgn;

  // Engine1 announces no variants this time. The exit status must still be 0, because an engine's
  // refusal is the outcome of a game and not a failure of the referee.
  const e2e::Result refused = RunReferee(
      {"play", "--engine1", Scripted("usermove=1", "play", "one.log", "d2d3"), "--engine2",
       Scripted(features, "play", "two.log", "d7d6"), "--tc", "40/10", "--games", "1", "--variant", "fischerandom"},
      {{"engine.sh", kScriptedEngine}});
  ASSERT_EQ(refused.exit_status, 0) << refused.err;
  EXPECT_NE(refused.out.find("plies=0 "), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("fault=variant:engine1:fischerandom reason=engine1 does not play fischerandom"),
            std::string::npos)
      << refused.out;
}

// Without an opening file a Chess960 match draws its starts from the seed:
// both games of a pair start from the same position, and a later worker
// (--first) draws the same starts as the whole run.
TEST(RefereeSession, RandomChess960StartsFromTheSeed) {
  const std::string features = "variants=\"fischerandom\"";
  // The arguments common to both runs; the number of games is added later. One half-move per game
  // is enough, since the test compares starting positions and not play.
  const std::vector<std::string> args = {"play", "--engine1", Scripted(features, "play", "a.log", "d2d3 d7d6 e2e3"),
                                         "--engine2", Scripted(features, "play", "b.log", "d7d6 d2d3 e7e6"),
                                         "--tc", "40/10", "--max-plies", "1", "--variant", "fischerandom",
                                         "--seed", "7", "--pgn", "{scratch}/games.pgn"};
  // Collects the value of each FEN tag in order. The tag opening is six characters long, so the
  // value starts at at + 6; with a tag at 100 and its closing quote at 150, the length is 150 - 6
  // - 100 = 44. Searching on from at + 1 avoids finding the same tag again.
  auto fens = [](const std::string& pgn) {
    std::vector<std::string> out;
    for (size_t at = pgn.find("[FEN \""); at != std::string::npos; at = pgn.find("[FEN \"", at + 1))
      out.push_back(pgn.substr(at + 6, pgn.find('"', at + 6) - at - 6));
    return out;
  };
  std::vector<std::string> all = args;
  all.insert(all.end(), {"--games", "4"});
  const e2e::Result r = RunReferee(all, {{"engine.sh", kScriptedEngine}});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::vector<std::string> starts = fens(r.files.at("games.pgn"));
  ASSERT_EQ(starts.size(), 4u) << r.files.at("games.pgn");
  EXPECT_EQ(starts[0], starts[1]);
  EXPECT_EQ(starts[2], starts[3]);
  // Two separate draws could coincide for some seed, but the seed is fixed, so this comparison
  // gives the same answer on every run.
  EXPECT_NE(starts[0], starts[2]);
  // Pawns and empty ranks are the same in every start; the back ranks are left out because they
  // are what the seed decides.
  for (const std::string& fen : starts) EXPECT_NE(fen.find("/pppppppp/8/8/8/8/PPPPPPPP/"), std::string::npos) << fen;
  std::vector<std::string> later = args;
  // Games count from 0 and --games is the end of the whole match, so starting at 3 with a total of
  // 4 leaves one game, the second of the second pair.
  later.insert(later.end(), {"--games", "4", "--first", "3"});
  const e2e::Result w = RunReferee(later, {{"engine.sh", kScriptedEngine}});
  ASSERT_EQ(w.exit_status, 0) << w.err;
  const std::vector<std::string> again = fens(w.files.at("games.pgn"));
  ASSERT_EQ(again.size(), 1u);
  // Skipping games 0 to 2 must not shift the draw, or workers sharing a match would play different
  // openings from a single run.
  EXPECT_EQ(again[0], starts[3]);
}

// Bad input must end with status 2 and a message on the error stream, distinct from the status 0
// of a match in which an engine was at fault.
TEST(RefereeSession, RejectsBadArgumentsAndOpenings) {
  const std::map<std::string, std::string> files = {{"bad.txt", "e4 e5\ne4 e5 Ke2 Kd9\n"},
                                                    {"good.txt", "e4 e5\n"}};
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // A missing opening file is an error for ordinary chess, whereas a fischerandom match may leave
  // it out and draw its starts.
  const Case cases[] = {
      {{"play", "--engine1", "x", "--engine2", "y", "--openings", "{scratch}/bad.txt", "--tc", "40/10"},
       "bad.txt:2: illegal move \"Kd9\""},
      {{"play", "--engine1", "x", "--engine2", "y", "--openings", "{scratch}/good.txt", "--tc", "40/"},
       "the base time must be whole seconds"},
      {{"play", "--engine1", "x", "--openings", "{scratch}/good.txt", "--tc", "40/10"}, "play needs --engine2"},
      {{"play", "--engine1", "x", "--engine2", "y", "--openings", "{scratch}/none.txt", "--tc", "40/10"},
       "cannot read the opening file"},
      {{"play", "--engine1", "x", "--engine2", "y", "--tc", "40/10", "--variant", "atomic"},
       "--variant knows only fischerandom"},
      {{"play", "--engine1", "x", "--engine2", "y", "--tc", "40/10"}, "play needs --openings"},
      {{"summary", "--alpha", "1.5"}, "alpha and beta lie between 0 and 1"},
      {{"match"}, "unknown mode \"match\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const e2e::Result r = RunReferee(c.args, files);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// Two copies of the same build, one opening with both colours, at a fast
// control with a length limit so the run takes seconds.
TEST(RefereeSession, SelfPlayFinishesEveryGameWithoutFault) {
  std::string torvo = TORVO_BINARY;
  torvo += " -xboard -xlog -xbook";
  // Each side makes at most 18 of the 36 half-moves, so the game ends before the 40-move control
  // is reached. The opening file also tests its reader: the comment and the blank line must be
  // skipped and the move numbers accepted, leaving one opening with index 0.
  const e2e::Result r = RunReferee({"play", "--engine1", torvo, "--engine2", torvo, "--openings",
                                    "{scratch}/openings.txt", "--tc", "40/1", "--games", "2", "--max-plies", "36",
                                    "--pgn", "{scratch}/games.pgn", "--dir", "{scratch}"},
                                   {{"openings.txt", "# a comment line\n\n1. d4 d5 2. c4 e6 3. Nc3 Nf6\n"}}, 120000);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::vector<std::string> lines = ResultLines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  // Both games use opening 0 with colours exchanged, so engine2 has White in the second.
  EXPECT_EQ(lines[0].rfind("game=0 opening=0 white=engine1 ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("game=1 opening=0 white=engine2 ", 0), 0u) << lines[1];
  for (const std::string& line : lines) {
    EXPECT_NE(line.find(" fault=none "), std::string::npos) << line;
    // A minus sign straight after the equals sign would be a negative value; the test rejects that
    // for both engines without fixing the numbers.
    EXPECT_EQ(line.find("low1=-"), std::string::npos) << line;
    EXPECT_EQ(line.find("low2=-"), std::string::npos) << line;
  }
  const std::string pgn = r.files.at("games.pgn");
  EXPECT_EQ(e2e::CountOccurrences(pgn, "[Event \"Torvo match\"]"), 2) << pgn;
  // The trailing 4. shows that play went on after the three opening moves in both games.
  EXPECT_EQ(e2e::CountOccurrences(pgn, "1.d4 d5 2.c4 e6 3.Nc3 Nf6 4."), 2) << pgn;

  // The summary of those lines through the program's own summary mode.
  const e2e::Result s = RunReferee({"summary", "{scratch}/results.txt"}, {{"results.txt", r.out}});
  ASSERT_EQ(s.exit_status, 0) << s.err;
  EXPECT_NE(s.out.find("Games: 2; engine1: "), std::string::npos) << s.out;
  // No test parameters were passed, so these are the defaults.
  EXPECT_NE(s.out.find("SPRT (elo0 0, elo1 5, alpha 0.05, beta 0.05): LLR "), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("crashes, hangs): 0\n"), std::string::npos) << s.out;
}

}  // namespace
