// Counts the threads of a process that carry a given name, and those of
// them that run, from /proc (the tests of the parallel search check that its
// pool of helpers is there, asleep between searches, and goes).
#pragma once

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace proc_threads {

// The thread ids of process `pid` named `name`, in order (none when it has
// ended).
inline std::vector<int> Ids(int pid, const std::string& name) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  std::vector<int> ids;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream comm(dir + "/" + e->d_name + "/comm");
      std::string line;
      if (std::getline(comm, line) && line == name) ids.push_back(std::stoi(e->d_name));
    }
    closedir(d);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The threads of process `pid` named `name` (0 when it has ended).
inline int Named(int pid, const std::string& name) { return int(Ids(pid, name).size()); }

// Those of them that are running or waiting to run (state R in their stat
// line, after the parenthesised name); a thread asleep on a lock is S.
inline int Running(int pid, const std::string& name) {
  int n = 0;
  for (int id : Ids(pid, name)) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(id) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'R') ++n;
  }
  return n;
}

// Running(pid, name) once it reaches 0 or two seconds have passed: a helper
// goes back to sleep a moment after the search it ended returned.
inline int RunningOnceAsleep(int pid, const std::string& name) {
  for (int i = 0; i < 200 && Running(pid, name) > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return Running(pid, name);
}

// Running(pid, name) once it reaches `expected` or two seconds have passed:
// pool threads wake a little after a search hands them its root.
inline int RunningOnceAwake(int pid, const std::string& name, int expected) {
  for (int i = 0; i < 200 && Running(pid, name) < expected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return Running(pid, name);
}

// Named(pid, name) once it reaches `expected` or two seconds have passed:
// threads name themselves as they begin, a little after they are started.
inline int NamedOnceStarted(int pid, const std::string& name, int expected) {
  for (int i = 0; i < 200 && Named(pid, name) < expected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return Named(pid, name);
}

// Named(pid, name) once it is down to `most` or a second has passed: a
// joined thread leaves /proc a moment after the join returns (the kernel
// wakes the joiner before it removes the thread), longer on a loaded
// machine. A thread left running stays counted.
inline int NamedOnceAtMost(int pid, const std::string& name, int most) {
  for (int i = 0; i < 100 && Named(pid, name) > most; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return Named(pid, name);
}
inline int NamedOnceGone(int pid, const std::string& name) { return NamedOnceAtMost(pid, name, 0); }

}  // namespace proc_threads
