// How the program ends: at the end of its input, whatever search runs or
// starts after that moment, and at a termination signal (the log closed
// properly), while an interrupt signal is ignored; the log of a ponder search
// that a quit stopped; and the prediction an interrupted ponder search
// leaves behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "command_runs.h"
#include "e2e.h"

using command_runs::Contains;

namespace {

constexpr char kFarewell[] = " Thank you for playing.\n\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// End of input stops pondering and analysis, including a search that
// starts after the end was seen (the last line without its newline).
TEST(SessionEnd, EndOfInputEndsEverySearch) {
  const char* const inputs[] = {
      "hard\nst 1\ne4\n",                           // pondering after the engine's reply
      "xboard\nprotover 2\nhard\nst 1\ngo\n",       // the same under Xboard
      "analyze",                                    // analysis begins after the end
      "xboard\nhard\nst 1\ne4",                     // pondering begins after the end
      "st 1\ngo\nanalyze\n",                        // analysis after a move
  };
  for (const char* input : inputs) {
    e2e::Options o;
    o.input = input;
    o.timeout_ms = 20000;
    const auto start = std::chrono::steady_clock::now();
    const e2e::Result r = e2e::Run(o);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.timed_out) << input;
    EXPECT_EQ(r.exit_status, 0) << input;
    EXPECT_LT(seconds, 10) << input;
    EXPECT_TRUE(EndsWith(r.Log(), kFarewell)) << input << "\n" << r.Log().substr(r.Log().size() > 300 ? r.Log().size() - 300 : 0);
  }
}

// The interface closes the input while the engine ponders or analyses.
TEST(SessionEnd, InputClosedDuringASearch) {
  struct Case {
    const char* name;
    const char* lines;
    const char* wait_for;
  };
  const Case cases[] = {
      {"pondering", "xboard\nnew\nhard\nst 1\ngo\n", "Hint: "},
      {"analysing", "xboard\npost\nanalyze\nping 2\n", "pong 2"},
  };
  for (const Case& c : cases) {
    e2e::Options o;
    e2e::Session s(o);
    s.Send(c.lines);
    ASSERT_TRUE(s.WaitFor(c.wait_for, 20000)) << c.name << "\n" << s.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.CloseInput();
    EXPECT_EQ(s.Wait(10000), 0) << c.name;
    EXPECT_TRUE(EndsWith(ReadFile(s.Scratch() + "/torvolog.000"), kFarewell)) << c.name;
  }
}

// SIGTERM ends the program cleanly in every state; SIGINT, which Xboard
// interfaces send on their own, changes nothing.
TEST(SessionEnd, TerminationSignalEndsTheProgramCleanly) {
  struct Case {
    const char* name;
    const char* lines;  // after them the program is in the state to test
    const char* wait_for;  // null: wait a second
  };
  const Case cases[] = {
      {"waiting for input", "xboard\nping 1\n", "pong 1"},
      {"analysing", "xboard\npost\nanalyze\nping 2\n", "pong 2"},
      {"pondering", "xboard\nnew\nhard\nst 1\ngo\n", "Hint: "},
      {"thinking", "xboard\nnew\nst 60\ngo\n", nullptr},  // a second into the search
  };
  for (const Case& c : cases) {
    e2e::Options o;
    e2e::Session s(o);
    ASSERT_TRUE(s.WaitFor("feature done=0", 20000)) << c.name;  // the signals are set up
    s.Signal(SIGINT);
    s.Send(c.lines);
    if (c.wait_for)
      ASSERT_TRUE(s.WaitFor(c.wait_for, 20000)) << c.name << "\n" << s.Output();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    s.Signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    s.Signal(SIGTERM);
    EXPECT_EQ(s.Wait(10000), 0) << c.name;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5) << c.name;
    EXPECT_TRUE(EndsWith(s.Output(), "bye\n")) << c.name << "\n" << s.Output();
    EXPECT_TRUE(EndsWith(ReadFile(s.Scratch() + "/torvolog.000"), kFarewell)) << c.name;
  }
}

// The first SIGTERM ends the program however its input behaves: input that
// never blocks nor ends a line (/dev/zero), and a pipe the interface keeps
// full, without newlines or with a flood of lines.
TEST(SessionEnd, TerminationSignalEndsTheProgramUnderEndlessInput) {
  std::string lines;
  for (int i = 0; i < 500; ++i) lines += "flood\n";
  struct Case {
    const char* name;
    const char* file;   // standard input, or null for the pipe
    std::string flood;  // sent into the pipe until the program has ended
  } cases[] = {
      {"/dev/zero", "/dev/zero", ""},
      {"no newline", nullptr, std::string(4096, 'x')},
      {"a flood of lines", nullptr, lines},
  };
  for (const Case& c : cases) {
    e2e::Options o;
    if (c.file) o.input_file = c.file;
    e2e::Session s(o);
    std::atomic<bool> stop{false};
    std::thread feeder;
    if (!c.flood.empty())
      feeder = std::thread([&] {
        while (!stop) s.Send(c.flood);
      });
    EXPECT_TRUE(s.WaitFor("ENGINE INITIALIZATION COMPLETE!!", 20000)) << c.name;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    s.Signal(SIGTERM);
    EXPECT_EQ(s.Wait(10000), 0) << c.name;
    stop = true;
    if (feeder.joinable()) feeder.join();
    EXPECT_TRUE(EndsWith(s.Output(), kFarewell)) << c.name;
  }
}

