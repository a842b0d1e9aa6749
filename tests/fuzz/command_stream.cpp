// The command-stream fuzz run: the input becomes standard input (a pipe
// closed after it), the main loop runs until it quits, and a CPU-time timer
// clears the searching flag every few milliseconds so that no search, at any
// time control or depth, holds a run for long.
#include "command_stream.h"

#include <signal.h>
#include <sys/time.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/book.h"
#include "engine/engine.h"
#include "engine/setup.h"
#include "frontend_fixture.h"
#include "fuzz_support.h"

namespace fuzz {
namespace {

// Command words left out of the stream: table resizes (gigabytes on request),
// and the timed and suite commands that run for long by design.
constexpr const char* kSkippedCommands[] = {"hash", "phash", "egtb-cache", "perf", "test", "test-html",
                                            "perft-epd", "eval-test"};

// perft is kept at small depths.
constexpr int kMaxPerftDepth = 3;

// Words as the command reader splits them: the line ends at a NUL byte, and
// carriage returns separate words too.
std::string FirstWord(const std::string& line, size_t from = 0) {
  const std::string text = line.substr(0, line.find('\0'));
  const size_t start = text.find_first_not_of(" \t\r", from);
  if (start == std::string::npos) return "";
  const size_t end = text.find_first_of(" \t\r", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool KeepLine(const std::string& line) {
  // Device files (an endless zero device, the terminal) are no fuzz input.
  if (line.find("/dev") != std::string::npos || line.find("/proc") != std::string::npos) return false;
  const std::string word = FirstWord(line);
  for (const char* skipped : kSkippedCommands)
    if (word == skipped) return false;
  if (word == "perft") {
    const std::string depth = FirstWord(line, line.find("perft") + 5);
    return depth.size() == 1 && depth[0] >= '0' && depth[0] - '0' <= kMaxPerftDepth;
  }
  return true;
}

std::string StreamText(const uint8_t* data, size_t size, bool xboard) {
  std::string text = xboard ? "xboard\nprotover 2\n" : "";
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  while (std::getline(in, line))
    if (KeepLine(line)) text += line + "\n";
  return text;
}

void StopSearch(int) { engine.searching = false; }

// CPU time, so that the timer does not tick while the loop waits on input.
void ArmSearchCutter(bool on) {
  static bool installed = false;
  if (!installed) {
    struct sigaction sa {};
    sa.sa_handler = StopSearch;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGVTALRM, &sa, nullptr);
    installed = true;
  }
  itimerval t{};
  if (on) t.it_interval.tv_usec = t.it_value.tv_usec = 5000;
  setitimer(ITIMER_VIRTUAL, &t, nullptr);
}

}  // namespace

void RunCommandStream(const uint8_t* data, size_t size, bool xboard) {
  ResetFrontEnd();
  logging = false;
  ReleaseBook();
  SetInitialPosition();
  const std::string text = StreamText(data, size, xboard);
  {
    StdinPipe in;
    if (!in.Write(text)) Fail("cannot feed the command stream", "");
    in.Close();
    ArmSearchCutter(true);
    RunMainLoop();
    ArmSearchCutter(false);
  }
  if (!quit_requested) Fail("the main loop returned without a quit", text);
  for (int i = 0; i <= engine.current_pos && size_t(i) < engine.game.size(); ++i)
    CheckPositionRecord(engine.game[size_t(i)]);
  CheckEngineGame();
  ReleaseBook();
}

}  // namespace fuzz
