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
  // Without storage the strings die when this function returns, so a caller may then look only at
  // settings that hold no pointer into argv. A caller that reads such a pointer afterwards has to
  // pass storage, whose old contents are replaced by the new words.
  std::vector<std::string> local;
  std::vector<std::string>& args = storage ? *storage : local;
  args = std::move(words);
  // The program name takes index 0, as in a real argv, so the caller's words start at index 1. It
  // has to go in before the pointers are taken: inserting moves the strings, and a short string
  // keeps its characters inside the object, so pointers from before the insertion would go stale.
  args.insert(args.begin(), "torvo");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // The closing null pointer is part of the argv convention but not of the count: for {"-log",
  // "on"} argv holds four pointers while args.size() passes 3.
  argv.push_back(nullptr);
  // What the parser prints is captured only to keep it out of the test log, and is then dropped.
  // Tests that check the text build argv themselves, because GoogleTest allows one stdout capture
  // at a time and a second one around this call would abort.
  testing::internal::CaptureStdout();
  std::optional<int> r = ParseCommandLine(int(args.size()), argv.data());
  testing::internal::GetCapturedStdout();
  return r;
}

// Turns an absent setting into a marker so that tables can hold plain strings. A setting that is
// present but empty still compares as different from an absent one.
std::string OrNone(const std::optional<std::string>& s) { return s ? *s : "<none>"; }

}  // namespace

// The rows fix how options combine. A repeated option takes its last value: two -book options
// leave b.bin, and kibitz followed by Quiet ends at 0. The -x forms win in either order, so -xlog
// before "-log on" still leaves logging off. Values ignore case, and "offline" is enough to switch
// logging off.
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
      {{"-ics", "kibitz", "-ics", "Quiet"}, "<none>", "<none>", true, 0, false},
      {{"-xboard"}, "<none>", "<none>", true, 0, true},
  };
  for (const Case& c : cases) {
    // The settings are globals that outlive a parse, so each row starts from the defaults. Without
    // this, b.bin from one row would still be set in the next, which expects no book.
    ResetFrontEnd();
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    // An empty result means that start-up may go on; a number would be the exit status to stop
    // with. The row's words, joined by spaces, label each failure because the loop shares the same
    // check lines.
    EXPECT_EQ(Parse(c.args), std::nullopt) << name;
    EXPECT_EQ(OrNone(book_file), c.book) << name;
    EXPECT_EQ(OrNone(tb_path), c.tb) << name;
    EXPECT_EQ(logging, c.logging) << name;
    EXPECT_EQ(ics_mode, c.ics) << name;
    EXPECT_EQ(xboard_mode, c.xboard) << name;
    // No row sets show_pv directly: -xboard is expected to turn it off along with turning
    // xboard_mode on, and in the other rows it stays on.
    EXPECT_EQ(show_pv, !c.xboard) << name;
  }
  ResetFrontEnd();
}

// A value an option cannot take stops the program with status 2 and the
// option's message; the setting keeps its value.
TEST(CommandLineSettings, RefusedValuesStopWithStatusTwo) {
  // A missing value and a wrong one give the same message, so one text serves all the -ics rows.
  // The comparison is exact, including the leading and trailing newlines.
  const std::string ics_message =
      "\nERROR: the format for the -ics option is\n\n  -ics [kibitz|whisper|quiet(default)]\n";
  const std::string log_message = "\nERROR: the format for the -log option is -log [on|off]\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-ics"}, ics_message},
      {{"-ics", "loud"}, ics_message},
      {{"-ics", "-xboard"}, ics_message},
      {{"-ics", "whisper", "-ics", "maybe"}, ics_message},
      {{"-log"}, log_message},
      {{"-log", "maybe"}, log_message},
      {{"-log", "-xboard"}, log_message},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    ResetFrontEnd();
    // The argv is built here and not through Parse, which throws away the printed text this test
    // compares. The strings stay in storage for the whole row, so the pointers in argv are good
    // until the checks are done.
    std::vector<std::string> storage = c.args;
    storage.insert(storage.begin(), "torvo");
    std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    const std::optional<int> stop = ParseCommandLine(int(storage.size()), argv.data());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(stop, 2) << name;
    EXPECT_EQ(printed, c.message) << name;
    // The refused value changed nothing; an earlier good one stays.
    EXPECT_EQ(ics_mode, c.args.size() > 2 ? 2 : 0) << name;
    EXPECT_TRUE(logging) << name;
    // In "-ics -xboard" and "-log -xboard" the second word is taken as the value of the first and
    // refused. It must not also act as an option of its own, so xboard_mode stays off.
    EXPECT_FALSE(xboard_mode) << name;
  }
  ResetFrontEnd();
}

