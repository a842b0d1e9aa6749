// The input reader and the command processor: chunked reading, the "?" and
// "." lines, blank lines, the queue shared with the commands that wait for a
// line, unknown words, long lines and the help pager.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "command_runs.h"
#include "e2e.h"
#include "frontend_fixture.h"

namespace {

// A pipe whose write end the test fills before ReadInput reads it.
struct Pipe {
  int fd[2];
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    close(fd[0]);
    if (fd[1] >= 0) close(fd[1]);
  }
  void Write(const std::string& s) { ASSERT_EQ(write(fd[1], s.data(), s.size()), ssize_t(s.size())); }
  void Close() {
    close(fd[1]);
    fd[1] = -1;
  }
};

std::vector<std::string> DrainCommands() {
  std::vector<std::string> lines;
  while (std::optional<std::string> l = TakeCommandLine()) lines.push_back(*l);
  return lines;
}

e2e::Result RunConsole(const std::string& input) {
  e2e::Options o;
  o.input = input;
  return e2e::Run(o);
}

const char kUnknown3[] =
    "\n\nERROR- Unrecognized command(3)\nType 'help' to see a list of the supported commands.\n";

}  // namespace

TEST(ReadInput, SplitsChunksIntoLinesAndReportsSignals) {
  struct Case {
    std::string text;
    int result;
    std::vector<std::string> commands;
  } cases[] = {
      {"time 3000\notim 2900\ne4\n", 0, {"time 3000", "otim 2900", "e4"}},
      {"?\n", INPUT_MOVE_NOW, {}},
      {".\n", INPUT_STATUS, {}},
      {"?\n.\n", INPUT_STATUS, {}},
      {".\n?\n", INPUT_MOVE_NOW, {}},
      {"sd 5\n?\nst 3\n", INPUT_MOVE_NOW, {"sd 5", "st 3"}},
      {"\n\n   \n", 0, {"   "}},
      {"?x\n ?\n", 0, {"?x", " ?"}},
      {std::string(100, 'a') + "\n", 0, {std::string(100, 'a')}},
      {std::string(300, 'b') + "\nc\n", 0, {std::string(300, 'b'), "c"}},
  };
  for (const Case& c : cases) {
    ResetInput();
    Pipe p;
    p.Write(c.text);
    EXPECT_EQ(ReadInput(p.fd[0]), c.result) << c.text;
    EXPECT_EQ(DrainCommands(), c.commands) << c.text;
  }
}

TEST(ReadInput, LineSplitAcrossWritesIsReassembled) {
  ResetInput();
  Pipe p;
  // The first chunk ends in the middle of a line; reading goes on until the
  // line's newline has arrived.
  p.Write("sd 5\nhel");
  ASSERT_EQ(fcntl(p.fd[0], F_GETFL) & O_NONBLOCK, 0);
  pid_t child = fork();
  if (child == 0) {
    usleep(50000);
    ssize_t n = write(p.fd[1], "p st\n", 5);
    _exit(n == 5 ? 0 : 1);
  }
  EXPECT_EQ(ReadInput(p.fd[0]), 0);
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"sd 5", "help st"}));
  int status = 0;
  waitpid(child, &status, 0);
}

TEST(ReadInput, OverlongLinesAreCut) {
  ResetInput();
  Pipe p;
  // More than a pipe holds: a writer feeds it while the reader drains it.
  const std::string huge =
      std::string(300000, 'x') + "\nsd 5\n" + std::string(kMaxInputLineLength + 1000, '?') + "\n";
  pid_t child = fork();
  if (child == 0) {
    size_t at = 0;
    while (at < huge.size()) {
      const ssize_t n = write(p.fd[1], huge.data() + at, huge.size() - at);
      if (n <= 0) _exit(1);
      at += size_t(n);
    }
    _exit(0);
  }
  p.Close();  // the child holds its own write end
  while (!InputEnded()) ReadInput(p.fd[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
  std::vector<std::string> lines;
  while (std::optional<std::string> l = NextInputLine()) lines.push_back(*l);
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(kMaxInputLineLength, 'x'), "sd 5",
                                             std::string(kMaxInputLineLength, '?')}));
  ResetInput();
}

TEST(ReadInput, QuestionMarkAtAChunkEndIsNotASignalUnlessTheLineEnds) {
  ResetInput();
  Pipe p;
  // 78 characters, a newline and "?" fill the first 80-byte chunk; the next
  // chunk continues the "?" line, so it is no signal.
  std::string first(78, 'x');
  p.Write(first + "\n?" + "y\n");
  EXPECT_EQ(ReadInput(p.fd[0]), 0);
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{first, "?y"}));
}

