// The settings an interface changes, through the real program: Xboard's
// option features and option command (each value taken or refused in the
// console's words, the value in force announced again), memory sizing the
// tables together, egtpath naming the Syzygy tables, and UCI's Move
// Overhead, Syzygy probe options, analysis mode and Hash above a gigabyte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "command_runs.h"
#include "console/xboard_settings.h"
#include "e2e.h"
#include "engine/engine.h"
#include "engine/search_threads.h"
#include "engine/tablebase.h"
#include "engine/tt.h"
#include "tablebase/syzygy_kit.h"
#include "tablebase_dirs.h"
#include "uci_engine.h"
#include "xboard_engine.h"

using command_runs::Contains;
using xboard_engine::Engine;
using xboard_engine::StartsWith;

namespace {

// The option feature lines the engine announces after protover 2 (the
// lines before them, such as a refusal, in `before`).
std::vector<std::string> OptionFeatures(Engine& e, std::vector<std::string>* before = nullptr) {
  e.Send("protover 2\n");
  std::vector<std::string> options;
  if (!e.LineStarting("feature done=1")) return options;
  for (const std::string& l : e.skipped()) {
    if (StartsWith(l, "feature option=\""))
      options.push_back(l.substr(16, l.size() - 17));
    else if (before && !StartsWith(l, "feature ") && !l.empty())
      before->push_back(l);
  }
  return options;
}

std::string Max(long n) { return std::to_string(n); }

// A UCI session that logs (the option tests read the log), from the shared
// UCI driver.
class Uci : public uci_engine::UciEngine {
 public:
  explicit Uci(std::vector<std::string> args = {"-log", "on"}, const std::string& before = "",
               std::map<std::string, std::string> files = {})
      : UciEngine(std::move(args), before, std::move(files)) {}
  bool Started() const { return HandshakeFound(); }
  std::optional<std::string> Until(const std::string& prefix) { return LineStarting(prefix, 30000); }
  bool Saw(const std::string& line) const { return std::find(lines().begin(), lines().end(), line) != lines().end(); }
};

}  // namespace

TEST(XboardSettings, OptionFeatures) {
  Engine e({"-xboard", "-xlog"});
  const std::vector<std::string> expected = {
      "Hash -spin 16 1 " + Max(MaxHashMegabytes()),
      "Threads -spin 1 1 " + Max(MaxSearchThreads()),
      "Ponder -check 0",
      "OwnBook -check 1",
      "Book File -file ",
      "Book Style -combo *solid /// freq /// random /// first",
      "Clear Hash -button",
      "Contempt -spin 0 -100 100",
      "Log -check 0",
      "SyzygyPath -path ",
      "GaviotaTbPath -path ",
      "GaviotaTbCache -spin 8 1 2047",
      "SyzygyProbeDepth -spin 4 1 100",
      "Syzygy50MoveRule -check 1",
      "SyzygyProbeLimit -spin 7 0 7",
      "Swindle -check 0",
      "King Safety -spin 125 -200 200",
      "Move Overhead -spin 20 0 5000",
      "Resign Threshold -spin 7 3 50",
      "Resign Moves -spin 5 1 100",
      "MultiPV -spin 1 1 64",
      "Limit Strength -check 0",
      "Elo -spin 1500 800 1900",
  };
  EXPECT_EQ(OptionFeatures(e), expected);
  EXPECT_EQ(e.Quit(), 0);
}

