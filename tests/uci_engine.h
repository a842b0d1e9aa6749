// The engine in UCI mode as an interface drives it, for the UCI transcript
// tests: the handshake, lines read up to one that begins with a prefix (the
// ones before it kept), isready/readyok to wait until everything sent has
// run, go with its bestmove, the figures of an info line, and the legal
// moves of a position in UCI form.
#pragma once

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "board_test_util.h"
#include "console/uci.h"
#include "e2e.h"
#include "engine/setup.h"

namespace uci_engine {

inline bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The engine after the handshake: started with `args`, then "uci" (after
// the console lines in `before`), read up to "uciok".
class UciEngine {
 public:
  explicit UciEngine(std::vector<std::string> args = {"-uci"}, const std::string& before = "",
                     std::map<std::string, std::string> files = {})
      : session_(Options(std::move(args), std::move(files))) {
    Send(before + "uci\n");
    handshake_found_ = LineStarting("uciok", 30000).has_value();
    handshake_ = lines_;
  }
  bool HandshakeFound() const { return handshake_found_; }
  const std::vector<std::string>& Handshake() const { return handshake_; }

  void Send(const std::string& text) { session_.Send(text); }

  // Reads lines until one begins with `prefix`; the lines before it are
  // kept in lines().
  std::optional<std::string> LineStarting(const std::string& prefix, int timeout_ms = 20000) {
    lines_.clear();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      std::optional<std::string> line = session_.ReadLine(int(left.count()));
      if (!line) return std::nullopt;
      if (StartsWith(*line, prefix)) return line;
      lines_.push_back(*line);
    }
  }
  const std::vector<std::string>& lines() const { return lines_; }

  // The next line within the time-out.
  std::optional<std::string> Line(int timeout_ms = 10000) { return session_.ReadLine(timeout_ms); }

  // isready answered by readyok: everything sent before has run.
  bool Sync(int timeout_ms = 20000) {
    Send("isready\n");
    return LineStarting("readyok", timeout_ms).has_value();
  }

  // Sends a go line and returns the move of its bestmove line ("" when none
  // came); the info lines before it stay in lines().
  std::string Go(const std::string& go_line, int timeout_ms = 30000) {
    Send(go_line + "\n");
    const std::optional<std::string> best = LineStarting("bestmove ", timeout_ms);
    bestmove_line_ = best.value_or("");
    if (!best) return "";
    const std::string rest = best->substr(9);
    return rest.substr(0, rest.find(' '));
  }
  const std::string& BestmoveLine() const { return bestmove_line_; }

  int Quit() {
    Send("quit\n");
    return session_.Wait(20000);
  }
  e2e::Session& session() { return session_; }
  std::string Log() const {
    std::ifstream in(session_.Scratch() + "/torvolog.000", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  static e2e::Options Options(std::vector<std::string> args, std::map<std::string, std::string> files) {
    e2e::Options o;
    o.args = std::move(args);
    o.files = std::move(files);
    return o;
  }
  e2e::Session session_;
  std::vector<std::string> lines_;
  std::vector<std::string> handshake_;
  bool handshake_found_ = false;
  std::string bestmove_line_;
};

// The figure after `key` in an info line, or -1.
inline long InfoValue(const std::string& line, const std::string& key) {
  const std::regex re("(^| )" + key + " (-?[0-9]+)");
  std::smatch m;
  if (!std::regex_search(line, m, re)) return -1;
  return std::stol(m[2]);
}

// The legal moves of a FEN position in UCI form, computed in this process.
inline std::set<std::string> LegalMoves(const char* fen) {
  const GamePosition g = board_test::Game(fen);
  Position p;
  BuildPosition(g, p);
  Move list[kMaxMoves];
  const int n = GenerateLegal(p, Color(g.side & 1), 0, list);
  std::set<std::string> moves;
  for (int i = 0; i < n; ++i) moves.insert(UciMoveText(list[i]));
  return moves;
}

}  // namespace uci_engine
