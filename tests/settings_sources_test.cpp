// Where the start-up settings come from: the options' effects on the
// settings, and every key of the configuration file with its messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/config.h"
#include "console/startup.h"
#include "engine/search_threads.h"
#include "frontend_fixture.h"

namespace {

// Runs ParseCommandLine on a writable copy of the words; the copy lives as
// long as the test's `storage`, since the settings may point into it.
std::optional<int> Parse(std::vector<std::string> words,
                         std::vector<std::string>* storage = nullptr) {
  std::vector<std::string> local;
  std::vector<std::string>& args = storage ? *storage : local;
  args = std::move(words);
  args.insert(args.begin(), "torvo");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  std::optional<int> r = ParseCommandLine(int(args.size()), argv.data());
  testing::internal::GetCapturedStdout();
  return r;
}

std::string OrNone(const std::optional<std::string>& s) { return s ? *s : "<none>"; }

}  // namespace

TEST(CommandLineSettings, EffectsOnTheSettings) {
  struct Case {
    std::vector<std::string> args;
    std::string book, tb;
    bool logging;
    int ics;
    bool xboard;
  } cases[] = {
      {{}, "<none>", "<none>", true, 0, false},
      {{"-book", "a.bin"}, "a.bin", "<none>", true, 0, false},
      {{"-book", "a.bin", "-book", "b.bin"}, "b.bin", "<none>", true, 0, false},
      // After -xbook the -book word alone is skipped; a.bin is then an
      // ordinary argument.
      {{"-xbook", "-book", "a.bin"}, "<none>", "<none>", true, 0, false},
      {{"-book", "a.bin", "-xbook"}, "<none>", "<none>", true, 0, false},
      {{"-egtb", "/tb:/tb2"}, "<none>", "/tb:/tb2", true, 0, false},
      {{"-egtb", "/tb", "-xegtb"}, "<none>", "<none>", true, 0, false},
      {{"-log", "on"}, "<none>", "<none>", true, 0, false},
      {{"-log", "offline"}, "<none>", "<none>", false, 0, false},
      {{"-xlog", "-log", "on"}, "<none>", "<none>", false, 0, false},
      {{"-ics", "KIBITZ"}, "<none>", "<none>", true, 1, false},
      {{"-ics", "whisper"}, "<none>", "<none>", true, 2, false},
      {{"-ics", "loud"}, "<none>", "<none>", true, 0, false},
      // The -ics argument is consumed whatever it is.
      {{"-ics", "-xboard"}, "<none>", "<none>", true, 0, false},
      {{"-xboard"}, "<none>", "<none>", true, 0, true},
      // A missing -ics argument ends the parse, but the -x options still apply.
      {{"-xlog", "-ics"}, "<none>", "<none>", false, 0, false},
  };
  for (const Case& c : cases) {
    ResetFrontEnd();
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    EXPECT_EQ(Parse(c.args), std::nullopt) << name;
    EXPECT_EQ(OrNone(book_file), c.book) << name;
    EXPECT_EQ(OrNone(tb_path), c.tb) << name;
    EXPECT_EQ(logging, c.logging) << name;
    EXPECT_EQ(ics_mode, c.ics) << name;
    EXPECT_EQ(xboard_mode, c.xboard) << name;
    EXPECT_EQ(show_pv, !c.xboard) << name;
  }
  ResetFrontEnd();
}

TEST(CommandLineSettings, TestOptionSeconds) {
  std::string in = (std::filesystem::temp_directory_path() / "torvo-settings-in.epd").string();
  std::string out = (std::filesystem::temp_directory_path() / "torvo-settings-out.res").string();
  std::ofstream(in) << "";
  struct Case {
    std::string seconds;
    std::optional<int> stop;
    int value;
  } cases[] = {{"+5", std::nullopt, 5}, {" 12", std::nullopt, 12}, {"0", std::nullopt, 0},
               {"12x", 2, 0},           {"-5", 2, 0},             {"", 2, 0},
               {"99999999999999999999", 2, 0}};
  for (const Case& c : cases) {
    ResetFrontEnd();
    std::vector<std::string> storage;
    EXPECT_EQ(Parse({"-test", in, out, c.seconds}, &storage), c.stop) << c.seconds;
    EXPECT_EQ(test_mode, !c.stop.has_value()) << c.seconds;
    if (!c.stop) {
      EXPECT_EQ(test_seconds, c.value);
      EXPECT_STREQ(test_input, in.c_str());
    }
  }
  ResetFrontEnd();
  std::remove(in.c_str());
  std::remove(out.c_str());
}

