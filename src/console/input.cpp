// The input reader and its queue. Every read of standard input goes through
// ReadInput, so a line a GUI sent is queued exactly once whichever part of the
// program reads it.
#include "input.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>

namespace {

enum class LineKind { Command, Blank, Signal };

struct QueuedLine {
  std::string text;
  LineKind kind;
};

std::deque<QueuedLine> input_queue;
std::string partial;  // text of a line whose newline has not arrived yet
bool end_of_input = false;
// Set by the termination signal; the handler may touch nothing else.
volatile sig_atomic_t termination_requested = 0;

constexpr int kChunk = 80;

// Adds a piece of the current line, keeping at most kMaxInputLineLength
// characters: the rest of an over-long line is read and dropped, so that an
// input without newlines cannot fill the memory.
void AppendToPartial(const char* text, size_t length) {
  const size_t room = kMaxInputLineLength - std::min(partial.size(), kMaxInputLineLength);
  partial.append(text, std::min(length, room));
}

// Returns the signal value of a complete line, queueing it.
int QueueLine(std::string&& line) {
  int signal = 0;
  LineKind kind = LineKind::Command;
  if (line == "?") {
    signal = INPUT_MOVE_NOW;
    kind = LineKind::Signal;
  } else if (line == ".") {
    signal = INPUT_STATUS;
    kind = LineKind::Signal;
  } else if (line.empty()) {
    kind = LineKind::Blank;
  }
  input_queue.push_back({std::move(line), kind});
  return signal;
}

// A first termination signal asks for a clean end (the search stops, the
// program ends as "quit" does); a second one ends the program at once, for
// a long command that does not read input.
void OnTermination(int signal_number) {
  if (termination_requested) {
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    return;
  }
  termination_requested = 1;
}

// Queues the lines of one chunk read from the input; an unterminated last
// piece waits for the rest of its line. Returns the signal value seen.
int QueueChunk(const char* buffer, int n) {
  int result = 0;
  int start = 0;
  for (int i = 0; i < n; ++i) {
    if (buffer[i] != '\n') continue;
    AppendToPartial(buffer + start, size_t(i - start));
    int signal = QueueLine(std::move(partial));
    if (signal) result = signal;
    partial.clear();
    start = i + 1;
  }
  AppendToPartial(buffer + start, size_t(n - start));
  return result;
}

// Bounds on what is still read, and on the queued lines still run, after a
// termination request: what an interface sends just before the signal
// ("result", "quit") fits many times over; a flood of input does not.
constexpr int kTerminationReadLimit = 1 << 16;
constexpr size_t kLinesRunAfterTermination = 256;

// After a termination request the input counts as ended. What the
// interface sent before the signal still counts (an interface sends
// "result" and "quit", then the signal): whatever is waiting is read
// without blocking, and the queued lines run before the program ends.
bool CheckTermination() {
  if (!termination_requested) return false;
  if (end_of_input) return true;
  end_of_input = true;
  char buffer[kChunk];
  for (int total = 0; total < kTerminationReadLimit;) {
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    const ssize_t n = read(0, buffer, kChunk);
    if (n <= 0) break;
    QueueChunk(buffer, int(n));
    total += int(n);
  }
  if (!partial.empty()) {
    QueueLine(std::move(partial));
    partial.clear();
  }
  if (input_queue.size() > kLinesRunAfterTermination)
    input_queue.erase(input_queue.begin() + kLinesRunAfterTermination, input_queue.end());
  return true;
}

}  // namespace

void InstallTerminationHandler() {
  struct sigaction action {};
  action.sa_handler = OnTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read returns and sees the request
  sigaction(SIGTERM, &action, nullptr);
}

bool TerminationRequested() { return termination_requested != 0; }

int ReadInput(int fd) {
  int result = 0;
  if (CheckTermination() || end_of_input) return result;
  char buffer[kChunk + 1];
  for (;;) {
    ssize_t n = read(fd, buffer, kChunk);
    if (n < 0 && errno == EINTR) {
      if (CheckTermination()) return result;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone made the descriptor non-blocking: wait for data instead.
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, -1);
      if (CheckTermination()) return result;
      continue;
    }
    if (n <= 0) {
      // The other side closed the input: a started line still counts.
      end_of_input = true;
      if (!partial.empty()) {
        int signal = QueueLine(std::move(partial));
        if (signal) result = signal;
        partial.clear();
      }
      return result;
    }
    buffer[n] = '\0';
    if (int signal = QueueChunk(buffer, int(n))) result = signal;
    if (buffer[n - 1] == '\n') return result;
    // Input that keeps coming without a newline (/dev/zero, a flooding
    // interface) never blocks the read, so the signal is looked for here.
    if (CheckTermination()) return result;
  }
}

int InputAvailable() {
  if (CheckTermination() || end_of_input) return 0;
  pollfd p{0, POLLIN, 0};
  int r = poll(&p, 1, 0);
  if (r < 0) return errno == EINTR ? 0 : 1;
  // A hang-up is reported as input so that the reader sees the end.
  return (r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) ? 1 : 0;
}

bool CommandQueued() {
  CheckTermination();
  while (!input_queue.empty() && input_queue.front().kind != LineKind::Command)
    input_queue.pop_front();
  return !input_queue.empty();
}

std::optional<std::string> TakeCommandLine() {
  if (!CommandQueued()) return std::nullopt;
  std::string line = std::move(input_queue.front().text);
  input_queue.pop_front();
  return line;
}

std::optional<std::string> NextInputLine() {
  CheckTermination();
  while (input_queue.empty()) {
    if (end_of_input) return std::nullopt;
    ReadInput(0);
  }
  std::string line = std::move(input_queue.front().text);
  input_queue.pop_front();
  return line;
}

bool InputEnded() { return CheckTermination() || end_of_input; }

void ResetInput() {
  input_queue.clear();
  partial.clear();
  end_of_input = false;
}