// Each option set from the interface: the value taken is the one announced
// next; a refused value leaves the one before and tells the user why.
TEST(XboardSettings, OptionCommandTakesOrRefusesEachValue) {
  const std::string threads_error = "tellusererror ERROR- The number of threads must be a whole number from 1 to " +
                                    Max(MaxSearchThreads()) + ". Search threads not altered.";
  const std::string hash_max = " 1 " + Max(MaxHashMegabytes());
  struct Case {
    std::string command;
    std::string told;     // the line sent to the interface ("" none)
    std::string feature;  // the option's feature afterwards ("" not checked)
  } cases[] = {
      {"option Hash=32", "", "Hash -spin 32" + hash_max},
      {"option Hash=0", "tellusererror ERROR- Requested value is too small. Hash table size not altered.",
       "Hash -spin 32" + hash_max},
      {"option Threads=0", threads_error, "Threads -spin 1 1 " + Max(MaxSearchThreads())},
      {"option Ponder=1", "", "Ponder -check 1"},
      {"option Ponder=maybe", "tellusererror ERROR- The value of \"Ponder\" must be 0 or 1.", "Ponder -check 1"},
      {"option OwnBook=0", "", "OwnBook -check 0"},
      {"option Book File=book.bin", "", "Book File -file book.bin"},
      {"option Book File=missing.bin",
       "tellusererror ERROR- Unable to open the book file \"missing.bin\" The opening book loaded before stays in "
       "use.",
       "Book File -file book.bin"},
      {"option Book Style=random", "", "Book Style -combo solid /// freq /// *random /// first"},
      {"option Book Style=weird",
       "tellusererror << ERROR- >> 2nd argument is incorrect. Acceptable styles: solid | freq | random | first",
       "Book Style -combo solid /// freq /// *random /// first"},
      {"option Contempt=-40", "", "Contempt -spin -40 -100 100"},
      {"option Contempt=101",
       "tellusererror ERROR- The contempt must be a whole number of centipawns from -100 to 100. Contempt not altered.",
       "Contempt -spin -40 -100 100"},
      {"option King Safety=150", "", "King Safety -spin 150 -200 200"},
      {"option King Safety=x",
       "tellusererror ERROR- The king-safety scale must be a whole number from -200 to 200. King-safety scale not "
       "altered.",
       "King Safety -spin 150 -200 200"},
      {"option Resign Threshold=10", "", "Resign Threshold -spin 10 3 50"},
      {"option Resign Threshold=2",
       "tellusererror ERROR- The resignation cutoff must be a whole number of pawns from 3 to 50. Resignation "
       "threshold not altered.",
       "Resign Threshold -spin 10 3 50"},
      {"option Resign Moves=3", "", "Resign Moves -spin 3 1 100"},
      {"option Move Overhead=250", "", "Move Overhead -spin 250 0 5000"},
      {"option Move Overhead=-1",
       "tellusererror ERROR- The move overhead must be a whole number of milliseconds from 0 to 5000. Move overhead "
       "not altered.",
       "Move Overhead -spin 250 0 5000"},
      {"option MultiPV=3", "", "MultiPV -spin 3 1 64"},
      {"option MultiPV=65",
       "tellusererror ERROR- The number of lines must be a whole number from 1 to 64. MultiPV not altered.",
       "MultiPV -spin 3 1 64"},
      {"option Limit Strength=1", "", "Limit Strength -check 1"},
      {"option Elo=1200", "", "Elo -spin 1200 800 1900"},
      {"option Elo=799",
       "tellusererror ERROR- The playing level must be a whole number of Elo from 800 to 1900. Playing level not "
       "altered.",
       "Elo -spin 1200 800 1900"},
      {"option Limit Strength=0", "", "Limit Strength -check 0"},
      {"option Swindle=1", "", "Swindle -check 1"},
      {"option SyzygyProbeDepth=6", "", "SyzygyProbeDepth -spin 6 1 100"},
      {"option SyzygyProbeLimit=8",
       "tellusererror ERROR- The Syzygy probe limit must be a whole number of men from 0 to 7. Syzygy probe limit "
       "not altered.",
       "SyzygyProbeLimit -spin 7 0 7"},
      {"option Syzygy50MoveRule=0", "", "Syzygy50MoveRule -check 0"},
      {"option GaviotaTbCache=16", "", "GaviotaTbCache -spin 16 1 2047"},
      {"option GaviotaTbCache=4096", "tellusererror ERROR- The number of megabytes entered was invalid.",
       "GaviotaTbCache -spin 16 1 2047"},
      {"option Clear Hash", "", "Clear Hash -button"},
      {"option Clear Hash=1", "tellusererror ERROR- The button \"Clear Hash\" takes no value.", ""},
      {"option Nope=1", "Error (unknown option): Nope", ""},
  };
  Engine e({"-xboard", "-xlog"});
  // A book to name: the repository's openings, built by the console command
  // (which works in Xboard mode).
  e.Send("build-book " + std::string(TORVO_SOURCE_DIR) + "/book/openings.txt book.bin\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    e.Send(c.command + "\n");
    std::vector<std::string> told;
    const std::vector<std::string> features = OptionFeatures(e, &told);
    if (c.told.empty())
      EXPECT_TRUE(told.empty()) << told.front();
    else
      EXPECT_EQ(told, std::vector<std::string>{c.told});
    if (!c.feature.empty()) {
      EXPECT_NE(std::find(features.begin(), features.end(), c.feature), features.end());
    }
  }
  EXPECT_EQ(e.Quit(), 0);
}

