// The program from the outside: command-line options, the first output line,
// the usage text, the banner, the numbered log files, the configuration-file
// search and the end of the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "console/settings.h"
#include "e2e.h"

using e2e::Options;
using e2e::Result;

namespace {

const char kBanner[] = "torvo build: ";
const char kGoodbye[] = " Thank you for playing.\n\n";

Result RunWith(std::vector<std::string> args, std::string input = "quit\n") {
  Options o;
  o.args = std::move(args);
  o.input = std::move(input);
  return e2e::Run(o);
}

std::string LogName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "torvolog.%03d", n);
  return name;
}

bool HasLogFile(const Result& r) {
  for (const auto& [name, contents] : r.files)
    if (name.rfind("torvolog.", 0) == 0) return true;
  return false;
}

}  // namespace

TEST(CommandLine, OptionTable) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> files;
    std::vector<std::string> expect;   // pieces of standard output
    std::vector<std::string> absent;   // texts that must not appear
    int status;
    bool log;  // a log file is written
  } cases[] = {
      {{"-help"}, {}, {"\nNAME\n\ttorvo\n", "\nSYNOPSIS", "\nDESCRIPTION", "\n\t\tDisplay this message."},
       {kBanner, "ENGINE INITIALIZATION"}, 0, false},
      {{"-HELP"}, {}, {"\nNAME"}, {kBanner}, 0, false},
      // The usual spellings print the same text and stop the same way.
      {{"-h"}, {}, {"\nNAME\n\ttorvo\n", "\n\t\tDisplay this message."}, {kBanner, "ENGINE INITIALIZATION"}, 0,
       false},
      {{"--help"}, {}, {"\nNAME\n\ttorvo\n", "\n\t\tDisplay this message."}, {kBanner, "ENGINE INITIALIZATION"},
       0, false},
      {{"-xlog", "--HELP"}, {}, {"\nSYNOPSIS"}, {kBanner}, 0, false},
      {{"-book"}, {},
       {"\nERROR: the -book option should be invoked as...\n\n   -book [binary book file name]\n"},
       {kBanner}, 2, false},
      {{"-Bookish"}, {}, {"ERROR: the -book option"}, {kBanner}, 2, false},
      {{"-egtb"}, {},
       {"\nERROR: the -egtb option should be invoked as...\n\n   -egtb [directory (or directories) to "
        "the tablebases]\n\n\nThe path can contain multiple directories separated by a colan"},
       {kBanner}, 2, false},
      {{"-log"}, {}, {"\nERROR: the format for the -log option is -log [on|off]\n"}, {kBanner}, 2,
       false},
      {{"-ics"}, {},
       {"\nERROR: the format for the -ics option is\n\n  -ics [kibitz|whisper|quiet(default)]\n"},
       {kBanner}, 2, false},
      {{"-ics", "loud"}, {}, {"\nERROR: the format for the -ics option is\n"}, {kBanner}, 2, false},
      {{"-ics", "kibitz"}, {}, {kBanner}, {"ERROR"}, 0, true},
      {{"-log", "maybe"}, {}, {"\nERROR: the format for the -log option is -log [on|off]\n"}, {kBanner}, 2,
       false},
      {{"-test"}, {},
       {"\nUSAGE: torvo -test <input>.epd <output>.res <time/position in seconds>"}, {kBanner}, 2,
       false},
      {{"-test", "in.epd", "out.res"}, {{"in.epd", ""}}, {"\nUSAGE: torvo -test"}, {kBanner}, 2,
       false},
      {{"-test", "missing.epd", "out.res", "5"}, {},
       {"\nERROR: unable to open the input test file\n\n   missing.epd"}, {kBanner}, 2, false},
      {{"-test", "in.epd", "nodir/out.res", "5"}, {{"in.epd", ""}},
       {"\nERROR: unable to open the output test file\n\n   nodir/out.res"}, {kBanner}, 2, false},
      {{"-test", "in.epd", "out.res", "12x"}, {{"in.epd", ""}},
       {"\nERROR: The format entered for thenumber of seconds was incorrect."}, {kBanner}, 2, false},
      {{"-test", "in.epd", "out.res", "-5"}, {{"in.epd", ""}},
       {"ERROR: The format entered for the"}, {kBanner}, 2, false},
      // Unknown options, including -auto and a lone letter, are skipped.
      {{"-auto", "-b", "-q", "plain"}, {}, {kBanner, kGoodbye}, {"ERROR"}, 0, true},
      // -book after -xbook is skipped, so its missing argument is no error.
      {{"-xbook", "-book"}, {}, {kBanner}, {"ERROR"}, 0, true},
      {{"-xegtb", "-egtb"}, {}, {kBanner}, {"ERROR"}, 0, true},
      {{"-xlog", "-log"}, {}, {kBanner}, {"ERROR"}, 0, false},
      {{"-log", "on"}, {}, {kBanner}, {}, 0, true},
      {{"-log", "off"}, {}, {kBanner}, {}, 0, false},
      {{"-LOG", "OFF"}, {}, {kBanner}, {}, 0, false},
      {{"-xlog", "-log", "on"}, {}, {kBanner}, {}, 0, false},
      {{"-log", "on", "-xlog"}, {}, {kBanner}, {}, 0, false},
      // Parsing stops at the first error.
      {{"-book", "b.bin", "-log"}, {}, {"-log option"}, {kBanner}, 2, false},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    Options o;
    o.args = c.args;
    o.files = c.files;
    o.input = "quit\n";
    Result r = e2e::Run(o);
    SCOPED_TRACE(name);
    EXPECT_EQ(r.out.rfind("feature done=0\n", 0), 0u) << r.out;
    for (const std::string& piece : c.expect) EXPECT_NE(r.out.find(piece), std::string::npos) << piece;
    for (const std::string& piece : c.absent) EXPECT_EQ(r.out.find(piece), std::string::npos) << piece;
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(HasLogFile(r), c.log);
  }
}