// Seconds must be a whole, non-negative number with nothing after it. A leading plus sign or space
// is accepted, so "+5" gives 5 and " 12" gives 12. "12x", a negative number, an empty word and a
// number too large for an int all stop with status 2.
TEST(CommandLineSettings, TestOptionSeconds) {
  std::string in = (std::filesystem::temp_directory_path() / "torvo-settings-in.epd").string();
  std::string out = (std::filesystem::temp_directory_path() / "torvo-settings-out.res").string();
  // The temporary stream is closed at the end of this statement, so an empty input file exists on
  // disk before the first parse.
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
    // Parse has to be given storage here because test_input is read after it returns and may point
    // into these strings. With Parse's own local copy the comparison below would read freed
    // memory.
    std::vector<std::string> storage;
    EXPECT_EQ(Parse({"-test", in, out, c.seconds}, &storage), c.stop) << c.seconds;
    EXPECT_EQ(test_mode, !c.stop.has_value()) << c.seconds;
    // The value column counts only in accepted rows. The 0 in the refused rows is a filler and is
    // not compared with anything.
    if (!c.stop) {
      EXPECT_EQ(test_seconds, c.value);
      EXPECT_STREQ(test_input, in.c_str());
    }
  }
  ResetFrontEnd();
  std::remove(in.c_str());
  std::remove(out.c_str());
}

// Help wins over what follows it: the last word, -book, has no value, yet the status is 0 and the
// output is exactly the usage text. Status 0 tells help apart from a refused value, which gives 2.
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

// Feeds text to the reader through a real file, since ReadConfigFile takes a path. The process id
// in the name keeps test processes running side by side from overwriting each other's file. Only
// the printed text is returned; the settings are left in the globals for the caller to check.
ConfigRun ReadConfigText(const std::string& text) {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("torvo-config-" + std::to_string(::getpid()) + ".rc"))
                         .string();
  // The unnamed stream flushes and closes at the end of this line. A named one would still be open
  // during the read, and the reader could find an empty file.
  std::ofstream(path) << text;
  testing::internal::CaptureStdout();
  ReadConfigFile(path.c_str());
  ConfigRun r{testing::internal::GetCapturedStdout()};
  std::remove(path.c_str());
  return r;
}

}  // namespace

