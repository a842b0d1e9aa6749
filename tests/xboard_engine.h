// The engine in Xboard mode as an interface drives it, for the protocol
// transcript tests: lines sent, lines read up to one that begins with a
// prefix (the ones before it kept), ping/pong to wait until everything sent
// has run, and the files it wrote.
#pragma once

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "e2e.h"

namespace xboard_engine {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The engine in Xboard mode from its first line on.
class Engine {
 public:
  explicit Engine(std::vector<std::string> args = {"-xboard"}) : session_(Options(std::move(args))) {
    first_line_ = session_.ReadLine(30000).value_or("<none>");
  }
  const std::string& FirstLine() const { return first_line_; }

  void Send(const std::string& lines) { session_.Send(lines); }
  std::optional<std::string> Line(int timeout_ms = 10000) { return session_.ReadLine(timeout_ms); }

  // Reads lines until one begins with `prefix`; the lines before it are
  // kept in skipped().
  std::optional<std::string> LineStarting(const std::string& prefix, int timeout_ms = 20000) {
    skipped_.clear();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                               .count());
      if (left <= 0) return std::nullopt;
      std::optional<std::string> line = session_.ReadLine(left);
      if (!line) return std::nullopt;
      if (StartsWith(*line, prefix)) return line;
      skipped_.push_back(*line);
    }
  }
  const std::vector<std::string>& skipped() const { return skipped_; }

  // Sends ping n and waits for its pong: everything sent before has run.
  bool Sync(int n = 999, int timeout_ms = 20000) {
    Send("ping " + std::to_string(n) + "\n");
    return LineStarting("pong " + std::to_string(n), timeout_ms).has_value();
  }
  std::string File(const std::string& name) const { return ReadFile(session_.Scratch() + "/" + name); }
  std::string Log() const { return File("torvolog.000"); }
  int Quit() {
    Send("quit\n");
    return session_.Wait(20000);
  }
  e2e::Session& session() { return session_; }

 private:
  static e2e::Options Options(std::vector<std::string> args) {
    e2e::Options o;
    o.args = std::move(args);
    return o;
  }
  e2e::Session session_;
  std::string first_line_;
  std::vector<std::string> skipped_;
};

}  // namespace xboard_engine