TEST(ReadInput, WaitingReadersSeeEveryLineInOrder) {
  ResetInput();
  Pipe p;
  // An edit-mode style exchange sent in one piece: the command takes its
  // line, the lines after it (blank, "?" and "." included) are for the
  // command that waits for lines.
  p.Write("edit\n#\n\nPa2\n?\n.\nsd 5\n");
  p.Close();
  ReadInput(p.fd[0]);
  EXPECT_EQ(TakeCommandLine(), "edit");
  for (const char* expected : {"#", "", "Pa2", "?", "."}) EXPECT_EQ(NextInputLine(), expected);
  EXPECT_EQ(TakeCommandLine(), "sd 5");
  // At the end of input the waiting reader gets nothing instead of blocking.
  EXPECT_EQ(ReadInput(p.fd[0]), 0);
  EXPECT_TRUE(InputEnded());
  EXPECT_EQ(NextInputLine(), std::nullopt);
  EXPECT_EQ(InputAvailable(), 0);
  ResetInput();
}

TEST(ReadInput, EndOfInputCompletesTheLastLine) {
  ResetInput();
  Pipe p;
  p.Write("sd 5\nst 3");
  p.Close();
  EXPECT_EQ(ReadInput(p.fd[0]), 0);
  EXPECT_TRUE(InputEnded());
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"sd 5", "st 3"}));
  ResetInput();
}

TEST(Commands, SeveralCommandsInOneReadRunInOrder) {
  // One write: the unknown word ends the first batch; the lines after it run
  // in the next round.
  e2e::Result r = RunConsole("time 3000\notim 2900\nst 7\nfoo\nsd 40\nquit\n");
  size_t st = r.out.find("\nTime/Move= 6.81 seconds\n");
  size_t unknown = r.out.find(kUnknown3);
  size_t sd = r.out.find("\n ERROR-Please, enter a depth between 2-31\n");
  ASSERT_NE(st, std::string::npos) << r.out;
  ASSERT_NE(unknown, std::string::npos);
  ASSERT_NE(sd, std::string::npos);
  EXPECT_LT(st, unknown);
  EXPECT_LT(unknown, sd);
  EXPECT_EQ(r.exit_status, 0);
}

TEST(Commands, UnknownWordsAndUnbuiltCommands) {
  // Lookup is exact and case-sensitive; a command without a handler yet is
  // an unknown word.
  std::vector<std::string> lines = {"e5", "QUIT", "Help", "NOPOST", "xyzzy 1 2 3"};
  for (int i = 0; i < command_count; ++i)
    if (!command_table[i].handler) {
      lines.push_back(std::string(command_table[i].name) + " 1");
      break;
    }
  for (const std::string& line : lines) {
    e2e::Result r = RunConsole(line + "\nquit\n");
    EXPECT_EQ(e2e::CountOccurrences(r.out, kUnknown3), 1) << line;
  }
}

TEST(Commands, IgnoredLines) {
  // "?", "." and lines of blanks do nothing at the prompt; the log shows no
  // trace of "?" and ".".
  // The measured CPU speed differs from run to run.
  auto without_speed = [](std::string out) {
    const size_t at = out.find("Calculating CPU speed- ");
    if (at != std::string::npos) out.erase(at, out.find('\n', at) - at);
    return out;
  };
  e2e::Result plain = RunConsole("quit\n");
  for (const char* input : {"?\nquit\n", ".\nquit\n", "   \t \nquit\n", "\n\n\nquit\n"}) {
    e2e::Result r = RunConsole(input);
    EXPECT_EQ(without_speed(r.out), without_speed(plain.out)) << input;
    EXPECT_EQ(r.exit_status, 0);
  }
  // A command line is logged right after the prompt.
  e2e::Result r = RunConsole("?\n.\nquit\n");
  EXPECT_NE(r.Log(0).find("<1> quit "), std::string::npos) << r.Log(0);
  EXPECT_EQ(r.Log(0).find("> ? "), std::string::npos);
  EXPECT_EQ(r.Log(0).find("> . "), std::string::npos);
}

