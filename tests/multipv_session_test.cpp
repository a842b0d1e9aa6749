// Several lines at once, through the program: the MultiPV option under UCI
// (lines per depth in order, the first line against a one-line search,
// searchmoves, more lines asked for than there are moves), the figures of
// the info lines (seldepth, hashfull, time, nps, tbhits, currmove), Xboard
// analysis with several lines and its exclude and include commands, and the
// console's multipv command.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "command_runs.h"
#include "e2e.h"
#include "tablebase_dirs.h"
#include "uci_engine.h"
#include "xboard_engine.h"

using command_runs::Contains;
using uci_engine::InfoValue;
using uci_engine::LegalMoves;
using uci_engine::StartsWith;
using uci_engine::UciEngine;

namespace {

// One line of a search's output: its depth, its number (0 when it has
// none), its score in an order that puts mates above every other score, and
// the first move of its line.
struct SearchLine {
  int depth = 0;
  int multipv = 0;
  long score = 0;
  std::string first;
};

constexpr long kMateOrder = 1000000;

// A UCI iteration line with an exact score ("info depth ... pv ..."), or
// nothing for any other line.
std::optional<SearchLine> ReadUciLine(const std::string& line) {
  static const std::regex re("^info depth (\\d+) seldepth \\d+(?: multipv (\\d+))? score (cp|mate) (-?\\d+) nodes .* pv (\\S+)");
  std::smatch m;
  if (!std::regex_search(line, m, re)) return std::nullopt;
  SearchLine l;
  l.depth = std::stoi(m[1]);
  l.multipv = m[2].matched ? std::stoi(m[2]) : 0;
  const long n = std::stol(m[4]);
  l.score = m[3] == "cp" ? n : n > 0 ? kMateOrder - n : -kMateOrder - n;
  l.first = m[5];
  return l;
}

using LinesByDepth = std::map<int, std::vector<SearchLine>>;

LinesByDepth UciLines(const std::vector<std::string>& lines) {
  LinesByDepth by_depth;
  for (const std::string& text : lines)
    if (std::optional<SearchLine> l = ReadUciLine(text)) by_depth[l->depth].push_back(*l);
  return by_depth;
}

// Every depth shows `count` lines with different first moves, the best
// score first; `numbered` (UCI): numbered 1 to count when there are several.
void ExpectLinesInOrder(const LinesByDepth& by_depth, size_t count, const std::string& what, bool numbered = true) {
  for (const auto& [depth, lines] : by_depth) {
    ASSERT_EQ(lines.size(), count) << what << " depth " << depth;
    std::set<std::string> first_moves;
    for (size_t k = 0; k < lines.size(); ++k) {
      if (numbered && count > 1) {
        EXPECT_EQ(lines[k].multipv, int(k + 1)) << what << " depth " << depth;
      }
      if (k > 0) {
        EXPECT_LE(lines[k].score, lines[k - 1].score) << what << " depth " << depth << " line " << k + 1;
      }
      first_moves.insert(lines[k].first);
    }
    EXPECT_EQ(first_moves.size(), count) << what << " depth " << depth;
  }
}

// Positions with one clearly best move: a queen that can be taken, a knight
// that can be won back.
constexpr const char* kClearBest[] = {
    "rnb1kbnr/pppp1ppp/8/4p1q1/4P3/3P4/PPP2PPP/RNBQKBNR w KQkq - 1 3",
    "r1b1kb1r/pppp1ppp/2n2q2/4p3/2B1n3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 0 6",
};

}  // namespace

TEST(MultiPvUci, ThreeLinesADepthBestFirstAndTheFirstIsTheOneLineSearch) {
  constexpr int kDepth = 7;
  for (const char* fen : kClearBest) {
    const std::string position = std::string("position fen ") + fen + "\n";
    UciEngine one;
    one.Send(position);
    const std::string one_best = one.Go("go depth " + std::to_string(kDepth));
    const LinesByDepth single = UciLines(one.lines());
    ASSERT_TRUE(single.count(kDepth)) << fen;
    // One line: no line numbers, as before there were several.
    for (const std::string& l : one.lines()) EXPECT_FALSE(Contains(l, " multipv ")) << l;

    UciEngine three;
    three.Send("setoption name MultiPV value 3\n" + position);
    const std::string best = three.Go("go depth " + std::to_string(kDepth));
    const LinesByDepth lines = UciLines(three.lines());
    ASSERT_EQ(lines.size(), size_t(kDepth - 1)) << fen;  // depths 2 to kDepth
    ExpectLinesInOrder(lines, 3, fen);
    const SearchLine& first = lines.at(kDepth).front();
    EXPECT_EQ(best, first.first) << fen;
    EXPECT_EQ(first.first, single.at(kDepth).back().first) << fen;
    EXPECT_EQ(first.score, single.at(kDepth).back().score) << fen;
    EXPECT_EQ(best, one_best) << fen;

    // Numbers outside 1 to 64 are refused and change nothing.
    three.Send("setoption name MultiPV value 0\nsetoption name MultiPV value 65\nuci\n");
    ASSERT_TRUE(three.LineStarting("uciok"));
    EXPECT_NE(std::find(three.lines().begin(), three.lines().end(),
                        "option name MultiPV type spin default 3 min 1 max 64"),
              three.lines().end());
    EXPECT_EQ(three.Quit(), 0);
  }
}