// Keys ignore case, treat "-" and "_" alike and may be followed by "=". A table size becomes a
// power of two, rounded down: 1m gives 16, 8m gives 19, and 2047m gives 26, just as 1024m would.
// Tiny sizes are raised to a minimum: eval-hash 32m gives 21, so 1kb would scale to 6, but 16 is
// expected. For a repeated size the last line wins, whereas "use-opening-book false" holds even
// when true follows.
TEST(ConfigFile, Keys) {
  struct Case {
    std::string text;
    std::function<void()> before;  // settings from earlier sources
    // Returns a bool and contains no test assertion, so the loop can report a failure with the
    // row's text. Exact comparison of the float settings works because 1.5 and -2.0 have exact
    // binary forms.
    std::function<bool()> check;
    std::vector<std::string> messages;  // printed pieces; none when empty
  } cases[] = {
      {"TB_PATH = /tb\n", [] {}, [] { return tb_path == "/tb"; }, {}},
      {"tb-path=/a:/b\n", [] {}, [] { return tb_path == "/a:/b"; }, {}},
      {"strength 1350\n", [] {}, [] { return engine.level_on && engine.level_elo == 1350; }, {}},
      {"Strength = off\n", [] { engine.level_on = true; }, [] { return !engine.level_on; }, {}},
      {"hash 64m\n", [] {}, [] { return engine.tt_exponent == 22; }, {}},
      {"hash 1m\n", [] {}, [] { return engine.tt_exponent == 16; }, {}},
      {"Hash=8M\n", [] {}, [] { return engine.tt_exponent == 19; }, {}},
      {"hash 2047m\n", [] {}, [] { return engine.tt_exponent == 26; }, {}},
      {"pawn-hash 1mb\n", [] {}, [] { return engine.pawn_exponent == 14; }, {}},
      {"pawn_hash 1kb\n", [] {}, [] { return engine.pawn_exponent == 8; }, {}},
      {"eval-hash 32m\n", [] {}, [] { return engine.eval_exponent == 21; }, {}},
      {"eval-hash 1kb\n", [] {}, [] { return engine.eval_exponent == 16; }, {}},
      {"threads 2\n", [] { SetSearchThreads(1); },
       [] {
         // The result is stored before the thread count is put back, since SetSearchThreads(1)
         // changes the very field being compared. Resetting inside the check keeps later rows on
         // one thread. The minimum covers a machine where MaxSearchThreads() is 1.
         const bool ok = engine.threads == std::min(2, MaxSearchThreads());
         SetSearchThreads(1);
         return ok;
       },
       {}},
      {"tb-cache 16m\n", [] {}, [] { return engine.tb_cache_size == 16777216; }, {}},
      {"# hash 8m\n", [] {}, [] { return engine.tt_exponent == 20; }, {}},
      {"   \n\n#\n", [] {}, [] { return engine.tt_exponent == 20; }, {}},
      {"unknown-key 5\nhash 8m\n", [] {}, [] { return engine.tt_exponent == 19; }, {}},
      {"hash 8m\nhash 64m\n", [] {}, [] { return engine.tt_exponent == 22; }, {}},
      {"resignation-cutoff 9\n", [] {}, [] { return engine.resign_threshold == 9000; }, {}},
      {"resignation-cutoff 3\n", [] {}, [] { return engine.resign_threshold == 3000; }, {}},
      {"king-safety-scalar 150\n", [] {}, [] { return engine.king_safety_scale == 1.5f; }, {}},
      {"king-safety-scalar -200\n", [] {}, [] { return engine.king_safety_scale == -2.0f; }, {}},
      {"opening-style FREQ\n", [] {}, [] { return engine.book_style == 2; }, {}},
      {"opening-style randomly\n", [] {}, [] { return engine.book_style == 3; }, {}},
      {"opening-style first\n", [] {}, [] { return engine.book_style == 4; }, {}},
      {"opening-style solid\n", [] { engine.book_style = 4; }, [] { return engine.book_style == 1; }, {}},
      {"pov-display Engine\n", [] {}, [] { return engine.pov_display == 2; }, {}},
      {"pov-display black\n", [] {}, [] { return engine.pov_display == 1; }, {}},
      {"pov-display PLAYER\n", [] {}, [] { return engine.pov_display == 3; }, {}},
      {"create-log false\nlog-path logs\n", [] {},
       [] { return !logging && !log_dir; }, {}},
      {"create-log falsehood\n", [] {}, [] { return !logging; }, {}},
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
    // Runs after the reset, which would otherwise wipe its values, and before the read, so that
    // the file's lines act on settings that an earlier source has already made.
    c.before();
    ConfigRun r = ReadConfigText(c.text);
    EXPECT_TRUE(c.check()) << c.text;
    std::string expected;
    // The pieces are joined and compared with the whole output, so their order matters and any
    // extra text fails. A row with no pieces therefore demands silence: "unknown-key 5" has to be
    // skipped without a word.
    for (const std::string& m : c.messages) expected += m;
    EXPECT_EQ(r.output, expected) << c.text;
  }
  ResetFrontEnd();
}