TEST(Commands, LongLines) {
  // 100 characters arrive in two chunks and are one line.
  std::string word(95, 'w');
  e2e::Result r = RunConsole("help " + word + "\nquit\n");
  EXPECT_NE(r.out.find("\n\nERROR- Unrecognized command.  Unable to provide help for << " + word +
                       " >>.\n"),
            std::string::npos);
  // Lines are cut at 511 characters.
  std::string longer(600, 'z');
  r = RunConsole("help " + longer + "\nquit\n");
  EXPECT_NE(r.out.find("<< " + std::string(506, 'z') + " >>"), std::string::npos);
  EXPECT_EQ(r.out.find(std::string(507, 'z')), std::string::npos);
  // More than 128 words: the rest is ignored, so sd sees far too many words
  // but at most 128 of them.
  std::string many = "sd";
  for (int i = 0; i < 200; ++i) many += " 5";
  r = RunConsole(many + "\nst 4\nquit\n");
  EXPECT_NE(r.out.find("\nCommand syntax is 'sd <DEPTH>' where <DEPTH> is"), std::string::npos);
  EXPECT_NE(r.out.find("\nTime/Move= 3.87 seconds\n"), std::string::npos);
  EXPECT_EQ(r.exit_status, 0);
}

// Input from a pipe sends no key presses: the pager shows everything without
// a prompt and takes no line, so the command after "help" runs.
TEST(Help, PagerTakesNoLineFromAPipe) {
  e2e::Result r = RunConsole("help perft\nperft 3\nquit\n");
  EXPECT_NE(r.out.find("8902"), std::string::npos) << r.out;
  r = RunConsole("help\nst 7\nquit\n");
  const CommandEntry* help = FindCommandRow("help");
  ASSERT_NE(help, nullptr);
  ASSERT_GT(help->help_count, 20);
  EXPECT_NE(r.out.find("\nThe supported commands:\n"), std::string::npos);
  EXPECT_NE(r.out.find(std::string("\n") + help->help_lines[help->help_count - 1]), std::string::npos);
  EXPECT_EQ(r.out.find("More..."), std::string::npos);
  EXPECT_EQ(r.out.find("Press 'enter'"), std::string::npos);
  EXPECT_NE(r.out.find("\nTime/Move= 6.81 seconds\n"), std::string::npos);
  EXPECT_EQ(r.exit_status, 0);
}

// On a terminal the pager pauses after every 20 lines and at the end, each
// pause taking one line; on a pipe it never pauses.
TEST(Help, PagerPromptsByLineCount) {
  struct Case {
    int lines;
    int more;
    int final_prompt;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {20, 0, 1}, {21, 1, 0}, {22, 1, 1},
               {40, 1, 1}, {41, 2, 0}, {342, 17, 1}};
  for (const bool terminal : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(terminal ? "terminal" : "pipe");
      ResetInput();
      std::vector<std::string> text;
      for (int i = 0; i < c.lines; ++i) text.push_back("line " + std::to_string(i));
      std::vector<const char*> lines;
      for (const std::string& t : text) lines.push_back(t.c_str());
      // The key presses wait in the queue; standard input only tells the
      // pager whether a person is there.
      Pipe p;
      p.Write(std::string(30, '\n'));
      p.Close();
      ReadInput(p.fd[0]);
      ReadInput(p.fd[0]);  // the end of that input: counting below reads nothing more
      std::string out;
      {
        std::optional<StdinTerminal> on_terminal;
        std::optional<StdinPipe> on_pipe;
        if (terminal) {
          on_terminal.emplace();
          ASSERT_TRUE(on_terminal->Ready());
        } else {
          on_pipe.emplace();
        }
        testing::internal::CaptureStdout();
        PageHelpLines(lines.data(), c.lines);
        out = testing::internal::GetCapturedStdout();
      }
      const int more = terminal ? c.more : 0, final_prompt = terminal ? c.final_prompt : 0;
      EXPECT_EQ(e2e::CountOccurrences(out, "More... (press 'enter' to continue)"), more) << c.lines;
      EXPECT_EQ(e2e::CountOccurrences(out, "Press 'enter' to continue..."), final_prompt) << c.lines;
      int left = 0;
      while (NextInputLine()) ++left;
      EXPECT_EQ(left, 30 - more - final_prompt) << c.lines;
      if (c.lines > 0) {
        EXPECT_NE(out.find("\nline " + std::to_string(c.lines - 1)), std::string::npos);
      }
    }
  }
  ResetInput();
}