TEST(MultiPvUci, LinesComeFromTheMovesThereAre) {
  // Two legal moves: Kg1 and h4.
  constexpr char kTwoMoves[] = "k7/8/8/8/8/7P/r7/7K w - - 0 1";
  ASSERT_EQ(LegalMoves(kTwoMoves).size(), 2u);
  const struct Case {
    std::string position, go;
    int lines_asked;
    std::set<std::string> moves;  // the first moves every depth shows
  } cases[] = {
      {"position startpos", "go depth 5 searchmoves a2a3 b2b3 g1f3", 5, {"a2a3", "b2b3", "g1f3"}},
      {"position startpos", "go depth 5 searchmoves e2e4", 3, {"e2e4"}},
      {std::string("position fen ") + kTwoMoves, "go depth 5", 4, LegalMoves(kTwoMoves)},
  };
  for (const Case& c : cases) {
    UciEngine e;
    e.Send("setoption name MultiPV value " + std::to_string(c.lines_asked) + "\n" + c.position + "\n");
    const std::string best = e.Go(c.go);
    const LinesByDepth lines = UciLines(e.lines());
    ASSERT_TRUE(lines.count(5)) << c.go;
    ExpectLinesInOrder(lines, c.moves.size(), c.go);
    for (const auto& [depth, at_depth] : lines) {
      std::set<std::string> first_moves;
      for (const SearchLine& l : at_depth) first_moves.insert(l.first);
      EXPECT_EQ(first_moves, c.moves) << c.go << " depth " << depth;
    }
    EXPECT_EQ(best, lines.at(5).front().first) << c.go;
    EXPECT_EQ(e.Quit(), 0);
  }
}

TEST(MultiPvUci, InfoFiguresAndTheCurrentMoveAfterTheFirstSecond) {
  using Clock = std::chrono::steady_clock;
  UciEngine e;
  e.Send("position startpos\n");
  const Clock::time_point sent = Clock::now();
  e.Send("go infinite\n");
  struct Arrival {
    std::string line;
    long ms;  // after go was sent
  };
  std::vector<Arrival> arrived;
  while (Clock::now() - sent < std::chrono::milliseconds(2500))
    if (std::optional<std::string> l = e.Line(100))
      arrived.push_back({*l, long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count())});
  e.Send("stop\n");
  ASSERT_TRUE(e.LineStarting("bestmove "));
  for (const std::string& l : e.lines()) arrived.push_back({l, 2500});

  const std::set<std::string> legal = LegalMoves("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const std::regex current("^info depth (\\d+) currmove (\\S+) currmovenumber (\\d+)$");
  int iterations = 0, current_moves = 0;
  long last_time = 0;
  for (const Arrival& a : arrived) {
    const std::string& l = a.line;
    std::smatch m;
    if (std::regex_match(l, m, current)) {
      ++current_moves;
      EXPECT_GE(a.ms, 1000) << l;
      EXPECT_EQ(legal.count(m[2]), 1u) << l;
      EXPECT_GE(std::stoi(m[3]), 1) << l;
      EXPECT_LE(std::stoi(m[3]), 20) << l;
      continue;
    }
    if (!StartsWith(l, "info depth ") && !StartsWith(l, "info nodes ")) continue;
    const bool iteration = StartsWith(l, "info depth ");
    iterations += iteration;
    if (iteration) {
      EXPECT_GE(InfoValue(l, "seldepth"), InfoValue(l, "depth")) << l;
    }
    const long hashfull = InfoValue(l, "hashfull"), time = InfoValue(l, "time");
    const long nodes = InfoValue(l, "nodes"), nps = InfoValue(l, "nps");
    EXPECT_GE(hashfull, 0) << l;
    EXPECT_LE(hashfull, 1000) << l;
    EXPECT_GE(time, last_time) << l;
    last_time = time;
    // Milliseconds: the rate follows from them, and is not 0 once time passed.
    if (time > 0) {
      EXPECT_GT(nps, 0) << l;
      EXPECT_EQ(nps, nodes * 1000 / time) << l;
    }
    EXPECT_FALSE(Contains(l, " tbhits ")) << l;  // no tables loaded
    EXPECT_FALSE(Contains(l, " multipv ")) << l;
  }
  EXPECT_GE(iterations, 5);
  EXPECT_GE(current_moves, 1);
  // The whole search: its time, and a table in use.
  ASSERT_TRUE(StartsWith(arrived.back().line, "info nodes ")) << arrived.back().line;
  EXPECT_GE(InfoValue(arrived.back().line, "time"), 2400);
  EXPECT_GT(InfoValue(arrived.back().line, "hashfull"), 0);
  EXPECT_EQ(e.Quit(), 0);
}

