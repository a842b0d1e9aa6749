// Recorded sessions replayed byte for byte: a console, an Xboard and a UCI
// session at fixed depths (iterations, fail highs and lows, mates, forced
// moves, a test suite, analysis, kibitz lines, the final statistics), with
// what the program printed and what it wrote into its log compared with the
// recording in tests/transcripts.
//
// A script NAME.script holds lines "args: WORDS" (the command line), "copy:
// FILE" (a file of tests/transcripts put into the scratch directory), "send:
// LINE" (written to the program) and "wait: TEXT" (read until TEXT has been
// printed after the previous wait), so that each line arrives when the one
// before has been answered. After the script, "quit". NAME.out and NAME.log
// are the recorded output and log.
//
// What depends on the clock, the machine, the build or the user is masked
// in both the recording and the replay:
//   - the version text (it changes with every commit): <version>;
//   - elapsed times: the console's hh:mm:ss, the statistics' "time:", the
//     time field of the Xboard thinking lines, UCI's "time N", and the
//     start-up speed estimate's time and rate;
//   - speeds: UCI's "nps N", the kibitz and statistics rates (dropped: they
//     are printed only when some time has passed);
//   - the poll's count and interval ("timeout: N, check nodes: N"), which
//     follow the machine's speed;
//   - the date of the PGN header and the user's login name in its player
//     tags;
//   - the Threads options' maximum (the number of processors) and the Hash
//     options' (the machine's memory).
// Node counts, scores, lines and everything else must match exactly: one
// search thread at a fixed depth searches the same tree on every machine.
//
// TORVO_RECORD_TRANSCRIPTS=1 writes the recordings from the current build
// instead of comparing (the test is then skipped).
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "e2e.h"

namespace {

const std::string kDirectory = std::string(TORVO_SOURCE_DIR) + "/tests/transcripts/";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string LoginName() {
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_name ? pw->pw_name : "";
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// One line with the masks of the file comment applied.
std::string MaskLine(std::string line) {
  struct Rule {
    std::regex pattern;
    const char* replacement;
  };
  static const std::vector<Rule> rules = [] {
    std::vector<Rule> r;
    auto add = [&r](const char* pattern, const char* replacement) {
      r.push_back({std::regex(pattern), replacement});
    };
    add(R"(\b\d{2,3}(:\d\d){2,3}\b)", "hh:mm:ss");
    add(R"(time:[0-9.e+-]+)", "time:T");
    add(R"(nps:\d+ )", "");
    add(R"(, nps=\d+ PV:)", ", PV:");
    add(R"(timeout: \d+, check nodes: \d+)", "timeout: N, check nodes: N");
    add(R"(time: [0-9.]+, estimated NPS: \d+)", "time: T, estimated NPS: N");
    // Xboard thinking line: depth score time nodes line.
    add(R"(^((?:\+\+ |-- )?\d+ -?\d+ )\d+( \d+ ))", "$1T$2");
    add(R"(\bnps \d+ time \d+\b)", "nps N time T");
    add(R"(^(option name Threads type spin default 1 min 1 max )\d+$)", "$1N");
    add(R"((option name Hash type spin default \d+ min 1 max )\d+$)", "$1N");
    add(R"((feature option="(?:Hash|Threads) -spin \d+ 1 )\d+")", "$1N\"");
    add(R"(^\[Date "[^"]*"\]$)", "[Date \"D\"]");
    return r;
  }();
  for (const Rule& rule : rules) line = std::regex_replace(line, rule.pattern, rule.replacement);
  const std::string user = LoginName();
  if (!user.empty()) {
    ReplaceAll(line, "[White \"" + user + "\"]", "[White \"<user>\"]");
    ReplaceAll(line, "[Black \"" + user + "\"]", "[Black \"<user>\"]");
  }
  return line;
}

std::string Mask(std::string text) {
  // Where the version is printed: the start-up line and the engine's name.
  ReplaceAll(text, std::string("build: ") + version_text, "build: <version>");
  ReplaceAll(text, std::string("Torvo ") + version_text, "Torvo <version>");
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    out += MaskLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

struct Replay {
  std::string out;
  std::string log;
  std::vector<std::string> missed;  // wait texts that never came
  int exit_status = -1;
};

Replay RunScript(const std::string& name) {
  std::istringstream script(ReadFile(kDirectory + name + ".script"));
  std::vector<std::string> lines;
  e2e::Options o;
  for (std::string line; std::getline(script, line);) {
    if (line.rfind("args: ", 0) == 0) {
      std::istringstream words(line.substr(6));
      for (std::string w; words >> w;) o.args.push_back(w);
    } else if (line.rfind("copy: ", 0) == 0) {
      o.files[line.substr(6)] = ReadFile(kDirectory + line.substr(6));
    } else if (!line.empty() && line[0] != '#') {
      lines.push_back(line);
    }
  }
  Replay r;
  e2e::Session s(o);
  for (const std::string& line : lines) {
    if (line.rfind("send: ", 0) == 0) {
      s.SendLine(line.substr(6));
    } else if (line.rfind("wait: ", 0) == 0) {
      if (!s.WaitFor(line.substr(6), 120000)) {
        r.missed.push_back(line.substr(6));
        break;
      }
    } else {
      ADD_FAILURE() << name << ".script: unreadable line \"" << line << "\"";
    }
  }
  s.SendLine("quit");
  r.exit_status = s.Wait(60000);
  r.out = Mask(s.Output());
  r.log = Mask(ReadFile(s.Scratch() + "/torvolog.000"));
  return r;
}

class Transcript : public testing::TestWithParam<const char*> {};

TEST_P(Transcript, OutputAndLogAsRecorded) {
  const std::string name = GetParam();
  const Replay r = RunScript(name);
  EXPECT_TRUE(r.missed.empty()) << "never printed: " << r.missed.front();
  EXPECT_EQ(r.exit_status, 0);
  if (const char* record = std::getenv("TORVO_RECORD_TRANSCRIPTS"); record && std::string(record) == "1") {
    std::ofstream(kDirectory + name + ".out", std::ios::binary) << r.out;
    std::ofstream(kDirectory + name + ".log", std::ios::binary) << r.log;
    GTEST_SKIP() << "recorded " << name;
  }
  EXPECT_EQ(r.out, ReadFile(kDirectory + name + ".out"));
  EXPECT_EQ(r.log, ReadFile(kDirectory + name + ".log"));
}

INSTANTIATE_TEST_SUITE_P(Sessions, Transcript, testing::Values("console", "xboard", "uci"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
