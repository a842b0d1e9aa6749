// Counts the threads of a process that carry a given name, from /proc (the
// tests of the parallel search check that its helpers come and go).
#pragma once

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace proc_threads {

// The threads of process `pid` named `name` (0 when it has ended).
inline int Named(int pid, const std::string& name) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream comm(dir + "/" + e->d_name + "/comm");
      std::string line;
      if (std::getline(comm, line) && line == name) ++n;
    }
    closedir(d);
  }
  return n;
}

// Named(pid, name) once it reaches `expected` or two seconds have passed:
// threads name themselves as they begin, a little after they are started.
inline int NamedOnceStarted(int pid, const std::string& name, int expected) {
  for (int i = 0; i < 200 && Named(pid, name) < expected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return Named(pid, name);
}

// Named(pid, name) once it reaches 0 or a second has passed: a joined thread
// leaves /proc a moment after the join returns (the kernel wakes the joiner
// before it removes the thread), longer on a loaded machine. A thread left
// running stays counted.
inline int NamedOnceGone(int pid, const std::string& name) {
  for (int i = 0; i < 100 && Named(pid, name) > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return Named(pid, name);
}

}  // namespace proc_threads