TEST(MultiPvUci, TablebaseHitsOnceTablesAreLoaded) {
  if (!tbdirs::IsDirectory(tbdirs::kDtm)) GTEST_SKIP() << "no distance-to-mate tables in " << tbdirs::kDtm;
  UciEngine e;
  // Four men: the captures lead into the three-man tables.
  e.Send(std::string("setoption name GaviotaTbPath value ") + tbdirs::kDtm +
         "\nposition fen 8/8/8/3k4/8/2n5/3Q4/4K3 b - - 0 1\n");
  ASSERT_FALSE(e.Go("go depth 9").empty());
  long hits = -1;
  for (const std::string& l : e.lines())
    if (StartsWith(l, "info depth ") || StartsWith(l, "info nodes ")) {
      ASSERT_TRUE(Contains(l, " tbhits ")) << l;
      EXPECT_GE(InfoValue(l, "tbhits"), hits) << l;
      hits = InfoValue(l, "tbhits");
    }
  EXPECT_GT(hits, 0);
  EXPECT_EQ(e.Quit(), 0);
}

namespace {

// An Xboard thinking line: depth score time nodes line; the first move is
// the first word of the line that is no move number.
std::optional<SearchLine> ReadThinkingLine(const std::string& line) {
  static const std::regex re("^(\\d+) (-?\\d+) \\d+ \\d+ (?:\\d+\\. )?(?:\\.\\.\\. )?(\\S+)");
  std::smatch m;
  if (!std::regex_search(line, m, re)) return std::nullopt;
  SearchLine l;
  l.depth = std::stoi(m[1]);
  l.score = std::stol(m[2]);
  l.first = m[3];
  return l;
}

// Reads the analysis that starts next (its first line is of depth 2; what
// an earlier analysis still sent is passed over) up to its first line of
// depth `until`; the lines before it by depth.
LinesByDepth NextAnalysis(xboard_engine::Engine& e, int until = 5) {
  LinesByDepth by_depth;
  bool started = false;
  while (std::optional<std::string> text = e.Line(30000)) {
    const std::optional<SearchLine> l = ReadThinkingLine(*text);
    if (!l) continue;
    started = started || l->depth == 2;
    if (!started) continue;
    if (l->depth >= until) return by_depth;
    by_depth[l->depth].push_back(*l);
  }
  ADD_FAILURE() << "the analysis stopped before depth " << until;
  return by_depth;
}

// Sends `line`, which ends the running analysis and starts another, and
// reads that one as NextAnalysis does. A ping first: its pong comes before
// anything the new analysis sends.
LinesByDepth Restart(xboard_engine::Engine& e, const std::string& line, int ping) {
  e.Send("ping " + std::to_string(ping) + "\n" + line + "\n");
  if (!e.LineStarting("pong " + std::to_string(ping))) {
    ADD_FAILURE() << "no pong before " << line;
    return {};
  }
  return NextAnalysis(e);
}

std::set<std::string> FirstMoves(const LinesByDepth& by_depth) {
  std::set<std::string> moves;
  for (const auto& [depth, lines] : by_depth)
    for (const SearchLine& l : lines) moves.insert(l.first);
  return moves;
}

}  // namespace