TEST(CommandLineSettings, HelpStopsWithStatusZero) {
  ResetFrontEnd();
  testing::internal::CaptureStdout();
  std::string words[] = {"torvo", "-help", "-book"};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
  EXPECT_EQ(ParseCommandLine(3, argv), 0);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, UsageText("torvo"));
  EXPECT_EQ(printed.substr(printed.size() - 2), "\n\n");
}

namespace {

struct ConfigRun {
  std::string output;
};

ConfigRun ReadConfigText(const std::string& text) {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("torvo-config-" + std::to_string(::getpid()) + ".rc"))
                         .string();
  std::ofstream(path) << text;
  testing::internal::CaptureStdout();
  ReadConfigFile(path.c_str());
  ConfigRun r{testing::internal::GetCapturedStdout()};
  std::remove(path.c_str());
  return r;
}

}  // namespace

TEST(ConfigFile, Keys) {
  struct Case {
    std::string text;
    std::function<void()> before;  // settings from earlier sources
    std::function<bool()> check;
    std::vector<std::string> messages;  // printed pieces; none when empty
  } cases[] = {
      {"TB_PATH = /tb\n", [] {}, [] { return tb_path == "/tb"; }, {}},
      {"tb-path=/a:/b\n", [] {}, [] { return tb_path == "/a:/b"; }, {}},
      {"hash 64m\n", [] {}, [] { return engine.tt_exponent == 22; }, {}},
      {"hash 1m\n", [] {}, [] { return engine.tt_exponent == 16; }, {}},
      {"Hash=8M\n", [] {}, [] { return engine.tt_exponent == 19; }, {}},
      {"hash 5\n", [] {}, [] { return engine.tt_exponent == 20; }, {}},
      {"hash 1024k\n", [] {}, [] { return engine.tt_exponent == 20; }, {}},
      {"hash 2047m\n", [] {}, [] { return engine.tt_exponent == 26; }, {}},
      {"hash 2048m\n", [] {}, [] { return engine.tt_exponent == 20; }, {}},
      {"hash\n", [] {}, [] { return engine.tt_exponent == 20; }, {}},
      {"pawn-hash 1mb\n", [] {}, [] { return engine.pawn_exponent == 14; }, {}},
      {"pawn_hash 1kb\n", [] {}, [] { return engine.pawn_exponent == 8; }, {}},
      {"eval-hash 32m\n", [] {}, [] { return engine.eval_exponent == 21; }, {}},
      {"eval-hash 1kb\n", [] {}, [] { return engine.eval_exponent == 16; }, {}},
      {"threads 2\n", [] { SetSearchThreads(1); },
       [] {
         const bool ok = engine.threads == std::min(2, MaxSearchThreads());
         SetSearchThreads(1);
         return ok;
       },
       {}},
      {"threads 0\nthreads 2x\nthreads 99999\n", [] { SetSearchThreads(1); }, [] { return engine.threads == 1; }, {}},
      {"tb-cache 16m\n", [] {}, [] { return engine.tb_cache_size == 16777216; }, {}},
      {"tb-cache 2048m\n", [] {}, [] { return engine.tb_cache_size == 8388608; }, {}},
      {"# hash 8m\n", [] {}, [] { return engine.tt_exponent == 20; }, {}},
      {"   \n\n#\n", [] {}, [] { return engine.tt_exponent == 20; }, {}},
      {"unknown-key 5\nhash 8m\n", [] {}, [] { return engine.tt_exponent == 19; }, {}},
      {"hash 8m\nhash 64m\n", [] {}, [] { return engine.tt_exponent == 22; }, {}},
      {"resignation-cutoff 60\n", [] {}, [] { return engine.resign_threshold == 7000; }, {}},
      {"resignation-cutoff 9\n", [] {}, [] { return engine.resign_threshold == 9000; }, {}},
      {"resignation-cutoff 3\n", [] {}, [] { return engine.resign_threshold == 3000; }, {}},
      {"resignation-cutoff 2\n", [] {}, [] { return engine.resign_threshold == 7000; }, {}},
      {"king-safety-scalar 150\n", [] {}, [] { return engine.king_safety_scale == 1.5f; }, {}},
      {"king-safety-scalar -200\n", [] {}, [] { return engine.king_safety_scale == -2.0f; }, {}},
      {"king-safety-scalar 250\n", [] { engine.king_safety_scale = 0.5f; },
       [] { return engine.king_safety_scale == 1.25f; }, {}},
      {"king-safety-scalar 1.5\n", [] { engine.king_safety_scale = 0.5f; },
       [] { return engine.king_safety_scale == 0.5f; }, {}},
      {"opening-style FREQ\n", [] {}, [] { return engine.book_style == 2; }, {}},
      {"opening-style randomly\n", [] {}, [] { return engine.book_style == 3; }, {}},
      {"opening-style first\n", [] {}, [] { return engine.book_style == 4; }, {}},
      {"opening-style solid\n", [] { engine.book_style = 4; }, [] { return engine.book_style == 1; }, {}},
      {"opening-style best\n", [] {}, [] { return engine.book_style == 1; }, {}},
      {"pov-display Engine\n", [] {}, [] { return engine.pov_display == 2; }, {}},
      {"pov-display black\n", [] {}, [] { return engine.pov_display == 1; }, {}},
      {"pov-display PLAYER\n", [] {}, [] { return engine.pov_display == 3; }, {}},
      {"pov-display players\n", [] {}, [] { return engine.pov_display == 0; }, {}},
      {"create-log false\nlog-path logs\n", [] {},
       [] { return !logging && !log_dir; }, {}},
      {"create-log falsehood\n", [] {}, [] { return !logging; }, {}},
      {"create-log no\nlog-path /tmp\n", [] {}, [] { return logging && log_dir == "/tmp"; }, {}},
      {"create-log\n", [] { log_dir = "/env"; }, [] { return !logging && !log_dir; },
       {"\nERROR- Configuration file \"create-log\" argument missing.",
        "\n       No log file will be created\n"}},
      {"log-path\n", [] {}, [] { return logging && !log_dir; },
       {"\nERROR- Configuration file \"log-path\" argument missing.",
        "\n       The log will be saved in the current working dir.\n"}},
      {"create-log true\n", [] { log_dir = "/env"; }, [] { return logging && log_dir == "/env"; },
       {"\nERROR- Configuration file problem.  The \"create-log\"",
        "\n       variable was set to true, but no log path was supplied.",
        "\n       The log file will be saved to the local directory.\n"}},
      {"use-opening-book true\nopening-book b.bin\n", [] {}, [] { return book_file == "b.bin"; }, {}},
      {"use-opening-book false\n", [] { book_file = "env.bin"; }, [] { return !book_file; }, {}},
      {"use-opening-book false\nuse-opening-book true\nopening-book b.bin\n", [] {},
       [] { return !book_file; }, {}},
      {"use-opening-book\n", [] { book_file = "env.bin"; }, [] { return !book_file; },
       {"\nERROR- Configuration file \"use-opening-book\" arg missing.",
        "\n       No opening book will be loaded.\n"}},
      {"opening-book\n", [] { book_file = "env.bin"; }, [] { return !book_file; },
       {"\nERROR- Configuration file \"opening-book\" arg missing.",
        "\n       No opening book will be loaded.\n"}},
      {"use-opening-book true\n", [] { book_file = "env.bin"; },
       [] { return book_file == "env.bin"; },
       {"\nERROR- Configuration file problem.  The \"use-opening-book\"",
        "\n       variable was set to true, but no book path was supplied.",
        "\n       No opening book will be loaded.\n"}},
      {"Use_TB false\n", [] { tb_path = "/env"; }, [] { return !tb_path; }, {}},
      {"use-tb\n", [] { tb_path = "/env"; }, [] { return !tb_path; },
       {"\nERROR- Configuration file \"use-tb\" argument missing.",
        "\n       Tablebases will NOT be used.\n"}},
      {"tb-path\n", [] { tb_path = "/env"; }, [] { return !tb_path; },
       {"\nERROR- Configuration file \"tb-path\" argument missing.",
        "\n       Tablebases will NOT be used.\n"}},
      // The environment's path does not count as given by the file.
      {"use-tb true\n", [] { tb_path = "/env"; }, [] { return tb_path == "/env"; },
       {"\nERROR- Configuration file problem.  The \"use-tb\" variable",
        "\n       was set to true, but no EGTB path was supplied.",
        "\n       Endgame tablebases will NOT be loaded.\n"}},
  };
  for (const Case& c : cases) {
    ResetFrontEnd();
    c.before();
    ConfigRun r = ReadConfigText(c.text);
    EXPECT_TRUE(c.check()) << c.text;
    std::string expected;
    for (const std::string& m : c.messages) expected += m;
    EXPECT_EQ(r.output, expected) << c.text;
  }
  ResetFrontEnd();
}

TEST(ConfigFile, LongLinesAreCut) {
  ResetFrontEnd();
  // The value is cut at 511 characters of line: "tb-path " + 503 characters.
  std::string value(600, 'p');
  ReadConfigText("tb-path " + value + "\nhash 8m\n");
  ASSERT_TRUE(tb_path);
  EXPECT_EQ(tb_path->size(), 503u);
  EXPECT_EQ(engine.tt_exponent, 19);
  ResetFrontEnd();
}

TEST(ConfigFile, UnopenableFile) {
  ResetFrontEnd();
  testing::internal::CaptureStdout();
  ReadConfigFile("/nonexistent/torvo.rc");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nUnable to open configuration file: /nonexistent/torvo.rc");
}