// The results file is only checked while the options are read: an older
// one is not emptied by an option that fails.
TEST(CommandLine, TestOptionLeavesTheOutputFileWhenTheSecondsAreBad) {
  Options o;
  o.args = {"-test", "in.epd", "out.res", "12x"};
  o.files = {{"in.epd", "x"}, {"out.res", "old results"}};
  Result r = e2e::Run(o);
  EXPECT_EQ(r.exit_status, 2);
  ASSERT_TRUE(r.HasFile("out.res"));
  EXPECT_EQ(r.files.at("out.res"), "old results");
}

TEST(CommandLine, BaseNameOfTheProgramPath) {
  struct Case {
    std::string argv0;
    std::string banner;
  } cases[] = {
      {"torvo", "\ntorvo build: "},
      {"/usr/local/bin/torvo.exe", "\ntorvo.exe build: "},
      {"C:\\games\\chess\\torvo", "\ntorvo build: "},
      {"dir/", "\n build: "},
  };
  for (const Case& c : cases) {
    Options o;
    o.argv0 = c.argv0;
    o.input = "quit\n";
    Result r = e2e::Run(o);
    EXPECT_NE(r.out.find(c.banner), std::string::npos) << c.argv0 << "\n" << r.out;
  }
  Options o;
  o.argv0 = "/opt/x/chess";
  o.args = {"-help"};
  Result r = e2e::Run(o);
  EXPECT_NE(r.out.find("\nNAME\n\tchess\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n\tchess [-auto] [-book path+file name]"), std::string::npos);
  EXPECT_NE(r.out.find("\n\tchess is a freeware chess program that runs under both Windows"),
            std::string::npos);
}

TEST(StartUp, FirstLineIsFeatureDoneInEveryMode) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {}, {"-xboard"}, {"-help"}, {"-book"}, {"-xboard", "-xlog"}}) {
    Result r = RunWith(args);
    EXPECT_EQ(r.out.substr(0, 15), "feature done=0\n");
  }
}