TEST(Help, CommandHelpAndUnknownCommand) {
  e2e::Result r = RunConsole("help sd\nhelp nosuch\nquit\n");
  EXPECT_NE(r.out.find("\nsd <DEPTH>\n"), std::string::npos);
  EXPECT_EQ(e2e::CountOccurrences(r.out, "Press 'enter' to continue..."), 0);
  EXPECT_NE(r.out.find("\n\nERROR- Unrecognized command.  Unable to provide help for << nosuch >>.\n"),
            std::string::npos);
}

// A command that shares its handler with another names itself in its
// syntax message.
TEST(Commands, SyntaxMessagesNameTheCommandTyped) {
  struct Case {
    const char* line;
    const char* syntax;
  } cases[] = {
      {"eval-test", "This syntax for this command is 'eval-test <input[.epd]> <output[.res]>'."},
      {"test", "This syntax for this command is 'test <input[.epd]> <output[.res]>'."},
      {"test-html", "This syntax for this command is 'test-html <input[.epd]> <output[.res]>'."},
      {"see e4", "This syntax for this command is:\n\nsee <w|b> <move>\n"},
      {"swap e4", "This syntax for this command is:\n\nswap <w|b> <move>\n"},
      {"see-all e4", "This syntax for this command is:\n\nsee-all <white|black> <A1 .. H8>\n"},
      {"swap-all e4", "This syntax for this command is:\n\nswap-all <white|black> <A1 .. H8>\n"},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(std::string(c.line) + "\n");
  const command_runs::CaseRun run = command_runs::RunCases(lines);
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_NE(run.outputs[i].find(cases[i].syntax), std::string::npos) << cases[i].line << "\n" << run.outputs[i];
}

TEST(Help, GeneralListIsAlphabeticalWithAlignedDots) {
  const CommandEntry* help = FindCommandRow("help");
  ASSERT_NE(help, nullptr);
  ASSERT_GT(help->help_count, 1);
  EXPECT_STREQ(help->help_lines[0], "The supported commands:");
  // Entries: "  <syntax> .... <explanation>", the explanation at one column.
  std::vector<std::string> names;
  size_t column = 0;
  for (int i = 1; i < help->help_count; ++i) {
    std::string line = help->help_lines[i];
    size_t dots = line.find(" ...");
    if (line.size() > 3 && line.compare(0, 2, "  ") == 0 && line[2] != ' ' &&
        line.compare(2, 2, "..") != 0) {
      size_t end = line.find(' ', 2);
      names.push_back(line.substr(2, end - 2));
    }
    if (dots == std::string::npos && line.find("....") != 2) continue;
    size_t text = line.find_first_not_of('.', line.find("..")) + 1;
    if (column == 0) column = text;
    EXPECT_EQ(text, column) << line;
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Every command of the table has its entry, and its own help text.
  for (int i = 0; i < command_count; ++i) {
    EXPECT_NE(std::find(names.begin(), names.end(), command_table[i].name), names.end())
        << command_table[i].name;
    EXPECT_GT(command_table[i].help_count, 0) << command_table[i].name;
  }
}

TEST(CommandTable, RowsInOrderWithSearchFlags) {
  ASSERT_EQ(command_count, 84);
  EXPECT_STREQ(command_table[0].name, "help");
  // Xboard's settings commands come last.
  EXPECT_STREQ(command_table[77].name, "memory");
  EXPECT_STREQ(command_table[78].name, "egtpath");
  EXPECT_STREQ(command_table[79].name, "option");
  EXPECT_STREQ(command_table[38].name, "quit");
  EXPECT_STREQ(command_table[70].name, "name");
  const char* in_search[] = {"help", "redraw", "resign", "computer", "random", "noop", ".",
                             "result", "time", "otim", "post", "nopost", "ping", "ics", "name"};
  int flagged = 0;
  for (int i = 0; i < command_count; ++i) {
    bool expected = std::find_if(std::begin(in_search), std::end(in_search), [&](const char* n) {
                      return std::string(n) == command_table[i].name;
                    }) != std::end(in_search);
    EXPECT_EQ(command_table[i].runs_in_search, expected) << command_table[i].name;
    flagged += command_table[i].runs_in_search;
  }
  EXPECT_EQ(flagged, 15);
  // Aliases share their command's handler.
  EXPECT_EQ(FindCommand("quit")->handler, FindCommand("bye")->handler);
  EXPECT_EQ(FindCommand("noop")->handler, FindCommand("computer")->handler);
  for (int i = 0; i < command_count; ++i) {
    EXPECT_NE(FindCommandRow(command_table[i].name), nullptr);
    if (!command_table[i].handler) {
      EXPECT_EQ(FindCommand(command_table[i].name), nullptr);
    }
  }
}
