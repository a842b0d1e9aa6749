// One engine as a child process: started from a shell command with its
// standard input and output on pipes, written line by line, read line by line
// against a deadline, and stopped (politely first, then killed).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace referee {

using SteadyClock = std::chrono::steady_clock;

class EngineProcess {
 public:
  EngineProcess() = default;
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // Runs `command` through /bin/sh (with exec, so the engine itself is the
  // child) in `directory`. False when the process cannot be created.
  bool Start(const std::string& command, const std::string& directory);
  bool Running() const { return pid_ > 0; }

  // Writes the line and a newline; false when the engine no longer reads.
  bool Send(const std::string& line);

  enum class ReadStatus { kLine, kTimeout, kEnd };
  // The next line (without its newline, trailing carriage return removed).
  ReadStatus ReadLine(std::string* line, SteadyClock::time_point deadline);

  // Sends "quit", gives the engine `grace_ms` to end, then kills it.
  void Stop(int grace_ms = 500);
  // Kills the engine at once (it hangs).
  void Kill();

  // Processor time the engine has used so far (user and system, from
  // /proc), or -1 when unknown. Tells a slow engine from a busy machine.
  int64_t CpuMs() const;

  // After kEnd: how the process ended ("exit status 1", "signal 11"), once
  // it has been reaped.
  std::string ExitDescription();

 private:
  bool Reap(int wait_ms);

  int pid_ = -1;
  int in_fd_ = -1, out_fd_ = -1;
  std::string buffer_;
  bool ended_ = false;
  int status_ = 0;
  bool reaped_ = false;
};

}  // namespace referee