TEST(StartUp, ConsoleRunPrintsBannerThenGoodbye) {
  Result r = RunWith({});
  EXPECT_EQ(r.exit_status, 0);
  size_t banner = r.out.find(std::string("\ntorvo build: ") + version_text + "\n");
  size_t ready = r.out.find("\n\nENGINE INITIALIZATION COMPLETE!!\n");
  size_t bye = r.out.find("\n Thank you for playing.\n\n");
  ASSERT_NE(banner, std::string::npos);
  ASSERT_NE(ready, std::string::npos);
  ASSERT_NE(bye, std::string::npos);
  EXPECT_LT(banner, ready);
  EXPECT_LT(ready, bye);
  EXPECT_EQ(r.out.find("bye\n"), std::string::npos);  // Xboard only
}

TEST(StartUp, XboardModeKeepsConsoleTextInTheLog) {
  Result r = RunWith({"-xboard"}, "sd 5\nfoo\nquit\n");
  EXPECT_EQ(r.exit_status, 0);
  // Only protocol lines reach the interface (the answer to the unknown word is one).
  EXPECT_EQ(r.out, "feature done=0\nError (unknown command): foo\nbye\n");
  std::string log = r.Log(0);
  EXPECT_NE(log.find("torvo build: "), std::string::npos);
  EXPECT_NE(log.find("\nXboard command: [sd 5] "), std::string::npos);
  EXPECT_NE(log.find("\nXboard command: [foo] \n\nERROR- Unrecognized command(3)"), std::string::npos);
  EXPECT_NE(log.find(" Thank you for playing."), std::string::npos);
}

TEST(StartUp, ConsoleLogHoldsOutputAndCommandLines) {
  Result r = RunWith({}, "sd 5\nst 3\nquit\n");
  std::string log = r.Log(0);
  EXPECT_NE(log.find("\ntorvo build: "), std::string::npos);
  EXPECT_NE(log.find("sd 5 st 3 \nTime/Move= 2.89 seconds\nquit "), std::string::npos) << log;
  EXPECT_NE(log.find(kGoodbye), std::string::npos);
}

TEST(StartUp, EndOfInputEndsTheRunLikeQuit) {
  struct Case {
    std::string input;
    std::string expect;
  } cases[] = {
      {"", kGoodbye},
      {"sd 5\n", kGoodbye},
      {"st 7", "\nTime/Move= 6.81 seconds\n"},  // a last line without newline still counts
  };
  for (const Case& c : cases) {
    Result r = RunWith({}, c.input);
    EXPECT_FALSE(r.timed_out) << c.input;
    EXPECT_EQ(r.exit_status, 0) << c.input;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.input;
    EXPECT_NE(r.out.find(kGoodbye), std::string::npos) << c.input;
  }
}

