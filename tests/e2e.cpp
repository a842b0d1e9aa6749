// End-to-end test helper: process start in a scratch directory, pipes with
// time-outs, and the collection of the files the program wrote.
#include "e2e.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Resumes the search after the inserted path, so the replacement itself is never scanned again and
// the loop ends whatever the path contains.
std::string Substitute(std::string text, const std::string& scratch) {
  const std::string token = "{scratch}";
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at))
    text.replace(at, token.size(), scratch), at += scratch.size();
  return text;
}

// mkdtemp fills in the X's in place, which is why it gets the string's own buffer. The "home"
// directory made here is the one BuildEnvironment names as HOME.
std::string MakeScratch() {
  std::string pattern = (fs::temp_directory_path() / "torvo-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  fs::create_directory(fs::path(pattern) / "home");
  return pattern;
}

void Prepare(const Options& o, const std::string& scratch) {
  for (const std::string& d : o.directories) fs::create_directories(fs::path(scratch) / d);
  for (const auto& [name, contents] : o.files) {
    fs::path p = fs::path(scratch) / name;
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program starts. Only contents go through Substitute; the names do not.
    std::ofstream(p, std::ios::binary) << Substitute(contents, scratch);
  }
}

// Built in layers, later ones winning: inherited variables, fixed defaults, o.env, then o.unset. A
// name in both o.env and o.unset therefore ends up absent.
std::vector<std::string> BuildEnvironment(const Options& o, const std::string& scratch) {
  std::map<std::string, std::string> env;
  if (const char* path = getenv("PATH")) env["PATH"] = path;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = getenv(name)) env[name] = v;
  env["HOME"] = scratch + "/home";
  // The start-up speed estimate is cut short unless a test asks otherwise.
  env.insert_or_assign("TORVO_SPEED_TEST", std::string(1, '5'));
  for (const auto& [k, v] : o.env) env[k] = Substitute(v, scratch);
  for (const std::string& k : o.unset) env.erase(k);
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

// Starts the binary with its standard streams on pipes.
int Spawn(const Options& o, const std::string& scratch, int* in_fd, int* out_fd, int* err_fd) {
  // A program that stops reading must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  // Close-on-exec keeps the original pipe descriptors out of the program; only the dup2 copies on
  // 0, 1 and 2 survive execve. Otherwise the program would hold a write end of its own standard
  // input and never see end of input.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  std::vector<std::string> args = {o.argv0};
  for (const std::string& a : o.args) args.push_back(Substitute(a, scratch));
  std::vector<std::string> env = BuildEnvironment(o, scratch);
  const std::string input_file = Substitute(o.input_file, scratch);
  std::vector<char*> argv, envp;
  // argv and envp point into the strings of args and env, so neither vector may change from here
  // until execve.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // An ignored signal stays ignored across execve, so the default is restored for the program.
    signal(SIGPIPE, SIG_DFL);
    // Comes before open and execve, so a relative input_file or binary path is resolved inside the
    // scratch directory. Set-up failures show up as exit status 126 and a failed execve as 127.
    if (chdir(scratch.c_str()) != 0) _exit(126);
    if (input_file.empty()) {
      dup2(in[0], 0);
    } else {
      const int fd = open(input_file.c_str(), O_RDONLY);
      if (fd < 0) _exit(126);
      dup2(fd, 0);
    }
    dup2(out[1], 1);
    dup2(err[1], 2);
    execve(o.binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent must drop its copies of the child's ends: while it held a write end of out or err,
  // reading them would never report end of output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  *in_fd = in[1];
  *out_fd = out[0];
  *err_fd = err[0];
  // Lets Run write what fits and go back to reading. A blocking write of a large input could
  // deadlock with a program that is itself stuck on a full output pipe.
  fcntl(*in_fd, F_SETFL, O_NONBLOCK);
  return pid;
}

// A program ended by a signal gives -1, the same value as a time-out; Result::timed_out tells the
// two apart in Run.
int DecodeStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Clamped at 0 because poll takes a negative time-out as "wait for ever". Fractions are cut, so
// 0.9 ms left already counts as expired.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : int(left.count());
}

std::map<std::string, std::string> CollectFiles(const std::string& scratch) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    files[fs::relative(entry.path(), scratch).string()] = ss.str();
  }
  return files;
}

}  // namespace

// For example, number 7 with directory "logs" looks up the key "logs/torvolog.007".
std::string Result::Log(int number, const std::string& directory) const {
  char name[32];
  std::snprintf(name, sizeof name, "torvolog.%03d", number);
  std::string key = directory.empty() ? name : directory + "/" + name;
  auto it = files.find(key);
  return it == files.end() ? std::string() : it->second;
}

// Matches do not overlap: "aa" occurs once in "aaa". An empty needle would never advance the
// search, hence the early return.
int CountOccurrences(const std::string& text, const std::string& needle) {
  if (needle.empty()) return 0;
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    ++n;
  return n;
}

