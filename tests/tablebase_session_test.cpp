// Tablebases through the real program: the start-up messages for each kind
// of directory and source, the egtb-cache and swindle commands, and endings
// played out by the engine against itself under the Xboard protocol: won
// ones mated in the fewest moves the tables allow, a drawn one held.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "command_runs.h"
#include "e2e.h"
#include "engine/tablebase.h"
#include "search_fixture.h"
#include "tablebase/syzygy_kit.h"
#include "tablebase_dirs.h"

using command_runs::Contains;

namespace {

// Runs the program and judges it by its text, in three ways. Start-up cases are rows of
// StartupCase that CheckStartup runs one by one, looking for texts that must or must not appear.
// Command cases go through RunCases, which returns one output per line sent. Playouts hold a live
// Session and send go after each move, so the engine plays both colours; the drawn one is then
// replayed inside the test process and probed position by position.
struct StartupCase {
  const char* what;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  std::map<std::string, std::string> files;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

// Adds -xlog in front so that the run writes no log file, and asks for the directory "empty" in
// every case, which the {scratch}/empty row needs. A nonzero exit ends the check before the texts
// are compared.
void CheckStartup(const StartupCase& c) {
  SCOPED_TRACE(c.what);
  e2e::Options o;
  o.args = c.args;
  o.args.insert(o.args.begin(), "-xlog");
  o.env = c.env;
  o.files = c.files;
  o.directories = {"empty"};
  o.input = "quit\n";
  const e2e::Result r = e2e::Run(o);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  for (const std::string& text : c.present) EXPECT_TRUE(Contains(r.out, text)) << text << "\n---\n" << r.out;
  for (const std::string& text : c.absent) EXPECT_FALSE(Contains(r.out, text)) << text << "\n---\n" << r.out;
}

const std::string kDtmFound = std::string("\nEndgame table base directory: \"") + tbdirs::kDtm +
                              "\"\n3 piece tablebases found (distance to mate)\n";

}  // namespace

TEST(TablebaseStartup, MessagesForEachSource) {
  const std::string dtm = tbdirs::kDtm;
  // The rows also fix which source wins: -xegtb and use-tb false each beat TORVO_TB_PATH, and one
  // bad directory in a colon-separated list rejects the good one beside it. The cache size is
  // printed in kilobytes, so tb-cache 1M must show as 1024, against 8192 when nothing sets it.
  const StartupCase cases[] = {
      {"not a directory",
       {"-egtb", "/no/such/dir"},
       {},
       {},
       {"\nERROR(1)- The path to the endgame tablebases is invalid.\n  Path supplied: \"/no/such/dir\"\n  "
        "Tablebases will NOT be used.\n"},
       {"Endgame table base directory"}},
      {"one directory of a list missing",
       {"-egtb", dtm + ":/no/such/dir"},
       {},
       {},
       {"\nERROR(1)- The path to the endgame tablebases is invalid."},
       {"piece tablebases found"}},
      {"a directory without tables",
       {"-egtb", "{scratch}/empty"},
       {},
       {},
       {"/empty\"\n\nNo endgame tablebases found.\nCalculating CPU speed"},
       {"piece tablebases found", "EGTB cache"}},
      {"distance-to-mate tables",
       {"-egtb", dtm},
       {},
       {},
       {kDtmFound, "\nThe size of the EGTB cache is 8192 kilobytes.\n"},
       {"ERROR"}},
      {"from the environment",
       {},
       {{"TORVO_TB_PATH", dtm}},
       {},
       {kDtmFound},
       {}},
      {"-xegtb wins over the environment",
       {"-xegtb"},
       {{"TORVO_TB_PATH", dtm}},
       {},
       {},
       {"Endgame table base directory"}},
      {"use-tb false in the configuration file",
       {},
       {{"TORVO_TB_PATH", dtm}},
       {{".torvorc", "use-tb false\n"}},
       {},
       {"Endgame table base directory"}},
      {"path and cache from the configuration file",
       {},
       {},
       {{".torvorc", "use-tb true\ntb-path = " + dtm + "\ntb-cache 1M\n"}},
       {kDtmFound, "\nThe size of the EGTB cache is 1024 kilobytes.\n"},
       {}},
  };
  for (const StartupCase& c : cases) CheckStartup(c);
}

// Random bytes under a table's name crashed the engine at its first probe of
// that ending: the file is left out with a message naming it, and the engine
// plays on with the other tables.
TEST(TablebaseStartup, DamagedTableIsLeftOutAndTheEnginePlaysOn) {
  std::string noise(9443, '\0');
  uint32_t seed = 7;
  for (char& b : noise) {
    // The multiplication wraps modulo 2^32 and the top byte is taken, so a fixed seed gives the
    // same bytes on each run: 7 becomes 3429651764, whose top byte is 204 (0xCC).
    seed = seed * 1103515245u + 12345u;
    b = char(seed >> 24);
  }
  std::ifstream pawn_file(std::string(tbdirs::kDtm) + "/kpk.gtb.cp4", std::ios::binary);
  const std::string pawn((std::istreambuf_iterator<char>(pawn_file)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as an empty string, so a missing table package stops the
  // test here, not in the later message checks.
  ASSERT_FALSE(pawn.empty());
  e2e::Options o;
  o.args = {"-xlog", "-egtb", "tb"};
  // The noise takes the queen table's name and the real bytes the pawn table's; the error message
  // must repeat the relative path tb.
  o.files = {{"tb/kqk.gtb.cp4", noise}, {"tb/kpk.gtb.cp4", pawn}};
  o.input =
      "sd 4\nsetboard 8/8/8/4k3/8/8/8/KQ6 w - - 0 1\ngo\n"
      "setboard 8/4k3/8/4K3/4P3/8/8/8 b - - 0 1\ngo\nquit\n";
  const e2e::Result r = e2e::Run(o);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, "\nERROR- The tablebase file \"tb/kqk.gtb.cp4\" has a header that does not fit its "
                              "size.\n       It will NOT be used.\n"))
      << r.out;
  EXPECT_TRUE(Contains(r.out, "\n3 piece tablebases found (distance to mate)\n")) << r.out;
  // The queen ending is searched; the pawn ending comes from its table.
  EXPECT_TRUE(Contains(r.out, "\n1. ")) << r.out;
  // Black is to move and is mated in 14 moves. The {EGTB} mark tells a table answer from a
  // searched one, which shows that leaving out the queen table kept this one usable.
  EXPECT_TRUE(Contains(r.out, "MAT-14  1. ... Kd7{EGTB}")) << r.out;
  EXPECT_TRUE(Contains(r.out, " Thank you for playing.")) << r.out;
}

TEST(TablebaseStartup, SyzygyDirectories) {
  const std::string syzygy = tbdirs::Syzygy();
  if (syzygy.empty()) GTEST_SKIP() << tbdirs::kNoSyzygy;
  const StartupCase cases[] = {
      {"Syzygy tables", {"-egtb", syzygy}, {}, {}, {"\n4 piece tablebases found (Syzygy)\n"}, {"KB of RAM"}},
      {"both kinds",
       {"-egtb", std::string(tbdirs::kDtm) + ":" + syzygy},
       {},
       {},
       {"\n4 piece tablebases found (distance to mate: 3 men, Syzygy: 4 men)\n",
        "\nThe size of the EGTB cache is 8192 kilobytes.\n"},
       {}},
  };
  for (const StartupCase& c : cases) CheckStartup(c);
}

TEST(TablebaseCommands, EgtbCache) {
  const std::string syntax =
      "\n<< ERROR >>-\n\nThis syntax for this command is egtb-cache [ 524288 | 1024kb | 1M ]\n\nThe example "
      "command sets the EGTB cache size to524288 bytes,\n1024 kilobytes or 1 megabyte (1048576 bytes)\n";
  // Row order matters: 0 is expected to give 1 kilobyte because the 1000 bytes before it left that
  // size. The suffix works in either letter case and picks the unit named in the error: 1.5kb
  // blames kilobytes, 12ab falls through to bytes. 4096M would be 4294967296 bytes and is refused
  // like a malformed number.
  struct Case {
    const char* line;
    std::string out;
  } cases[] = {
      {"egtb-cache 1M", "\nThe size of the EGTB cache is 1024 kilobytes.\n"},
      {"egtb-cache 2m", "\nThe size of the EGTB cache is 2048 kilobytes.\n"},
      {"egtb-cache 1024kb", "\nThe size of the EGTB cache is 1024 kilobytes.\n"},
      {"egtb-cache 3KB", "\nThe size of the EGTB cache is 3 kilobytes.\n"},
      {"egtb-cache 524288", "\nThe size of the EGTB cache is 512 kilobytes.\n"},
      {"egtb-cache 1000", "\nThe size of the EGTB cache is 1 kilobytes.\n"},  // rounded up
      // Not positive: the cache is set up again with the size it had.
      {"egtb-cache 0", "\nThe size of the EGTB cache is 1 kilobytes.\n"},
      {"egtb-cache xM", "\nERROR- The number of megabytes entered was invalid.\n"},
      {"egtb-cache 4096M", "\nERROR- The number of megabytes entered was invalid.\n"},
      {"egtb-cache 1.5kb", "\nERROR- The number of kilobytes entered was invalid.\n"},
      {"egtb-cache 12ab", "\nERROR- The number of bytes entered was invalid.\n"},
      {"egtb-cache", syntax},
      {"egtb-cache 1 M", syntax},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(std::string(c.line) + "\n");
  const command_runs::CaseRun run = command_runs::RunCases(lines, {}, {"-xlog", "-egtb", tbdirs::kDtm});
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(run.outputs[i], cases[i].out) << cases[i].line;

  // Without tables nothing can be set up.
  const command_runs::CaseRun none = command_runs::RunCases({"egtb-cache 1M\n", "egtb-cache\n"});
  EXPECT_EQ(none.outputs[0], "\nUnable to comply because no endgame tablebases were found.");
  // The syntax message comes even without tables, so a missing argument is noticed before missing
  // tables are.
  EXPECT_EQ(none.outputs[1], syntax);
}

TEST(TablebaseCommands, Swindle) {
  const std::string syntax =
      "\n<< ERROR >> - This syntax for this command is:\nswindle [on|off]\n\nThis command is only useful if the "
      "endgame tablebases are\nloaded.  If the engine detects an EGTB draw at the root\nthen in swindle mode it "
      "will select the draw move that\nprolongs the game the longest in the hopes that the\nopponent will make a "
      "mistake and convert the draw into a\nloss.\n ";
  const command_runs::CaseRun run =
      command_runs::RunCases({"swindle on\n", "swindle off\n", "swindle\n", "swindle maybe\n", "swindle on off\n"});
  // A valid switch is accepted silently; a missing, unknown or surplus word gives the syntax text.
  EXPECT_EQ(run.outputs[0], "");
  EXPECT_EQ(run.outputs[1], "");
  for (int i = 2; i < 5; ++i) EXPECT_EQ(run.outputs[i], syntax) << i;
}

namespace {

// The engine plays both sides from `fen` under the Xboard protocol, never
// resigning, until the game ends or `max_plies` moves were played.
struct Playout {
  std::vector<std::string> moves;
  std::string result;  // the result line, or "" when the game went on
};

// Sets the position up in force mode, where the engine does not move by itself, then asks for one
// move at a time: each go makes it play the side to move. `extra` is inserted before setboard, so
// its commands, each ending in a newline, apply from the first move.
Playout PlayAgainstItself(const std::string& tables, const std::string& fen, int max_plies,
                          const std::string& extra = "") {
  e2e::Options o;
  o.args = {"-xboard", "-xlog", "-xbook", "-egtb", tables};
  e2e::Session s(o);
  s.Send("new\nforce\nresign 10 -1\nsd 6\n" + extra + "setboard " + fen + "\ngo\n");
  Playout p;
  // The 60-second deadline is tested only between lines; the limit given to ReadLine bounds a
  // silent engine. Either way the playout returns the moves it has, with an empty result for the
  // caller to check.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::optional<std::string> line = s.ReadLine(20000);
    if (!line) break;
    if (line->rfind("move ", 0) == 0) {
      p.moves.push_back(line->substr(5));
      if (int(p.moves.size()) >= max_plies) break;
      s.Send("go\n");
    } else if (line->rfind("1-0", 0) == 0 || line->rfind("0-1", 0) == 0 || line->rfind("1/2-1/2", 0) == 0) {
      p.result = *line;
      break;
    }
  }
  s.Send("quit\n");
  s.Wait(20000);
  return p;
}

}  // namespace

TEST(TablebasePlay, WonEndingsMateInTheFewestMoves) {
  // The distances are the tables' (the probe tests check the rook ending's);
  // both sides play from the tables, so the game lasts exactly that long.
  struct Case {
    const char* fen;
    int moves_to_mate;
  } cases[] = {
      {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", 9},
      {"8/8/8/4k3/8/8/8/KR6 w - - 0 1", 15},
      {"8/8/8/3k4/8/8/7r/4K3 b - - 0 1", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const Playout p = PlayAgainstItself(tbdirs::kDtm, c.fen, 200);
    const bool white = std::string(c.fen).find(" w ") != std::string::npos;
    EXPECT_EQ(p.result, white ? "1-0 {White mates}" : "0-1 {Black mates}");
    // The winner moves first and last, so m of his moves leave room for m - 1 replies: 9 gives 17
    // plies, 15 gives 29 and 6 gives 11, all well under the limit of 200.
    EXPECT_EQ(int(p.moves.size()), 2 * c.moves_to_mate - 1);
    ASSERT_FALSE(p.moves.empty());
    EXPECT_EQ(p.moves.back().back(), '+');
  }
}

namespace {

class TablebaseReplay : public searchtest::SearchFixture {
 protected:
  // The tables are loaded into the test process itself and must be released even when an ASSERT
  // ends the test early; TearDown runs then too.
  void TearDown() override { ShutdownTablebases(); }
};

}  // namespace

TEST_F(TablebaseReplay, DrawnRookEndingIsHeld) {
  const std::string syzygy = tbdirs::Syzygy();
  if (syzygy.empty()) GTEST_SKIP() << tbdirs::kNoSyzygy;
  const std::string fen = "8/8/2k5/8/2r5/8/3R4/3K4 w - - 0 1";
  const Playout p = PlayAgainstItself(syzygy, fen, 60);
  ASSERT_GE(p.moves.size(), 10u) << p.result;
  // Replayed here: after every move the side to move still has its draw.
  testing::internal::CaptureStdout();
  SetTablebasePath(syzygy.c_str());
  testing::internal::GetCapturedStdout();
  // n runs up to and including size(), so the starting position and the one after the last move
  // are both probed: 60 moves give 61 positions.
  for (size_t n = 0; n <= p.moves.size(); ++n) {
    Load(fen, std::vector<std::string>(p.moves.begin(), p.moves.begin() + long(n)));
    // Both rooks must still be on the board: even a trade into a drawn ending with fewer men fails
    // here.
    ASSERT_EQ(engine.pos.men_count, 4) << "after " << n << " moves";
    EXPECT_EQ(ProbeWdl(Side(), 0), syzygy_kit::kDraw) << "after " << n << " moves";
  }
}
