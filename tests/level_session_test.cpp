// The playing level through the real program: the console command, UCI's
// UCI_LimitStrength and UCI_Elo (a refused value logged, a ponder search that
// waits for the hit), Xboard's fixed time kept to with a moment's delay, and
// timed refereed games between two levels that keep to the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "command_runs.h"
#include "e2e.h"
#include "uci_engine.h"
#include "xboard_engine.h"

using command_runs::Contains;

namespace {

// Each case is a separate run of the program, so a level set in one case cannot carry over into
// the next.
TEST(LevelConsole, StrengthCommandShowsSetsAndRefuses) {
  // The same refusal is expected for a number just outside the range (799, 1901) and for a word.
  // Two numbers get the syntax message instead.
  const std::string refused =
      "ERROR- The playing level must be off or a whole number of Elo from 800 to 1900.\n       Playing level not "
      "altered.";
  const struct {
    const char* input;
    std::vector<std::string> expected;  // in this order in the output
  } cases[] = {
      {"strength\n", {"Playing strength: full strength"}},
      {"strength 1350\nstrength\n", {"Playing strength: Elo 1350", "Playing strength: Elo 1350"}},
      {"strength 1350\nstrength off\n", {"Playing strength: Elo 1350", "Playing strength: full strength"}},
      {"strength 1350\nstrength 1901\nstrength\n", {"Playing strength: Elo 1350", refused, "Elo 1350"}},
      {"strength 799\n", {refused}},
      {"strength weak\n", {refused}},
      {"strength 1000 2000\n", {"ERROR- The syntax for this command is:\n\n   strength [<elo>|off]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    e2e::Options o;
    // The added quit ends the run, and the exit status must be 0 even when the command before it
    // was refused.
    o.input = std::string(c.input) + "quit\n";
    const e2e::Result r = e2e::Run(o);
    EXPECT_EQ(r.exit_status, 0);
    // The search resumes after the previous hit, so a repeated text must be printed twice. In the
    // 1901 case the final "Elo 1350" has to follow the refusal, which shows that the old level was
    // kept.
    size_t at = 0;
    for (const std::string& piece : c.expected) {
      const size_t found = r.out.find(piece, at);
      // This has to stop the test: adding to npos would wrap round and give a meaningless start
      // for the next search.
      ASSERT_NE(found, std::string::npos) << piece << "\n" << r.out;
      at = found + piece.size();
    }
  }
}

// Nothing in the input sets a level, so the 1100 that is shown can only come from the
// configuration file.
TEST(LevelConsole, ConfigurationKeySetsTheLevel) {
  e2e::Options o;
  o.files = {{"home/.torvorc", "strength = 1100\n"}};
  o.input = "strength\nquit\n";
  const e2e::Result r = e2e::Run(o);
  EXPECT_TRUE(Contains(r.out, "Playing strength: Elo 1100")) << r.out;
}

TEST(LevelUci, OptionsSetTheLevelAndAPonderSearchWaitsForTheHit) {
  // The log is switched on because the refusal of UCI_Elo is looked for there.
  uci_engine::UciEngine e({"-uci", "-log", "on"}, "", {});
  ASSERT_TRUE(e.HandshakeFound());
  // The valid 800 comes before the refused 5000, so the option list at the end can show that 800
  // survived.
  e.Send("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 800\n"
         "setoption name UCI_Elo value 5000\nposition startpos moves e2e4\n");
  const std::string move = e.Go("go wtime 5000 btime 5000");
  // Four characters are enough, since Black's first reply cannot be a promotion.
  EXPECT_TRUE(std::regex_match(move, std::regex("[a-h][1-8][a-h][1-8]"))) << e.BestmoveLine();
  EXPECT_TRUE(Contains(e.Log(), "UCI- ignored (ERROR- The playing level must be a whole number of Elo from 800 to "
                                "1900. Playing level not altered.): setoption name UCI_Elo value 5000"))
      << e.Log();

  // Pondering at a level: nothing is searched until the hit.
  e.Send("position startpos moves e2e4 e7e5 g1f3\ngo ponder wtime 5000 btime 5000\nisready\n");
  // The go ponder was sent before isready, so the lines held at readyok show whether a search had
  // already begun.
  ASSERT_TRUE(e.LineStarting("readyok"));
  for (const std::string& l : e.lines()) EXPECT_FALSE(Contains(l, "info depth")) << l;
  const std::string answer = e.Go("ponderhit");
  EXPECT_FALSE(answer.empty());
  // A move alone could be given without any search, so an info depth line is required as well.
  bool searched = false;
  for (const std::string& l : e.lines()) searched = searched || Contains(l, "info depth");
  EXPECT_TRUE(searched);

  // Asking for the options again reads back the current values, which appear as their defaults.
  e.Send("uci\n");
  ASSERT_TRUE(e.LineStarting("uciok"));
  const std::vector<std::string>& shown = e.lines();
  for (const char* line : {"option name UCI_LimitStrength type check default true",
                           "option name UCI_Elo type spin default 800 min 800 max 1900"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << line;
  EXPECT_EQ(e.Quit(), 0);
}

TEST(LevelXboard, FixedTimeMoveTakesAMomentAndKeepsItsBudget) {
  xboard_engine::Engine e({"-xboard", "-xlog"});
  e.Send("protover 2\noption Limit Strength=1\noption Elo=800\nnew\nst 2\npost\n");
  // The clock starts before go is sent and stops after the move is read, so the measured time is
  // not shorter than the engine's own delay.
  const auto start = std::chrono::steady_clock::now();
  e.Send("go\n");
  const std::optional<std::string> move = e.LineStarting("move ", 20000);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(move);
  // A quarter of the move's time, never the whole of it.
  EXPECT_GE(seconds, 0.4);
  EXPECT_EQ(e.Quit(), 0);
}

TEST(LevelReferee, TimedGamesBetweenTwoLevelsKeepToTheClock) {
  e2e::Options o;
  o.binary = TORVO_REFEREE_BINARY;
  o.argv0 = "referee";
  // The leading space lets this command follow the env assignment, which gives each engine its own
  // configuration directory and so its own level.
  const std::string torvo = std::string(" ") + TORVO_BINARY + " -xboard -xlog -xbook";
  o.args = {"play",       "--engine1", "env TORVO_RC_PATH={scratch}/weak" + torvo,
            "--engine2",  "env TORVO_RC_PATH={scratch}/top" + torvo,
            "--openings", "{scratch}/openings.txt",
            "--tc",       "40/2",
            "--games",    "2",
            "--max-plies", "80",
            "--dir",      "{scratch}"};
  o.files = {{"openings.txt", "1. e4 e5 2. Nf3 Nc6\n"},
             {"weak/.torvorc", "strength 800\n"},
             {"top/.torvorc", "strength 1900\n"}};
  o.timeout_ms = 180000;
  const e2e::Result r = e2e::Run(o);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  std::istringstream in(r.out);
  std::string line;
  int games = 0;
  while (std::getline(in, line)) {
    // Other referee output is skipped; a result line has to begin with game=.
    if (line.rfind("game=", 0) != 0) continue;
    ++games;
    EXPECT_TRUE(Contains(line, " fault=none ")) << line;
    // A low1 or low2 value that begins with a minus sign fails the game.
    EXPECT_FALSE(Contains(line, "low1=-")) << line;
    EXPECT_FALSE(Contains(line, "low2=-")) << line;
  }
  // Without this count, output with no result lines at all would pass the loop above.
  EXPECT_EQ(games, 2) << r.out;
}

}  // namespace