// Feeds input and drains both outputs in one poll loop until the outputs end, then reaps the
// program and collects its files. One deadline covers both phases.
Result Run(const Options& o) {
  Result r;
  std::string scratch = MakeScratch();
  Prepare(o, scratch);
  int in_fd, out_fd, err_fd;
  pid_t pid = Spawn(o, scratch, &in_fd, &out_fd, &err_fd);

  const std::string input = Substitute(o.input, scratch);
  size_t written = 0;
  if (input.empty()) close(in_fd), in_fd = -1;
  auto deadline = Clock::now() + std::chrono::milliseconds(o.timeout_ms);
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    // The array is packed, so an entry's index says nothing about which stream it is; the code
    // below compares descriptors instead.
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    int left = RemainingMs(deadline);
    if (left == 0) {
      r.timed_out = true;
      break;
    }
    if (poll(fds, nfds_t(n), left) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_fd) {
        ssize_t w = write(in_fd, input.data() + written, input.size() - written);
        if (w > 0) written += size_t(w);
        // On a write error other than a full pipe, typically because the program stopped reading,
        // the rest of the input is dropped and reading goes on.
        if (w < 0 && errno != EAGAIN) written = input.size();
        if (written == input.size()) close(in_fd), in_fd = -1;
        continue;
      }
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = fds[i].fd == out_fd ? r.out : r.err;
      if (got > 0) {
        sink.append(buffer, size_t(got));
      } else if (got == 0 || errno != EINTR) {
        if (fds[i].fd == out_fd) close(out_fd), out_fd = -1;
        else close(err_fd), err_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);

  int status = 0;
  if (r.timed_out) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    r.exit_status = -1;
  } else {
    // Output closed: the program has ended or is about to.
    for (;;) {
      // Closed outputs do not prove the program has exited, and waitpid has no time-out, so it is
      // polled every 2 ms against the same deadline.
      pid_t w = waitpid(pid, &status, WNOHANG);
      if (w == pid) {
        r.exit_status = DecodeStatus(status);
        break;
      }
      if (RemainingMs(deadline) == 0) {
        r.timed_out = true;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      usleep(2000);
    }
  }
  // The program has been reaped by now, so it can no longer change these files. They must be read
  // before the directory is removed.
  r.files = CollectFiles(scratch);
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return r;
}

Session::Session(const Options& o) {
  scratch_ = MakeScratch();
  Prepare(o, scratch_);
  pid_ = Spawn(o, scratch_, &in_fd_, &out_fd_, &err_fd_);
  if (!o.input_file.empty()) {
    close(in_fd_);  // the program reads the file
    in_fd_ = -1;
    return;
  }
  // Back to blocking mode, since Send has no poll loop and would take EAGAIN for a program that
  // has gone.
  int flags = fcntl(in_fd_, F_GETFL);
  fcntl(in_fd_, F_SETFL, flags & ~O_NONBLOCK);
}

Session::~Session() {
  if (in_fd_ >= 0) close(in_fd_);
  if (out_fd_ >= 0) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
  // Once Wait has reaped the program its pid may belong to another process, so exited_ guards the
  // kill here and in Signal.
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  fs::remove_all(scratch_, ec);
}

void Session::Send(const std::string& text) {
  if (in_fd_ < 0) return;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t w = write(in_fd_, text.data() + done, text.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;  // the program has gone
    }
    done += size_t(w);
  }
}

void Session::CloseInput() {
  if (in_fd_ >= 0) close(in_fd_);
  in_fd_ = -1;
}

void Session::Signal(int signal_number) {
  if (pid_ > 0 && !exited_) kill(pid_, signal_number);
}

// Appends at most one chunk of standard output per call. Input on standard error alone does not
// end the call; the loop polls again with the time left.
bool Session::ReadSome(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (out_fd_ >= 0) {
    // Standard error is drained as well, so that it can never fill up.
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    int r = poll(fds, err_fd_ >= 0 ? 2 : 1, RemainingMs(deadline));
    if (r <= 0) return false;
    char buffer[4096];
    if (err_fd_ >= 0 && fds[1].revents) {
      ssize_t got = read(err_fd_, buffer, sizeof buffer);
      if (got > 0) errors_.append(buffer, size_t(got));
      else close(err_fd_), err_fd_ = -1;
    }
    if (!fds[0].revents) continue;
    ssize_t got = read(out_fd_, buffer, sizeof buffer);
    if (got <= 0) {
      close(out_fd_);
      out_fd_ = -1;
      return false;
    }
    output_.append(buffer, size_t(got));
    return true;
  }
  return false;
}

// line_pos_ is separate from WaitFor's mark_, so the two calls do not consume each other's text.
// An unfinished last line is not returned but stays in output_.
std::optional<std::string> Session::ReadLine(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t nl = output_.find('\n', line_pos_);
    if (nl != std::string::npos) {
      std::string line = output_.substr(line_pos_, nl - line_pos_);
      line_pos_ = nl + 1;
      return line;
    }
    if (!ReadSome(RemainingMs(deadline))) return std::nullopt;
  }
}

bool Session::WaitFor(const std::string& needle, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t at = output_.find(needle, mark_);
    if (at != std::string::npos) {
      mark_ = at + needle.size();
      return true;
    }
    if (!ReadSome(RemainingMs(deadline))) {
      at = output_.find(needle, mark_);
      if (at != std::string::npos) mark_ = at + needle.size();
      return at != std::string::npos;
    }
  }
}

int Session::Wait(int timeout_ms) {
  // A process can be reaped only once, so later calls return the stored status.
  if (exited_) return status_;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Keeps emptying the pipes while waiting; a program blocked on a full pipe would never exit.
    while (ReadSome(0)) {
    }
    int status = 0;
    pid_t w = waitpid(pid_, &status, WNOHANG);
    if (w == pid_) {
      exited_ = true;
      status_ = DecodeStatus(status);
      return status_;
    }
    if (RemainingMs(deadline) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      exited_ = true;
      status_ = -1;
      return status_;
    }
    usleep(2000);
  }
}

}  // namespace e2e