// A value that cannot be read is refused: the line's number and text, then
// the message of the command that sets the same thing (or the setting's
// own); the setting keeps its value.
TEST(ConfigFile, RefusedValues) {
  // The upper limit is asked of MaxSearchThreads() because it is part of the message; a fixed
  // number here could fail on another machine.
  const std::string threads_error = "\nERROR- The number of threads must be a whole number from 1 to " +
                                    std::to_string(MaxSearchThreads()) + ".\n       Search threads not altered.\n";
  // Unlike the other shared texts here, this one has no newline at its end, and the comparison is
  // exact. The others end in a newline and each report starts with one, so two refused threads
  // lines have a blank line between them.
  const std::string hash_kept = "\n       Hash table size not altered.";
  const std::string style_error =
      "\n<< ERROR- >> 2nd argument is incorrect.\n\nAcceptable styles: solid | freq | random | first\n";
  const std::string scale_error =
      "\nERROR- The king-safety scale must be a whole number from -200 to 200.\n       King-safety scale not altered.\n";
  const std::string cutoff_error =
      "\nERROR- The resignation cutoff must be a whole number of pawns from 3 to 50.\n"
      "       Resignation threshold not altered.\n";
  const std::string level_error =
      "\nERROR- The playing level must be off or a whole number of Elo from 800 to 1900.\n"
      "       Playing level not altered.\n";
  const std::string pov_error =
      "\nERROR- The point of view must be black, engine or player.\n       Score display not altered.\n";
  struct Case {
    std::string text;
    std::function<void()> before;  // the value that must stay
    // Where before is empty this compares with a default, such as 20 for tt_exponent or 7000 for
    // resign_threshold, so changing a default means changing these rows. Where before plants
    // another value, such as book_style 3, the row also shows that a refusal does not fall back to
    // the default. Some rows check as well that a good line next to the refused one took effect.
    std::function<bool()> unchanged;
    std::string message;
  } cases[] = {
      {"hash 99999999999m\n", [] {}, [] { return engine.tt_exponent == 20; },
       "\nConfiguration file line 1: hash 99999999999m\nERROR- Value entered was not correct." + hash_kept},
      {"# sizes\n\nhash -5\n", [] {}, [] { return engine.tt_exponent == 20; },
       "\nConfiguration file line 3: hash -5\nERROR- Value entered was not correct." + hash_kept},
      {"hash 5\n", [] {}, [] { return engine.tt_exponent == 20; },
       "\nConfiguration file line 1: hash 5\nERROR- Value entered was not correct." + hash_kept},
      {"hash 1024k\n", [] {}, [] { return engine.tt_exponent == 20; },
       "\nConfiguration file line 1: hash 1024k\nERROR- Value entered was not correct." + hash_kept},
      {"hash 100\n", [] {}, [] { return engine.tt_exponent == 20; },
       "\nConfiguration file line 1: hash 100\nERROR- Requested value is too small." + hash_kept},
      {"hash = 2048m\n", [] {}, [] { return engine.tt_exponent == 20; },
       "\nConfiguration file line 1: hash = 2048m\nERROR- Requested value is too large." + hash_kept},
      {"hash\n", [] {}, [] { return engine.tt_exponent == 20; },
       "\nConfiguration file line 1: hash\nERROR- Configuration file \"hash\" argument missing." + hash_kept},
      {"pawn-hash 1x\n", [] {}, [] { return engine.pawn_exponent == 18; },
       "\nConfiguration file line 1: pawn-hash 1x\nERROR- Value entered was not correct."
       "\n       Pawn hash table size not altered."},
      {"eval-hash 4g\n", [] {}, [] { return engine.eval_exponent == 20; },
       "\nConfiguration file line 1: eval-hash 4g\nERROR- Value entered was not correct."
       "\n       Evaluation hash table size not altered."},
      {"tb-cache 2048m\n", [] {}, [] { return engine.tb_cache_size == 8388608; },
       "\nConfiguration file line 1: tb-cache 2048m\nERROR- Requested value is too large."
       "\n       Tablebase cache size not altered."},
      {"threads 0\nthreads 2x\nthreads 9999\n", [] { SetSearchThreads(1); }, [] { return engine.threads == 1; },
       "\nConfiguration file line 1: threads 0" + threads_error + "\nConfiguration file line 2: threads 2x" +
           threads_error + "\nConfiguration file line 3: threads 9999" + threads_error},
      {"opening-style foo\n", [] { engine.book_style = 3; }, [] { return engine.book_style == 3; },
       "\nConfiguration file line 1: opening-style foo" + style_error},
      {"king-safety-scalar 5000\n", [] { engine.king_safety_scale = 0.5f; },
       [] { return engine.king_safety_scale == 0.5f; },
       "\nConfiguration file line 1: king-safety-scalar 5000" + scale_error},
      {"king-safety-scalar 1.5\n", [] { engine.king_safety_scale = 0.5f; },
       [] { return engine.king_safety_scale == 0.5f; },
       "\nConfiguration file line 1: king-safety-scalar 1.5" + scale_error},
      {"resignation-cutoff 60\n", [] {}, [] { return engine.resign_threshold == 7000; },
       "\nConfiguration file line 1: resignation-cutoff 60" + cutoff_error},
      {"resignation-cutoff 2\n", [] {}, [] { return engine.resign_threshold == 7000; },
       "\nConfiguration file line 1: resignation-cutoff 2" + cutoff_error},
      {"pov-display sideways\n", [] { engine.pov_display = 2; }, [] { return engine.pov_display == 2; },
       "\nConfiguration file line 1: pov-display sideways" + pov_error},
      {"pov-display players\n", [] {}, [] { return engine.pov_display == 0; },
       "\nConfiguration file line 1: pov-display players" + pov_error},
      // Neither true nor false: the feature is neither switched on nor off.
      {"use-tb maybe\ntb-path /tb\n", [] {}, [] { return tb_path == "/tb"; },
       "\nConfiguration file line 1: use-tb maybe\nERROR- The value of \"use-tb\" must be true or false."
       "\n       Tablebase use not altered.\n"},
      {"create-log no\nlog-path /tmp\n", [] {}, [] { return logging && log_dir == "/tmp"; },
       "\nConfiguration file line 1: create-log no\nERROR- The value of \"create-log\" must be true or false."
       "\n       Logging not altered.\n"},
      {"use-opening-book yes\n", [] { book_file = "env.bin"; }, [] { return book_file == "env.bin"; },
       "\nConfiguration file line 1: use-opening-book yes\nERROR- The value of \"use-opening-book\" must be "
       "true or false.\n       Book use not altered.\n"},
      {"strength 5000\nstrength weak\n", [] { engine.level_elo = 1200; },
       [] { return !engine.level_on && engine.level_elo == 1200; },
       "\nConfiguration file line 1: strength 5000" + level_error + "\nConfiguration file line 2: strength weak" +
           level_error},
      // A refused line changes nothing for the lines after it.
      {"threads 0\nhash 8m\n", [] { SetSearchThreads(1); },
       [] { return engine.threads == 1 && engine.tt_exponent == 19; },
       "\nConfiguration file line 1: threads 0" + threads_error},
  };
  for (const Case& c : cases) {
    ResetFrontEnd();
    c.before();
    const ConfigRun r = ReadConfigText(c.text);
    EXPECT_TRUE(c.unchanged()) << c.text;
    EXPECT_EQ(r.output, c.message) << c.text;
  }
  // Leaves one search thread for the tests that follow, whatever the threads rows did.
  SetSearchThreads(1);
  ResetFrontEnd();
}

// The long line has 608 characters: 8 for "tb-path " and 600 for the value. The first 511 are
// used, which leaves 503 of the value, and the other 97 are dropped without spoiling the line
// after it.
TEST(ConfigFile, LongLinesAreCut) {
  ResetFrontEnd();
  // The value is cut at 511 characters of line: "tb-path " + 503 characters.
  std::string value(600, 'p');
  ReadConfigText("tb-path " + value + "\nhash 8m\n");
  // Stops the test when no path was set, since the next line dereferences it.
  ASSERT_TRUE(tb_path);
  EXPECT_EQ(tb_path->size(), 503u);
  EXPECT_EQ(engine.tt_exponent, 19);
  ResetFrontEnd();
}

// The directory does not exist, so the open fails. The reader is expected to report the path, with
// no newline at the end, and return to its caller.
TEST(ConfigFile, UnopenableFile) {
  ResetFrontEnd();
  testing::internal::CaptureStdout();
  ReadConfigFile("/nonexistent/torvo.rc");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nUnable to open configuration file: /nonexistent/torvo.rc");
}