// memory N: the tables' sizes together, shared as SplitMemory says and
// reported as at start-up; more threads make smaller per-thread tables.
TEST(XboardSettings, MemorySizesTheTablesTogether) {
  struct Case {
    const char* lines;
    const char* main_line;
    const char* pawn_line;
    const char* eval_line;
  } cases[] = {
      {"memory 64\n", "Main hash:  2097152 entries", "Pawn hash:   262144 entries", "Eval hash:  1048576 entries"},
      {"memory 100\n", "Main hash:  2097152 entries", "Pawn hash:   524288 entries", "Eval hash:  2097152 entries"},
      // Set before or after the memory, the threads count.
      {"threads 2\nmemory 64\n", "Main hash:  2097152 entries", "Pawn hash:   131072 entries",
       "Eval hash:   524288 entries"},
      {"memory 64\nthreads 2\n", "Main hash:  2097152 entries", "Pawn hash:   131072 entries",
       "Eval hash:   524288 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    if (MaxSearchThreads() < 2 && Contains(c.lines, "threads 2")) continue;
    const e2e::Result r = command_runs::RunLines(c.lines);
    const std::string out = r.out.substr(r.out.find("WHITE<1>"));
    const size_t main_at = out.rfind(c.main_line);
    ASSERT_NE(main_at, std::string::npos) << out;
    const std::string report = out.substr(main_at);
    EXPECT_TRUE(Contains(report, c.pawn_line)) << report;
    EXPECT_TRUE(Contains(report, c.eval_line)) << report;
  }
  // Under Xboard the report goes to the log; a size outside the machine's is
  // refused and changes nothing.
  Engine e({"-xboard", "-log", "on"});
  e.Send("memory 64\nmemory 0\n");
  EXPECT_EQ(e.Line(), "tellusererror ERROR- The memory must be a whole number of megabytes from 1 to " +
                          Max(MaxHashMegabytes()) + ". Hash table sizes not altered.");
  EXPECT_EQ(OptionFeatures(e).front(), "Hash -spin 32 1 " + Max(MaxHashMegabytes()));
  EXPECT_EQ(e.Quit(), 0);
  EXPECT_TRUE(Contains(e.Log(), "[memory 64] \nMain hash:  2097152 entries")) << e.Log();
}

TEST(XboardSettings, SplitKeepsWithinTheMemory) {
  for (int threads : {1, 2, 4, 15}) {
    for (uint64_t mb : {16, 48, 64, 100, 1000, 4096}) {
      // Below two megabytes a thread the tables' smallest sizes fill it.
      if (mb < 2 * uint64_t(threads + 1)) continue;
      const MemorySplit s = SplitMemory(mb << 20, threads);
      const uint64_t used = (uint64_t(1) << s.main_exponent) * 16 +
                            uint64_t(threads) * ((uint64_t(1) << s.pawn_exponent) * 64 + (uint64_t(1) << s.eval_exponent) * 16);
      EXPECT_LE(used, mb << 20) << threads << " threads, " << mb << " MB";
      // Less than half of it unused, and the main table never the smallest.
      EXPECT_GT(used * 2, mb << 20) << threads << " threads, " << mb << " MB";
      EXPECT_GE((uint64_t(1) << s.main_exponent) * 16, (uint64_t(1) << s.eval_exponent) * 16);
    }
  }
}

// egtpath syzygy: the won KQK root is answered by the table (the {EGTB}
// mark and a tablebase win's score); a kind the engine has no tables of is
// refused.
TEST(XboardSettings, EgtpathNamesTheSyzygyTables) {
  const std::string dir = tbdirs::Syzygy();
  if (dir.empty()) GTEST_SKIP() << tbdirs::kNoSyzygy;
  Engine e({"-xboard", "-xlog"});
  e.Send("egtpath nalimov /tmp\n");
  EXPECT_EQ(e.Line(), "tellusererror ERROR- The syntax for this command is: egtpath <gaviota|syzygy> <directory>");
  e.Send("post\negtpath syzygy " + dir + "\nsetboard 8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1\nst 1\ngo\n");
  const std::optional<std::string> move = e.LineStarting("move ");
  ASSERT_TRUE(move);
  bool answered = false;
  for (const std::string& l : e.skipped()) answered |= std::regex_search(l, std::regex("^\\d+ 99\\d\\d\\d .*\\{EGTB\\}"));
  EXPECT_TRUE(answered);
  // SyzygyProbeLimit below the table's men leaves the root to the search.
  e.Send("option SyzygyProbeLimit=2\nsetboard 8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1\ngo\n");
  ASSERT_TRUE(e.LineStarting("move "));
  for (const std::string& l : e.skipped()) EXPECT_FALSE(Contains(l, "{EGTB}")) << l;
  EXPECT_EQ(e.Quit(), 0);
}

// Move Overhead is kept back on every move: a clock's move time (the time
// control's own figure in the log) shrinks by about the moves left times it.
TEST(UciSettings, MoveOverheadShortensTheMoveTime) {
  Uci e;
  ASSERT_TRUE(e.Started());
  std::vector<double> times;
  for (const char* overhead : {"20", "1000"}) {
    e.Send(std::string("setoption name Move Overhead value ") + overhead +
           "\nposition startpos\ngo wtime 60000 btime 60000\n");
    ASSERT_TRUE(e.Until("bestmove ")) << overhead;
  }
  EXPECT_EQ(e.Quit(), 0);
  const std::string log = e.Log();
  const std::regex re("Time/Move= ([0-9.]+) seconds");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
    times.push_back(std::stod((*it)[1]));
  ASSERT_EQ(times.size(), 2u) << log;
  // 60 s over 50 moves: 1.18 s with 20 ms kept a move, 0.2 s with 1 s.
  EXPECT_DOUBLE_EQ(times[0], 1.18);
  EXPECT_DOUBLE_EQ(times[1], 0.2);
}

// The Syzygy options: the probe limit below the table's men leaves the root
// to the search, the other two take their values; out-of-range values are
// ignored; UCI_AnalyseMode keeps the book out.
TEST(UciSettings, SyzygyOptionsAndAnalyseMode) {
  const std::string dir = tbdirs::Syzygy();
  Uci e({"-log", "on"}, "build-book in.txt book.bin\n", {{"in.txt", "e4 e5 Nf3\n"}});
  ASSERT_TRUE(e.Started());
  if (dir.empty()) {
    std::printf("skipped the Syzygy answers: %s\n", tbdirs::kNoSyzygy);
  } else {
    e.Send("setoption name SyzygyPath value " + dir + "\nposition fen 8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1\n");
    for (const char* limit : {"7", "3", "2"}) {
      e.Send(std::string("setoption name SyzygyProbeLimit value ") + limit + "\ngo depth 4\n");
      const std::optional<std::string> best = e.Until("bestmove ");
      ASSERT_TRUE(best) << limit;
      const bool table = e.Saw("info string tablebase move " + best->substr(9, 4));
      EXPECT_EQ(table, std::string(limit) != "2") << limit;
    }
  }
  e.Send("setoption name SyzygyProbeDepth value 9\nsetoption name Syzygy50MoveRule value false\n"
         "setoption name SyzygyProbeDepth value 0\nsetoption name SyzygyProbeLimit value 8\nuci\n");
  ASSERT_TRUE(e.Until("uciok"));
  EXPECT_TRUE(e.Saw("option name SyzygyProbeDepth type spin default 9 min 1 max 100"));
  EXPECT_TRUE(e.Saw("option name Syzygy50MoveRule type check default false"));
  EXPECT_TRUE(e.Saw(std::string("option name SyzygyProbeLimit type spin default ") + (dir.empty() ? "7" : "2") +
                    " min 0 max 7"));
  // The book answers the start unless the interface analyses.
  e.Send("setoption name SyzygyPath value <empty>\nsetoption name Book File value book.bin\nposition startpos\n");
  e.Send("setoption name UCI_AnalyseMode value true\ngo depth 3\n");
  ASSERT_TRUE(e.Until("bestmove "));
  for (const std::string& l : e.lines()) EXPECT_FALSE(Contains(l, "book move")) << l;
  e.Send("setoption name UCI_AnalyseMode value false\ngo depth 3\n");
  ASSERT_TRUE(e.Until("bestmove e2e4"));
  EXPECT_TRUE(e.Saw("info string book move e2e4"));
  EXPECT_EQ(e.Quit(), 0);
}

// Hash reaches beyond a gigabyte, up to the machine's memory.
TEST(UciSettings, HashAboveAGigabyte) {
  if (MaxHashMegabytes() < 2048) GTEST_SKIP() << "the machine has less than 2 GB";
  Uci e({"-xlog"});
  ASSERT_TRUE(e.Started());
  e.Send("setoption name Hash value 2048\nuci\n");
  ASSERT_TRUE(e.Until("uciok"));
  EXPECT_TRUE(e.Saw("option name Hash type spin default 2048 min 1 max " + Max(MaxHashMegabytes())));
  e.Send("position startpos\ngo depth 5\n");
  EXPECT_TRUE(e.Until("bestmove "));
  EXPECT_EQ(e.Quit(), 0);
}

// Syzygy50MoveRule: off, the fifty-move rule's draws are the wins and losses
// they would be without it; on, they stay draws; other results never change.
TEST(UciSettings, FiftyMoveRuleCountsCursedResults) {
  struct Case {
    int result;
    int with_rule, without_rule;
  } cases[] = {
      {syzygy_kit::kWin, syzygy_kit::kWin, syzygy_kit::kWin},
      {syzygy_kit::kCursedWin, syzygy_kit::kCursedWin, syzygy_kit::kWin},
      {syzygy_kit::kDraw, syzygy_kit::kDraw, syzygy_kit::kDraw},
      {syzygy_kit::kBlessedLoss, syzygy_kit::kBlessedLoss, syzygy_kit::kLoss},
      {syzygy_kit::kLoss, syzygy_kit::kLoss, syzygy_kit::kLoss},
      {syzygy_kit::kFailed, syzygy_kit::kFailed, syzygy_kit::kFailed},
  };
  for (const Case& c : cases) {
    engine.syzygy_50_move_rule = true;
    EXPECT_EQ(CountFiftyMoveRule(c.result), c.with_rule) << c.result;
    engine.syzygy_50_move_rule = false;
    EXPECT_EQ(CountFiftyMoveRule(c.result), c.without_rule) << c.result;
  }
  engine.syzygy_50_move_rule = true;
}

// UCI_ShowWDL: every score line carries "wdl W D L" (per mille, summing to
// 1000) only when asked: from the model, won for the side a queen up, and
// from the tables where they answer (a KQK win and a bare-knight draw).
TEST(UciSettings, ShowWdlInTheScoreLines) {
  const std::string dir = tbdirs::Syzygy();
  Uci e({"-xlog"});
  ASSERT_TRUE(e.Started());
  const std::regex wdl_re(" score (cp|mate) -?[0-9]+( lowerbound| upperbound)? wdl ([0-9]+) ([0-9]+) ([0-9]+) ");
  struct Case {
    const char* fen;
    bool tables;  // needs the Syzygy tables
    int least_win, least_draw, least_loss;  // per mille, each at least
  } cases[] = {
      // A level start: no result far ahead of the others.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, 200, 200, 200},
      {"rnb1kbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3", false, 900, 0, 0},
      {"rnb1kbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3", false, 0, 0, 900},
      {"8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1", true, 1000, 0, 0},
      {"8/8/8/4k3/8/8/8/1N2K3 w - - 0 1", true, 0, 1000, 0},
  };
  e.Send("position startpos\ngo depth 3\n");
  ASSERT_TRUE(e.Until("bestmove "));
  for (const std::string& l : e.lines()) EXPECT_FALSE(Contains(l, " wdl ")) << l;
  e.Send("setoption name UCI_ShowWDL value true\n");
  if (!dir.empty()) e.Send("setoption name SyzygyPath value " + dir + "\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    if (c.tables && dir.empty()) {
      std::printf("skipped %s: %s\n", c.fen, tbdirs::kNoSyzygy);
      continue;
    }
    e.Send(std::string("position fen ") + c.fen + "\ngo depth 5\n");
    ASSERT_TRUE(e.Until("bestmove "));
    int score_lines = 0;
    for (const std::string& l : e.lines()) {
      if (!Contains(l, " score ")) continue;
      ++score_lines;
      std::smatch m;
      ASSERT_TRUE(std::regex_search(l, m, wdl_re)) << l;
      const int w = std::stoi(m[3]), d = std::stoi(m[4]), loss = std::stoi(m[5]);
      EXPECT_EQ(w + d + loss, 1000) << l;
      EXPECT_GE(w, c.least_win) << l;
      EXPECT_GE(d, c.least_draw) << l;
      EXPECT_GE(loss, c.least_loss) << l;
    }
    EXPECT_GT(score_lines, 0);
  }
  EXPECT_EQ(e.Quit(), 0);
}