TEST(MultiPvXboard, AnalysisLinesAndTheMovesLeftOut) {
  xboard_engine::Engine e;
  e.Send("new\npost\nmultipv 2\nsetboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\nanalyze\n");
  LinesByDepth lines = NextAnalysis(e);
  ExpectLinesInOrder(lines, 2, "two lines", false);

  // The best move of depth 4 left out: the analysis starts again without it.
  const std::string left_out = lines.at(4).front().first;
  lines = Restart(e, "exclude " + left_out, 5);
  ExpectLinesInOrder(lines, 2, "without " + left_out, false);
  EXPECT_EQ(FirstMoves(lines).count(left_out), 0u) << left_out;

  // Every move left out: nothing is analysed until one comes back. The
  // pong comes after the analysis that has nothing to search (what the
  // one before still sent comes before it).
  e.Send("exclude all\n");
  ASSERT_TRUE(e.Sync(6));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(e.Sync(7));
  for (const std::string& l : e.skipped()) EXPECT_FALSE(ReadThinkingLine(l)) << "analysed: " << l;
  lines = Restart(e, "include Nc3", 8);
  ExpectLinesInOrder(lines, 1, "Nc3 alone", false);
  EXPECT_EQ(FirstMoves(lines), std::set<std::string>{"Nc3"});
  ExpectLinesInOrder(Restart(e, "include all", 9), 2, "all moves back", false);

  e.Send("exclude Bb6\ninclude e5\nexclude\nping 10\n");
  ASSERT_TRUE(e.LineStarting("pong 10"));
  std::vector<std::string> errors;
  for (const std::string& l : e.skipped())
    if (StartsWith(l, "Error")) errors.push_back(l);
  EXPECT_EQ(errors, (std::vector<std::string>{"Error (not a legal move): exclude Bb6",
                                               "Error (not a legal move): include e5"}));
  e.Send("exit\n");
  EXPECT_EQ(e.Quit(), 0);
}

TEST(MultiPvXboard, MovesLeftOutBelongToTheirPosition) {
  xboard_engine::Engine e;
  // Two legal moves, Kg1 and h4; h4 left out before the analysis starts.
  e.Send("new\npost\nmultipv 2\nsetboard k7/8/8/8/8/7P/r7/7K w - - 0 1\nexclude h4\nanalyze\n");
  LinesByDepth lines = NextAnalysis(e);
  ExpectLinesInOrder(lines, 1, "h4 left out", false);
  EXPECT_EQ(FirstMoves(lines), std::set<std::string>{"Kg1"});
  // A move played and taken back: the position was left, the list is gone.
  lines = Restart(e, "Kg1", 1);
  ExpectLinesInOrder(lines, 2, "after Kg1", false);
  for (const std::string& m : FirstMoves(lines)) EXPECT_TRUE(m == "Ka7" || m == "Kb7" || m == "Kb8") << m;
  lines = Restart(e, "undo", 2);
  ExpectLinesInOrder(lines, 2, "after undo", false);
  EXPECT_EQ(FirstMoves(lines), (std::set<std::string>{"Kg1", "h4"}));
  e.Send("exit\n");
  EXPECT_EQ(e.Quit(), 0);
}

TEST(MultiPvConsole, CommandSetsTheLinesOfTheAnalysis) {
  const e2e::Result r = command_runs::RunLines(
      "multipv\nmultipv 0\nmultipv 65\nmultipv two\nmultipv 3 4\nmultipv 64\nmultipv 3\nmultipv\n");
  const std::string range_error =
      "\nERROR- The number of lines must be a whole number from 1 to 64.\n       Lines not altered.\n";
  EXPECT_EQ(e2e::CountOccurrences(r.out, range_error), 3) << r.out;
  EXPECT_EQ(e2e::CountOccurrences(r.out, "\n   multipv [<N>]\n"), 1) << r.out;
  const size_t first = r.out.find("\nLines shown: 1\n"), last = r.out.rfind("\nLines shown: 3\n");
  ASSERT_NE(first, std::string::npos) << r.out;
  ASSERT_NE(last, std::string::npos) << r.out;
  EXPECT_LT(r.out.find("\nLines shown: 64\n"), last) << r.out;
  EXPECT_EQ(e2e::CountOccurrences(r.out, "\nLines shown: 3\n"), 2) << r.out;

  // At the console's analysis: three lines of every depth.
  e2e::Options o;
  o.args = {"-xlog"};
  e2e::Session s(o);
  s.SendLine("multipv 3");
  s.SendLine("analyze");
  ASSERT_TRUE(s.WaitFor("\n   5  ", 30000)) << s.Output();
  s.SendLine("exit");
  s.SendLine("quit");
  EXPECT_EQ(s.Wait(20000), 0);
  const std::regex depth_four("\n   4  \\d\\d:\\d\\d:\\d\\d +-?\\d+\\.\\d+  1\\. (\\S+)");
  std::set<std::string> first_moves;
  int count = 0;
  for (auto it = std::sregex_iterator(s.Output().begin(), s.Output().end(), depth_four); it != std::sregex_iterator();
       ++it) {
    ++count;
    first_moves.insert((*it)[1]);
  }
  EXPECT_EQ(count, 3) << s.Output();
  EXPECT_EQ(first_moves.size(), 3u) << s.Output();
}
