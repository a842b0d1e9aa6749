// Search threads through the binary as an interface or a person sets them:
// Xboard's cores N runs the analysis and a thinking search on that many
// threads, every end of a search puts the helpers back to sleep, a smaller
// count ends them and so does quit; the console's threads command shows,
// sets and rejects.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "command_runs.h"
#include "e2e.h"
#include "engine/search_threads.h"
#include "proc_threads.h"

namespace {

using command_runs::Contains;

// Reads lines until one starts with `prefix`.
std::optional<std::string> LineStarting(e2e::Session& s, const std::string& prefix, int timeout_ms = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    std::optional<std::string> line = s.ReadLine(int(left.count()));
    if (!line || line->rfind(prefix, 0) == 0) return line;
  }
}

TEST(XboardThreads, CoresSearchesInParallelAndEveryEndPutsTheHelpersToSleep) {
  e2e::Options o;
  o.args = {"-xboard"};
  e2e::Session s(o);
  s.Send("protover 2\n");
  ASSERT_TRUE(LineStarting(s, "feature done=1"));
  const int helpers = std::min<int>(4, int(std::thread::hardware_concurrency())) - 1;
  s.Send("cores 4\nnew\npost\nanalyze\n");
  ASSERT_TRUE(LineStarting(s, "5 "));
  EXPECT_EQ(proc_threads::Named(s.Pid(), kHelperThreadName), helpers);
  EXPECT_EQ(proc_threads::RunningOnceAwake(s.Pid(), kHelperThreadName, helpers), helpers);
  const std::vector<int> pool = proc_threads::Ids(s.Pid(), kHelperThreadName);
  s.Send("exit\nping 1\n");
  ASSERT_TRUE(LineStarting(s, "pong 1"));
  EXPECT_EQ(proc_threads::RunningOnceAsleep(s.Pid(), kHelperThreadName), 0);
  // A thinking search plays its move on the same threads, asleep again by then.
  s.Send("st 1\ngo\n");
  ASSERT_TRUE(LineStarting(s, "move "));
  EXPECT_EQ(proc_threads::RunningOnceAsleep(s.Pid(), kHelperThreadName), 0);
  EXPECT_EQ(proc_threads::Ids(s.Pid(), kHelperThreadName), pool);
  // Fewer cores end the helpers that are not needed.
  s.Send("cores 2\nping 2\n");
  ASSERT_TRUE(LineStarting(s, "pong 2"));
  EXPECT_EQ(proc_threads::Named(s.Pid(), kHelperThreadName), std::min(helpers, 1));
  // Quit in the middle of an analysis ends the search and the pool.
  s.Send("cores 4\nanalyze\n");
  ASSERT_TRUE(LineStarting(s, "5 "));
  s.Send("quit\n");
  EXPECT_EQ(s.Wait(20000), 0);
}

TEST(ConsoleThreads, ShowsSetsAndRejects) {
  const std::string cores = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
  const e2e::Result r = command_runs::RunLines("threads\nthreads 0\nthreads two\nthreads 1 2\nthreads 1\n");
  std::string shown = "\nSearch threads: 1 (at most ";
  shown.append(cores).append(" on this machine)\n");
  EXPECT_TRUE(Contains(r.out, shown)) << r.out;
  std::string error = "\nERROR- The number of threads must be a whole number from 1 to ";
  error.append(cores).append(".\n       Search threads not altered.\n");
  EXPECT_EQ(e2e::CountOccurrences(r.out, error), 3) << r.out;
  EXPECT_TRUE(Contains(r.out, "\nSearch threads: 1\n")) << r.out;
}

}  // namespace