TEST(StartUp, QuitEndsTheBatchOfQueuedLines) {
  Result r = RunWith({}, "quit\nst 7\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out.find("Time/Move"), std::string::npos);
  Result bye = RunWith({}, "bye\n");
  EXPECT_EQ(bye.exit_status, 0);
  EXPECT_NE(bye.out.find(kGoodbye), std::string::npos);
}

TEST(StartUp, BatchTestRunWithoutTestCommandIsReported) {
  Options o;
  o.args = {"-test", "in.epd", "out.res", "+5"};
  o.files = {{"in.epd", ""}};
  Result r = e2e::Run(o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_NE(r.out.find(kBanner), std::string::npos);  // the seconds were accepted
  EXPECT_NE(r.out.find(kGoodbye), std::string::npos);
}

TEST(LogFile, NumberingNeverOverwrites) {
  struct Case {
    std::vector<int> existing;
    int expected;  // number of the new log, -1 for none
  } cases[] = {
      {{}, 0},
      {{0, 1}, 2},
      {{0, 2}, 1},
      {{1}, 0},
  };
  for (const Case& c : cases) {
    Options o;
    o.input = "quit\n";
    for (int n : c.existing) o.files.emplace(LogName(n), "old log " + std::to_string(n));
    Result r = e2e::Run(o);
    for (int n : c.existing) EXPECT_EQ(r.Log(n), "old log " + std::to_string(n));
    EXPECT_NE(r.Log(c.expected).find("torvo build: "), std::string::npos) << c.expected;
    EXPECT_EQ(r.files.size(), c.existing.size() + 1);
  }
}

TEST(LogFile, ThousandExistingLogsMeanNoLog) {
  Options o;
  o.input = "sd 5\nquit\n";
  const std::string contents = "x";
  for (int n = 0; n < 1000; ++n) o.files.emplace(LogName(n), contents);
  Result r = e2e::Run(o);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out.find(kBanner), std::string::npos);
  EXPECT_NE(r.out.find(kGoodbye), std::string::npos);
  EXPECT_EQ(r.files.size(), 1000u);
  for (const auto& [name, contents] : r.files) EXPECT_EQ(contents, "x") << name;
}

TEST(LogFile, DirectoryFromTheEnvironment) {
  Options o;
  o.input = "quit\n";
  o.directories = {"logs"};
  o.env = {{"TORVO_LOG_PATH", "logs"}};
  Result r = e2e::Run(o);
  EXPECT_NE(r.Log(0, "logs").find("torvo build: "), std::string::npos);
  EXPECT_FALSE(r.HasFile("torvolog.000"));

  o.directories.clear();
  o.env = {{"TORVO_LOG_PATH", "nowhere"}};
  r = e2e::Run(o);
  EXPECT_NE(r.out.find("\nERROR(1)- The path to the log file directory is invalid.\n  Path supplied: "
                       "\"nowhere\"\n  The log file will be saved to the current working dir.\n"),
            std::string::npos);
  EXPECT_NE(r.Log(0).find("torvo build: "), std::string::npos);
}

TEST(ConfigSearch, FirstCandidateWins) {
  struct Case {
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> env;
    std::string expected;  // the CFG file line, empty for none
  } cases[] = {
      {{}, {}, ""},
      {{{".torvorc", ""}, {"torvo.rc", ""}}, {}, "\nCFG file: \"./.torvorc\"\n"},
      {{{"torvo.rc", ""}}, {}, "\nCFG file: \"./torvo.rc\"\n"},
      {{{"torvo.rc", ""}, {"home/.torvorc", ""}}, {}, "\nCFG file: \"./torvo.rc\"\n"},
      {{{"home/torvo.rc", ""}}, {}, "\nCFG file: \"{scratch}/home/torvo.rc\"\n"},
      {{{"rc/.torvorc", ""}, {"home/.torvorc", ""}},
       {{"TORVO_RC_PATH", "{scratch}/rc"}},
       "\nCFG file: \"{scratch}/rc/.torvorc\"\n"},
      // A directory by that name is no configuration file.
      {{{".torvorc/x", ""}, {"torvo.rc", ""}}, {}, "\nCFG file: \"./torvo.rc\"\n"},
  };
  for (const Case& c : cases) {
    Options o;
    o.input = "quit\n";
    o.files = c.files;
    o.env = c.env;
    // The scratch path appears in the output; print it into a file to learn it.
    o.files["where"] = "{scratch}";
    Result r = e2e::Run(o);
    std::string expected = c.expected;
    const std::string token = "{scratch}";
    if (size_t at = expected.find(token); at != std::string::npos)
      expected.replace(at, token.size(), r.files.at("where"));
    if (expected.empty())
      EXPECT_EQ(r.out.find("CFG file"), std::string::npos);
    else
      EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  }
}

// Refused lines of the configuration file are reported at start-up with
// their numbers, and the engine starts with those settings unchanged.
TEST(ConfigSearch, RefusedLinesAreReportedAndChangeNothing) {
  Options o;
  o.input = "quit\n";
  o.files = {{".torvorc", "hash 99999999999m\nthreads 0\nhash 8m\nuse-tb maybe\n"}};
  const Result r = e2e::Run(o);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out.find("\nConfiguration file line 1: hash 99999999999m\nERROR- Value entered was not correct."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nConfiguration file line 2: threads 0\nERROR- The number of threads"), std::string::npos);
  EXPECT_NE(r.out.find("\nConfiguration file line 4: use-tb maybe\n"), std::string::npos);
  // Line 3 still counts; nothing claims the tablebases were switched on.
  EXPECT_NE(r.out.find("\nMain hash:   524288 entries"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("was set to true"), std::string::npos);
  EXPECT_NE(r.out.find(kGoodbye), std::string::npos);
}

TEST(ConfigSearch, SettingsPrecedence) {
  // The file switches the log off; -log on cannot switch it back.
  Options o;
  o.input = "quit\n";
  o.files = {{".torvorc", "create-log false\n"}};
  o.args = {"-log", "on"};
  Result r = e2e::Run(o);
  EXPECT_FALSE(HasLogFile(r));
  // The file's log-path overrides the environment's.
  o.files = {{".torvorc", "log-path = filelogs\n"}};
  o.args.clear();
  o.directories = {"envlogs", "filelogs"};
  o.env = {{"TORVO_LOG_PATH", "envlogs"}};
  r = e2e::Run(o);
  EXPECT_NE(r.Log(0, "filelogs").find("torvo build: "), std::string::npos);
  EXPECT_EQ(r.Log(0, "envlogs"), "");
}

// Words that replace the session when they come first: the version, and
// the bench, whose last line is the node total and speed as distributed
// testers read them. Neither prints the Xboard start line.
TEST(CommandLine, StandaloneWords) {
  const std::string version = std::string("Torvo ") + version_text + "\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;  // the whole standard output, when not empty
    std::string err;  // a piece of standard error
    int status;
  } cases[] = {
      {{"--version"}, version, "", 0},
      {{"-v"}, version, "", 0},
      {{"bench", "0"}, "", "bench: the depth must be a whole number from 1 to 31, not \"0\"", 2},
      {{"bench", "32"}, "", "bench: the depth must be a whole number from 1 to 31", 2},
      {{"bench", "x"}, "", "bench: the depth must be a whole number from 1 to 31, not \"x\"", 2},
      {{"bench", "2", "3"}, "", "usage: torvo bench [depth]", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    Options o;
    o.args = c.args;
    const Result r = e2e::Run(o);
    EXPECT_EQ(r.out, c.out);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_FALSE(HasLogFile(r));
  }
  // Elsewhere on the line -v is an unknown option, skipped as before.
  Result r = RunWith({"-xlog", "-v"});
  EXPECT_NE(r.out.find(kBanner), std::string::npos) << r.out;
}

TEST(CommandLine, BenchTotalsItsPositions) {
  Options o;
  o.args = {"bench", "3"};
  const Result r = e2e::Run(o);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // One line a position (a mate found early ends it before depth 3), the
  // sum of their nodes on the last line.
  const std::regex position("Position +[0-9]+/([0-9]+) +depth +[1-3] +nodes +([0-9]+) ");
  long long sum = 0;
  int lines = 0, count = 0;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), position); it != std::sregex_iterator(); ++it) {
    sum += std::stoll((*it)[2]);
    count = std::stoi((*it)[1]);
    ++lines;
  }
  EXPECT_GT(lines, 20);
  EXPECT_EQ(lines, count);
  std::smatch last;
  ASSERT_TRUE(std::regex_search(r.out, last, std::regex("\n([0-9]+) nodes ([0-9]+) nps\n$"))) << r.out;
  EXPECT_EQ(std::stoll(last[1]), sum);
  EXPECT_GT(std::stoll(last[2]), 0);
  EXPECT_EQ(r.out.find("feature done=0"), std::string::npos);
}