// Lines queued while the engine thinks still run after the signal, up to a
// bound: 1000 are waiting, 256 run.
TEST(SessionEnd, QueuedLinesRunAfterTheSignalUpToABound) {
  e2e::Options o;
  e2e::Session s(o);
  ASSERT_TRUE(s.WaitFor("ENGINE INITIALIZATION COMPLETE!!", 20000));
  s.Send("st 60\ngo\n");
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "st 3\n";
  s.Send(lines);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  s.Signal(SIGTERM);
  EXPECT_EQ(s.Wait(10000), 0);
  EXPECT_EQ(e2e::CountOccurrences(s.Output(), "Time/Move= 2.89 seconds"), 256);
  EXPECT_TRUE(EndsWith(s.Output(), kFarewell));
}

// An interface ends a game with "result" and "quit" and sends SIGTERM right
// after them: the lines sent before the signal still run (the game goes
// into the log).
TEST(SessionEnd, LinesSentBeforeTheTerminationSignalRun) {
  e2e::Options o;
  e2e::Session s(o);
  ASSERT_TRUE(s.WaitFor("feature done=0", 20000));
  s.Send("xboard\nnew\nforce\ne4\ne5\nping 9\nresult 1-0 {White wins}\nquit\n");
  s.Signal(SIGTERM);
  EXPECT_EQ(s.Wait(10000), 0);
  EXPECT_TRUE(Contains(s.Output(), "\npong 9\n")) << s.Output();
  const std::string log = ReadFile(s.Scratch() + "/torvolog.000");
  EXPECT_TRUE(Contains(log, "--START PGN")) << log;
  EXPECT_TRUE(Contains(log, "1-0 {White wins}")) << log;
  EXPECT_TRUE(EndsWith(log, kFarewell));
}

// A quit that stops pondering long after the time per move is no search
// that took too long: the ponder search had no time limit.
TEST(SessionEnd, QuitWhilePonderingIsNoOverlongSearch) {
  e2e::Options o;
  e2e::Session s(o);
  s.Send("xboard\nnew\nhard\nst 1\ngo\n");
  ASSERT_TRUE(s.WaitFor("Hint: ", 20000)) << s.Output();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  s.SendLine("quit");
  EXPECT_EQ(s.Wait(10000), 0);
  const std::string log = ReadFile(s.Scratch() + "/torvolog.000");
  // The ponder search's statistics are there, without the complaint.
  EXPECT_EQ(e2e::CountOccurrences(log, "qnodes:"), 2) << log;
  EXPECT_FALSE(Contains(log, "too long")) << log;
}

}  // namespace

namespace {

// The announcement of a ponder search at the console: the line describing
// the predicted move, then "Hint: " and its text. Empty when there is none
// at or after `from`; `from` moves past it.
std::string PonderAnnouncement(const std::string& out, size_t& from) {
  const size_t hint = out.find("\nHint: ", from);
  if (hint == std::string::npos) return "";
  const size_t move_line = out.rfind('\n', hint - 1);
  const size_t end = out.find('\n', hint + 1);
  from = end;
  return out.substr(move_line + 1, end - move_line - 1);
}

}  // namespace

// A command that interrupts pondering leaves the prediction as it was: the
// engine ponders the same reply again, the one its hint names, not a move of
// the ponder search's own line.
TEST(PonderPrediction, SurvivesAnInterruptedPonderSearch) {
  e2e::Options o;
  e2e::Session s(o);
  s.Send("hard\nst 1\ne4\n");
  ASSERT_TRUE(s.WaitFor("\nHint: ", 20000)) << s.Output();
  // Long enough for the ponder search to finish iterations of its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  s.SendLine("hash");  // runs only after the search has stopped
  ASSERT_TRUE(s.WaitFor("\nHint: ", 20000)) << s.Output();
  s.SendLine("quit");
  EXPECT_EQ(s.Wait(10000), 0);
  size_t at = 0;
  const std::string first = PonderAnnouncement(s.Output(), at);
  const std::string second = PonderAnnouncement(s.Output(), at);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(second, first);
}
