// The UCI protocol as a thin adapter over the engine record: the handshake
// and the option table, position and go mapped onto the game record and the
// existing search types, the poll that answers "isready" and obeys "stop" and
// "ponderhit" during a search, and the info and bestmove lines. Malformed
// lines get no reply: they are logged and change nothing. What can be used of
// a position or go line is used, and what is skipped there is named in an
// info string; every go gets its one bestmove.
#include "uci.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/numbers.h"
#include "base/output.h"
#include "base/settings.h"
#include "commands.h"
#include "driver.h"
#include "engine/attacks.h"
#include "engine/engine.h"
#include "engine/fen.h"
#include "engine/game.h"
#include "engine/makemove.h"
#include "engine/movegen.h"
#include "engine/pawnhash.h"
#include "engine/root_lines.h"
#include "engine/search_threads.h"
#include "engine/setup.h"
#include "engine/timecontrol.h"
#include "engine/tablebase.h"
#include "engine/tt.h"
#include "engine/wdl_model.h"
#include "input.h"
#include "options.h"
#include "search_output.h"

namespace {

using Words = std::vector<std::string>;

// What the running go asked for beyond its search type.
struct GoRequest {
  bool infinite = false;     // bestmove only after stop
  bool ponder = false;       // bestmove only after stop or ponderhit
  uint32_t movetime = 0;     // hard limit in centiseconds (0 none)
  int64_t nodes = 0;         // node limit (0 none)
  int depth = 0;
  int mate = 0;              // moves
  long clock[2] = {-1, -1};  // milliseconds, -1 not given
  long increment[2] = {0, 0};
  int moves_to_go = 0;
  std::vector<Move> search_moves;
  bool moves_listed = false;  // searchmoves named moves (legal or not)
};

GoRequest go_request;
bool stop_seen = false;  // "stop" (or a command that ends the search) arrived
bool quit_seen = false;
// A command that arrived during a search and ended it; it runs next.
std::optional<std::string> pending_line;
// The last accepted position command: a rejected one restores it.
std::string last_position = "position startpos";

Words SplitWords(const std::string& line) {
  Words words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string Joined(const Words& w, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to && i < w.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += w[i];
  }
  return text;
}

std::string Lowered(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void LogIgnored(const std::string& line, const char* why) {
  LogOnly("\nUCI- ignored (%s): %s\n", why, line.c_str());
}

// A legal move of the current position written as `text`, or 0.
Move FindLegalMove(const GamePosition& g, const std::string& text) {
  Position p;
  BuildPosition(g, p);
  Move list[kMaxMoves];
  const int n = GenerateLegal(p, Color(g.side & 1), 0, list);
  const std::string wanted = Lowered(text);
  for (int i = 0; i < n; ++i)
    if (wanted == UciMoveText(list[i])) return list[i];
  return 0;
}

// ---------------------------------------------------------------- options

void PrintOption(const Option& o) {
  const std::string current = o.current();
  switch (o.type) {
    case OptionType::kSpin:
      UciPrint("option name %s type spin default %s min %ld max %ld", o.name, current.c_str(), o.min, o.max);
      break;
    case OptionType::kCheck:
      UciPrint("option name %s type check default %s", o.name, current.c_str());
      break;
    case OptionType::kString:
    case OptionType::kFile:
    case OptionType::kPath:
      UciPrint("option name %s type string default %s", o.name, current.c_str());
      break;
    case OptionType::kCombo: {
      std::string vars;
      for (const std::string& v : SplitWords(o.vars)) vars += " var " + v;
      UciPrint("option name %s type combo default %s%s", o.name, current.c_str(), vars.c_str());
      break;
    }
    case OptionType::kButton:
      UciPrint("option name %s type button", o.name);
      break;
  }
}

void SendHandshake() {
  // The first handshake takes over the draw value start-up left; later ones
  // show the option as set (a search may zero the value in pawn endings).
  TakeStartupContempt();
  UciPrint("id name Torvo %s", version_text);
  UciPrint("id author the Torvo developers");
  for (const Option& o : AllOptions())
    if (o.interfaces & kUciOption) PrintOption(o);
  UciPrint("uciok");
}

// setoption name <name> [value <value>]; names ignore case.
void SetOption(const std::string& line, const Words& w) {
  if (w.size() < 3 || w[1] != "name") return LogIgnored(line, "setoption needs a name");
  size_t value_at = 2;
  while (value_at < w.size() && w[value_at] != "value") ++value_at;
  const std::string name = Joined(w, 2, value_at);
  const bool has_value = value_at < w.size();
  const std::string value = has_value ? Joined(w, value_at + 1, w.size()) : "";
  const Option* o = FindOption(name, kUciOption);
  if (!o) return LogIgnored(line, "unknown option");
  if (!ValueHasKind(*o, value, has_value)) return LogIgnored(line, "value out of range");
  Refusal refused;
  {
    const UciReport report;
    refused = o->apply(value);
  }
  if (refused) return LogIgnored(line, refused->empty() ? "the engine could not take the value" : OneLine(*refused).c_str());
  LogOnly("\nUCI option %s set%s%s\n", o->name, has_value ? " to " : "", value.c_str());
}

// ---------------------------------------------------------------- position

// Sets up the position of a "position" line; the reason when the line is
// malformed or its FEN is rejected (null when it was set up). The game record
// may then be half-built: the caller restores the last good one. The moves
// are played up to the first that is not legal; `end` is the index of that
// word (w.size() when all were played).
const char* SetUpPosition(const Words& w, size_t* end) {
  if (w.size() < 2) return "position needs startpos or fen";
  size_t moves_at = 2;
  std::string fen;
  if (w[1] == "startpos") {
    fen = kInitialFen;
  } else if (w[1] == "fen") {
    while (moves_at < w.size() && w[moves_at] != "moves") ++moves_at;
    fen = Joined(w, 2, moves_at);
  } else {
    return "position needs startpos or fen";
  }
  if (moves_at < w.size() && w[moves_at] != "moves") return "unexpected words after startpos";
  GamePosition check;
  if (fen.empty() || ReadFen(fen.c_str(), check) != 0) return "malformed FEN";
  if (!SetPositionFromFen(fen.c_str(), false)) return "malformed FEN";
  for (*end = moves_at + 1; *end < w.size(); ++*end) {
    const Move m = FindLegalMove(engine.Current(), w[*end]);
    if (!m) return nullptr;
    PlayUserMove(m);
  }
  return nullptr;
}

// A rejected line keeps the position before it. An illegal move keeps the
// moves before it, as the interface's game most likely went that far; the
// search never answers from an older position.
void PositionCommand(const std::string& line, const Words& w) {
  size_t end = w.size();
  if (const char* why = SetUpPosition(w, &end)) {
    LogIgnored(line, why);
    if (SetUpPosition(SplitWords(last_position), &end)) SetPositionFromFen(kInitialFen, false);
    return;
  }
  last_position = Joined(w, 0, end);
  if (end >= w.size()) return;
  const std::string ignored = Joined(w, end, w.size());
  LogOnly("\nUCI- ignored (illegal move %s): %s\n", w[end].c_str(), ignored.c_str());
  UciPrint("info string illegal move %s in position: it and the moves after it are ignored", w[end].c_str());
}

// ---------------------------------------------------------------- go

bool IsGoKeyword(const std::string& s) {
  static const char* const kKeywords[] = {"wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth",
                                          "nodes", "mate", "infinite", "ponder", "searchmoves"};
  for (const char* k : kKeywords)
    if (s == k) return true;
  return false;
}

// Reads the go line into `r`. A word or value it cannot use is skipped with
// its reason in `skipped`, and the rest of the line still counts.
void ParseGo(const Words& w, GoRequest& r, std::vector<std::string>& skipped) {
  for (size_t i = 1; i < w.size(); ++i) {
    const std::string& k = w[i];
    if (k == "infinite") {
      r.infinite = true;
      continue;
    }
    if (k == "ponder") {
      r.ponder = true;
      continue;
    }
    if (k == "searchmoves") {
      while (i + 1 < w.size() && !IsGoKeyword(w[i + 1])) {
        const std::string& text = w[++i];
        r.moves_listed = true;
        if (const Move m = FindLegalMove(engine.Current(), text))
          r.search_moves.push_back(m);
        else
          skipped.push_back("searchmoves " + text + " (not a legal move)");
      }
      continue;
    }
    if (!IsGoKeyword(k)) {
      skipped.push_back(k + " (unknown word)");
      continue;
    }
    if (i + 1 >= w.size() || IsGoKeyword(w[i + 1])) {
      skipped.push_back(k + " (no value)");
      continue;
    }
    const std::string& text = w[++i];
    const std::optional<long> n = ReadWholeNumber(text.c_str());
    if (!n || *n > INT_MAX || *n < INT_MIN) {
      skipped.push_back(k + " " + text + " (not a number)");
      continue;
    }
    const long v = *n;
    // A clock may run below zero under some interfaces: it counts as empty.
    if (k == "wtime") r.clock[WHITE] = std::max(0L, v);
    else if (k == "btime") r.clock[BLACK] = std::max(0L, v);
    else if (v < 0) skipped.push_back(k + " " + text + " (negative)");
    else if (k == "winc") r.increment[WHITE] = v;
    else if (k == "binc") r.increment[BLACK] = v;
    else if (k == "movestogo") r.moves_to_go = int(v);
    else if (k == "movetime") r.movetime = uint32_t(std::max(1L, v / 10));
    // Zero asks for the least search there is, not for none.
    else if (k == "depth") r.depth = int(std::max(1L, v));
    else if (k == "nodes") r.nodes = std::max(1L, v);
    else if (k == "mate") r.mate = int(std::max(1L, v));
  }
}

// The root as the go sees it: the legal moves, those of them it may play
// (all, or those searchmoves named), and check.
struct RootMoves {
  int legal = 0;
  int allowed = 0;
  bool in_check = false;
};

RootMoves MovesToSearch(const GoRequest& r) {
  const GamePosition& g = engine.Current();
  Position p;
  BuildPosition(g, p);
  const Color side = Color(g.side & 1);
  Move list[kMaxMoves];
  RootMoves root;
  root.legal = GenerateLegal(p, side, 0, list);
  root.in_check = InCheck(p, side);
  root.allowed = !r.moves_listed ? root.legal : int(std::count_if(list, list + root.legal, [&](Move m) {
    return std::find(r.search_moves.begin(), r.search_moves.end(), m) != r.search_moves.end();
  }));
  return root;
}

// A forced move searched under the clocks: a short search for its score and
// line, well inside the time the clock could give.
constexpr int kForcedMoveDepth = 8;
constexpr long kForcedMoveMaxMs = 500;
void LimitForcedMove(GoRequest& r, int side) {
  if (r.infinite || r.depth > 0 || r.mate > 0 || r.movetime > 0 || r.nodes > 0) return;  // as asked
  r.depth = kForcedMoveDepth;
  const long ms = std::min(kForcedMoveMaxMs, r.clock[side] / 20);
  r.movetime = uint32_t(std::max(1L, ms / 10));
}

// A go without any limit the engine can keep to (no depth, mate, movetime,
// nodes, nor the clock of the side to move) searches until stop.
void ApplyNoLimit(GoRequest& r, int side) {
  if (r.depth == 0 && r.mate == 0 && r.movetime == 0 && r.nodes == 0 && r.clock[side] < 0) r.infinite = true;
}

constexpr int kDeepest = 31;

// Maps the request onto the time control's search types: depth or mate
// limits fixed depth, movetime fixed time, the clocks a conventional control
// (with movestogo) or an increment game (sudden death is one without
// increment), and nothing at all no limit.
void SetSearchType(const GoRequest& r, int side) {
  const int n = engine.current_pos / 2 + 1;
  if (r.depth > 0 || r.mate > 0) {
    int depth = r.depth > 0 ? r.depth : kDeepest;
    if (r.mate > 0) depth = std::min<int>(depth, std::min(kDeepest, 2 * r.mate + 1));
    // Iterations begin at depth 2.
    engine.search_type = SEARCH_FIXED_DEPTH;
    engine.max_depth = std::clamp(depth, 2, kDeepest);
  } else if (r.movetime > 0) {
    engine.search_type = SEARCH_FIXED_TIME;
    engine.fixed_time = r.movetime;
  } else if (r.clock[side] >= 0) {
    engine.clock[side] = uint32_t(r.clock[side] / 10);
    engine.clock[side ^ 1] = uint32_t(std::max(0L, r.clock[side ^ 1]) / 10);
    engine.increment = uint32_t(r.increment[side] / 10);
    engine.base_time = 0;
    if (r.moves_to_go > 0 && engine.increment == 0) {
      engine.search_type = SEARCH_CONVENTIONAL;
      // The control ends after the move that leaves moves_to_go - 1 to play.
      engine.moves_per_control = n + r.moves_to_go - 1;
    } else {
      engine.search_type = SEARCH_INCREMENT;
    }
  } else {
    // Nodes alone (or no limit): no clock, the poll ends the search.
    engine.search_type = SEARCH_FIXED_DEPTH;
    engine.max_depth = kDeepest;
  }
}

// ---------------------------------------------------------------- lines

// " tbhits N" once tablebases are loaded; nothing without them.
std::string TbHitsField(const SearchResult& r) {
  return engine.tb_max_men > 0 ? " tbhits " + std::to_string(r.tb_hits) : "";
}

// Nodes a second from the milliseconds: not 0 once a millisecond passed.
long long NodesPerSecond(const SearchResult& r) {
  return r.time_ms > 0 ? static_cast<long long>(int64_t(r.nodes) * 1000 / r.time_ms) : 0;
}


enum class LineEffect { kGoOn, kStop };

// A line that arrived while a go is running (`running` false: the search
// has ended by itself and waits for stop or ponderhit).
LineEffect LineDuringGo(const std::string& line, bool running) {
  LogOnly("\nUCI command: [%s] ", line.c_str());
  const Words w = SplitWords(line);
  if (w.empty()) return LineEffect::kGoOn;
  const std::string& c = w[0];
  if (c == "isready") {
    UciPrint("readyok");
    return LineEffect::kGoOn;
  }
  if (c == "stop") {
    stop_seen = true;
    return LineEffect::kStop;
  }
  if (c == "quit") {
    quit_seen = true;
    return LineEffect::kStop;
  }
  if (c == "ponderhit") {
    if (!go_request.ponder) {
      LogIgnored(line, "no ponder search is running");
      return LineEffect::kGoOn;
    }
    go_request.ponder = false;
    if (!running) return LineEffect::kStop;
    // The ponder search goes on as the engine's own timed search, its time
    // counted from now.
    engine.infinite = false;
    PrepareMoveTime();
    base_time_per_move = engine.time_per_move;
    StartSearchClock(NowMilliseconds());
    return LineEffect::kGoOn;
  }
  if (c == "position" || c == "go" || c == "ucinewgame" || c == "setoption" || c == "uci") {
    // The interface moved on without "stop": the search ends as at stop and
    // the command runs after its bestmove.
    pending_line = line;
    stop_seen = true;
    return LineEffect::kStop;
  }
  if (c != "debug") LogIgnored(line, "unknown command");
  return LineEffect::kGoOn;
}

// The searches of go: the poll and the info lines are UCI's; the console's
// lines and statistics go on into the log (Print writes nothing else in UCI
// mode).
class UciSearchReport final : public ConsoleSearchReport {
 public:
  bool MustStop(const SearchProgress& progress) override {
    if (UciPollInput(progress)) return true;
    ShowCurrentMove(progress);
    return false;
  }
  void Iteration(const IterationReport& l) override {
    UciSearchInfo(l.side, l.depth, l.seldepth, l.result, l.kind, l.plies_to_mate, l.lines > 1 ? l.multipv : 0);
    ConsoleSearchReport::Iteration(l);
  }

 private:
  // After the search's first second, the root move it went on to (as far
  // as the polls see it): the interface shows what the search is doing.
  static constexpr uint64_t kCurrentMoveAfterMs = 1000;
  void ShowCurrentMove(const SearchProgress& progress) {
    if (progress.root_move == 0 || NowMilliseconds() - search_start_ms < kCurrentMoveAfterMs) return;
    if (progress.root_move == shown_move_ && progress.depth == shown_depth_) return;
    shown_move_ = progress.root_move;
    shown_depth_ = progress.depth;
    UciPrint("info depth %d currmove %s currmovenumber %d", progress.depth, UciMoveText(progress.root_move),
             progress.moves_total - progress.moves_left + 1);
  }
  Move shown_move_ = 0;
  int shown_depth_ = 0;
};

// After a go infinite or go ponder search ended by itself: lines are read
// until stop, ponderhit or quit.
void WaitForStop() {
  for (;;) {
    if (!CommandQueued()) {
      if (InputEnded()) {
        quit_seen = true;
        return;
      }
      ReadInput(0);
      continue;
    }
    const std::optional<std::string> line = TakeCommandLine();
    if (line && LineDuringGo(*line, false) == LineEffect::kStop) return;
  }
}

// The second move of the line when it is legal after the best move.
Move PonderMove(const SearchResult& r) {
  if (r.status != STATUS_SEARCHED || r.pv_end < 2 || engine.pv[0][0].move != r.best_move) return 0;
  Position p = engine.pos;
  const Color side = ColorOf(r.best_move);
  const Move reply = engine.pv[0][1].move;
  if (reply == 0 || ColorOf(reply) == side) return 0;
  Make(p, 0, r.best_move);
  if (!IsPseudoLegal(p, 1, reply)) return 0;
  Make(p, 1, reply);
  return InCheck(p, Opponent(side)) ? 0 : reply;
}

// With no move to search (mated, stalemated, or no legal move among
// searchmoves) the answer is the null move, after stop when the go waits
// for it.
void AnswerWithoutMove(const RootMoves& root) {
  if (root.legal == 0) UciPrint("info depth 0 score %s", root.in_check ? "mate 0" : "cp 0");
  if (go_request.infinite || go_request.ponder) WaitForStop();
  UciPrint("bestmove 0000");
  if (quit_seen) quit_requested = true;
}

void GoCommandLine(const std::string& line, const Words& w) {
  GoRequest r;
  std::vector<std::string> skipped;
  ParseGo(w, r, skipped);
  for (const std::string& why : skipped) {
    LogIgnored(line, why.c_str());
    UciPrint("info string ignored in go: %s", why.c_str());
  }

  const int side = engine.Current().side & 1;
  ApplyNoLimit(r, side);
  const RootMoves root_moves = MovesToSearch(r);
  // One move to play still gets a search: the interface is owed its score
  // and line.
  const bool forced = root_moves.allowed == 1;
  if (forced) LimitForcedMove(r, side);
  go_request = r;
  stop_seen = quit_seen = false;
  if (root_moves.allowed == 0) return AnswerWithoutMove(root_moves);
  SetSearchType(r, side);
  engine.engine_color = side;
  AssignClocks(side);
  engine.contempt = -10 * ContemptCentipawns();
  engine.root_moves_only = r.search_moves;
  const uint32_t poll_interval = engine.poll_interval;
  // A node limit is checked at every poll: poll often enough to keep to it.
  if (r.nodes > 0) engine.poll_interval = uint32_t(std::clamp<int64_t>(r.nodes / 16, 1, poll_interval));

  const GamePosition root = engine.Current();
  StartSearchFromGame();
  engine.infinite = r.infinite || r.ponder;
  SearchResult result;
  // Analysis mode searches a lone move rather than play it at once; an
  // interface that analyses gets no book moves.
  UciSearchReport report;
  const bool book_on = engine.book_on;
  if (UciAnalyseMode()) engine.book_on = false;
  Think(result, root, r.infinite || forced, false, report);
  engine.book_on = book_on;
  if ((r.infinite || go_request.ponder) && !stop_seen && !quit_seen) WaitForStop();
  engine.infinite = false;
  engine.root_moves_only.clear();
  if (r.nodes > 0) engine.poll_interval = poll_interval;

  const Move best = result.best_move;
  if (result.status == STATUS_SEARCHED || result.status == STATUS_TABLEBASE) {
    // The whole search, also the part after the last finished iteration.
    UciPrint("info nodes %d nps %lld time %d hashfull %d%s", result.nodes, NodesPerSecond(result), result.time_ms,
             engine.tt ? engine.tt->UsePermille(engine.search_age) : 0, TbHitsField(result).c_str());
  }
  if (best && result.status == STATUS_BOOK) UciPrint("info string book move %s", UciMoveText(best));
  if (best && result.status == STATUS_TABLEBASE) UciPrint("info string tablebase move %s", UciMoveText(best));
  if (!best) {
    UciPrint("bestmove 0000");
  } else if (const Move reply = PonderMove(result)) {
    char first[8];
    std::snprintf(first, sizeof first, "%s", UciMoveText(best));
    UciPrint("bestmove %s ponder %s", first, UciMoveText(reply));
  } else {
    UciPrint("bestmove %s", UciMoveText(best));
  }
  if (quit_seen) quit_requested = true;
}

void RunLine(const std::string& line) {
  LogOnly("\nUCI command: [%s] ", line.c_str());
  const Words w = SplitWords(line);
  if (w.empty()) return;
  const std::string& c = w[0];
  if (c == "uci") {
    SendHandshake();
  } else if (c == "isready") {
    UciPrint("readyok");
  } else if (c == "ucinewgame") {
    SetInitialPosition();
    last_position = "position startpos";
  } else if (c == "position") {
    PositionCommand(line, w);
  } else if (c == "go") {
    GoCommandLine(line, w);
  } else if (c == "setoption") {
    SetOption(line, w);
  } else if (c == "quit") {
    quit_requested = true;
  } else if (c == "stop" || c == "ponderhit") {
    LogIgnored(line, "no search is running");
  } else if (c != "debug" && c != "register") {
    LogIgnored(line, "unknown command");
  }
}

}  // namespace

int UciCommand(int, char**) {
  uci_mode = true;
  xboard_mode = false;
  // The console prompt stands unfinished on the last line: the handshake
  // begins on a line of its own.
  UciPrint("%s", "");
  SendHandshake();
  return ST_IDLE;
}

void UciStep() {
  if (pending_line) {
    const std::string line = *pending_line;
    pending_line.reset();
    RunLine(line);
    return;
  }
  if (!CommandQueued()) {
    if (InputEnded()) {
      quit_requested = true;
      return;
    }
    ReadInput(0);
    return;
  }
  if (const std::optional<std::string> line = TakeCommandLine()) RunLine(*line);
}

bool UciPollInput(const SearchProgress& progress) {
  if (!engine.searching) return true;
  if (!engine.infinite) {
    const uint32_t elapsed = NowCentiseconds() - search_start;
    const bool out_of_time = (engine.search_type != SEARCH_FIXED_DEPTH && elapsed >= engine.time_per_move) ||
                             (go_request.movetime > 0 && elapsed >= go_request.movetime);
    if (out_of_time || (go_request.nodes > 0 && progress.nodes >= go_request.nodes)) {
      engine.searching = false;
      engine.timed_out = true;
      return true;
    }
  }
  if (InputAvailable()) ReadInput(0);
  while (CommandQueued()) {
    const std::optional<std::string> line = TakeCommandLine();
    if (line && LineDuringGo(*line, true) == LineEffect::kStop) {
      engine.searching = false;
      return true;
    }
  }
  // Without input a search that waits for stop would never end.
  if (engine.infinite && InputEnded()) {
    quit_seen = true;
    engine.searching = false;
    return true;
  }
  return false;
}

UciReport::~UciReport() {
  if (!uci_mode) return;
  const std::string& text = capture_.Text();
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const size_t first = text.find_first_not_of(" \t\r", start);
    size_t last = end;
    while (last > start && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    if (first < last) UciPrint("info string %s", text.substr(first, last - first).c_str());
    start = end + 1;
  }
}

const char* UciMoveText(Move m) {
  static char text[8];
  // Castling from a Chess960 start is always king-takes-rook (its move word
  // holds the rook's square); with UCI_Chess960 normal chess's too.
  const int to = uci_chess960 && IsCastling(m) ? CastlingRookSquare(m) : ToSq(m);
  if (TypeOf(m) == PROMOTION || TypeOf(m) == PCAPTURE)
    std::snprintf(text, sizeof text, "%s%s%c", kSquareName[FromSq(m)], kSquareName[to],
                  char(std::tolower(static_cast<unsigned char>(kPieceLetter[PieceOf(m)]))));
  else
    std::snprintf(text, sizeof text, "%s%s", kSquareName[FromSq(m)], kSquareName[to]);
  return text;
}

// " wdl W D L" (per mille for the side to move at the root) when the
// interface asked for it: from the tables where they answer the root, a
// mate as won or lost, otherwise from the model of the engine's own
// score-to-result curve at the root's move number and material.
std::string WdlInfo(Color side, Score own) {
  if (!UciShowWdl()) return "";
  WdlPerMille wdl;
  const int result = RootTablebaseResult(side);
  if (!WdlFromTablebase(result, engine.syzygy_50_move_rule, &wdl)) {
    if (std::abs(own) >= MATE_BAND)
      wdl = own > 0 ? WdlPerMille{1000, 0, 0} : WdlPerMille{0, 0, 1000};
    else
      wdl = WdlFromScore(own / 10, WdlPhase{engine.Current().fullmove, WdlMaterial(engine.pos)});
  }
  return " wdl " + std::to_string(wdl.win) + " " + std::to_string(wdl.draw) + " " + std::to_string(wdl.loss);
}

void UciSearchInfo(Color side, int depth, int seldepth, const SearchResult& r, int kind, int plies_to_mate,
                   int multipv) {
  if (kind == OUTPUT_FORCED) return;  // not searched, no score: UCI searches even a lone move
  const Score own = side == WHITE ? r.score : -r.score;
  const int magnitude = own < 0 ? -own : own;
  char score[40];
  if (kind == OUTPUT_MATE || magnitude >= MATE_BAND) {
    const int plies = kind == OUTPUT_MATE ? plies_to_mate : MATE_SCORE - magnitude;
    std::snprintf(score, sizeof score, "mate %d", own > 0 ? (plies + 1) / 2 : -(plies / 2));
  } else {
    std::snprintf(score, sizeof score, "cp %d", own / 10);
  }
  const char* bound = kind == OUTPUT_FAIL_HIGH ? " lowerbound" : kind == OUTPUT_FAIL_LOW ? " upperbound" : "";
  const int hashfull = engine.tt ? engine.tt->UsePermille(engine.search_age) : 0;
  char line_number[24] = "";
  if (multipv > 0) std::snprintf(line_number, sizeof line_number, " multipv %d", multipv);

  // The line as far as it is legal from the root.
  std::string pv;
  Position p = engine.pos;
  Color mover = side;
  for (int i = 0; i < r.pv_end && i < MAX_PLY - 1; ++i) {
    const Move m = engine.pv[0][i].move;
    if (m == 0 || ColorOf(m) != mover || !IsPseudoLegal(p, i, m)) break;
    Make(p, i, m);
    if (InCheck(p, mover)) break;
    pv += ' ';
    pv += UciMoveText(m);
    mover = Opponent(mover);
  }
  UciPrint("info depth %d seldepth %d%s score %s%s%s nodes %d nps %lld time %d hashfull %d%s%s%s", depth,
           std::max(depth, seldepth), line_number, score, bound, WdlInfo(side, own).c_str(), r.nodes, NodesPerSecond(r),
           r.time_ms, hashfull, TbHitsField(r).c_str(), pv.empty() ? "" : " pv", pv.c_str());
}
