// Child-process plumbing of the referee: fork, exec through the shell, pipes
// and poll.
#include "engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace referee {

EngineProcess::~EngineProcess() {
  // Stop and Kill both set pid_ to -1, so an engine already ended this way is not touched again. A
  // child still held here gets 200 ms after "quit".
  if (pid_ > 0) Stop(200);
}

bool EngineProcess::Start(const std::string& command, const std::string& directory) {
  // The engine may end while the referee writes to it.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  if (pipe(in) != 0) return false;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  // Because exec replaces the shell, pid_ is the engine's own process: the SIGKILL in Kill and the
  // /proc figures in CpuMs then apply to the engine and not to a waiting sh.
  const std::string shell_command = "exec " + command;
  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    // An ignored signal stays ignored across exec, so without this the engine would inherit the
    // referee's SIG_IGN.
    signal(SIGPIPE, SIG_DFL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
    execl("/bin/sh", "sh", "-c", shell_command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its copy of the engine's output end: while any writer is open, read()
  // never reports end of file and ReadLine could not return kEnd.
  close(in[0]);
  close(out[1]);
  // Close-on-exec keeps these ends out of an engine started later, which would otherwise hold this
  // engine's input open.
  fcntl(in[1], F_SETFD, FD_CLOEXEC);
  fcntl(out[0], F_SETFD, FD_CLOEXEC);
  pid_ = pid;
  in_fd_ = in[1];
  out_fd_ = out[0];
  buffer_.clear();
  ended_ = false;
  reaped_ = false;
  status_ = 0;
  return true;
}

bool EngineProcess::Send(const std::string& line) {
  if (in_fd_ < 0) return false;
  // A pipe may take only part of the text, so the loop continues from the bytes already written.
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(in_fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

EngineProcess::ReadStatus EngineProcess::ReadLine(std::string* line, SteadyClock::time_point deadline) {
  for (;;) {
    // Buffered lines are handed out before the end and the deadline are looked at, so output that
    // arrived together with the last read is not lost.
    const size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      *line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return ReadStatus::kLine;
    }
    if (ended_ || out_fd_ < 0) return ReadStatus::kEnd;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) return ReadStatus::kTimeout;
    pollfd p{out_fd_, POLLIN, 0};
    const int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ReadStatus::kTimeout;
    char chunk[4096];
    const ssize_t n = read(out_fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      continue;
    }
    buffer_.append(chunk, size_t(n));
  }
}

bool EngineProcess::Reap(int wait_ms) {
  if (pid_ <= 0) return true;
  if (reaped_) return true;
  const auto until = SteadyClock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    const pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      return true;
    }
    // An error such as ECHILD means there is no child left to wait for, which counts as ended.
    if (r < 0 && errno != EINTR) {
      reaped_ = true;
      return true;
    }
    if (SteadyClock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void EngineProcess::Stop(int grace_ms) {
  if (pid_ <= 0) return;
  Send("quit");
  // Kill closes both pipes and sets them to -1, so the closes below then do nothing.
  if (!Reap(grace_ms)) Kill();
  if (in_fd_ >= 0) close(in_fd_);
  if (out_fd_ >= 0) close(out_fd_);
  in_fd_ = out_fd_ = -1;
  pid_ = -1;
}

void EngineProcess::Kill() {
  if (pid_ <= 0) return;
  if (!reaped_) {
    kill(pid_, SIGKILL);
    Reap(2000);
  }
  if (in_fd_ >= 0) close(in_fd_);
  if (out_fd_ >= 0) close(out_fd_);
  in_fd_ = out_fd_ = -1;
  pid_ = -1;
}

int64_t EngineProcess::CpuMs() const {
  if (pid_ <= 0) return -1;
  FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
  if (!f) return -1;
  char text[1024];
  const size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = '\0';
  // Fields 14 and 15 (user and system time in clock ticks) follow the
  // command name, which is in parentheses and may hold blanks.
  const char* p = std::strrchr(text, ')');
  if (!p) return -1;
  unsigned long long utime = 0, stime = 0;
  // The eleven skipped items are fields 3 to 13, which leaves 14 and 15 for the two numbers.
  if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return -1;
  const long ticks = sysconf(_SC_CLK_TCK);
  return ticks > 0 ? int64_t((utime + stime) * 1000 / (unsigned long long)ticks) : -1;
}

std::string EngineProcess::ExitDescription() {
  // The output pipe can close shortly before the process can be reaped, hence the wait of up to a
  // second. Callers ask before Kill, so that the status is the engine's own and not that of the
  // SIGKILL.
  if (!Reap(1000)) return "still running";
  if (WIFEXITED(status_)) return "exit status " + std::to_string(WEXITSTATUS(status_));
  if (WIFSIGNALED(status_)) return std::string("signal ") + std::to_string(WTERMSIG(status_)) + " (" +
                                   strsignal(WTERMSIG(status_)) + ")";
  return "ended";
}

}  // namespace referee
