// The game loop of the referee: set-up of both engines for a game, the move
// exchange with clock keeping, fault detection and adjudication, and the
// game's written forms.
#include "match_game.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <vector>

namespace referee {

namespace {

// Seconds with an optional fraction ("15", "0.1", "2.5") as milliseconds.
bool ParseSeconds(const std::string& text, int64_t* ms) {
  // At least one digit must come before the point and one after it, so ".5" and "5." are refused.
  // *ms is written only on success.
  if (text.empty()) return false;
  int64_t whole = 0, fraction = 0, scale = 1000;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + (text[i] - '0');
    // The cap keeps the products with 1000 here, and with 60 in ParseBase, far inside 64 bits.
    if (whole > 100000000) return false;
  }
  if (i == 0) return false;
  if (i < text.size()) {
    if (text[i] != '.' || i + 1 == text.size()) return false;
    for (++i; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      // Each digit is worth a tenth of the one before: "2.5" adds 5 * 100 to 2000. Digits after
      // the third must still be digits but add nothing.
      if (scale > 1) {
        scale /= 10;
        fraction += (text[i] - '0') * scale;
      }
    }
  }
  *ms = whole * 1000 + fraction;
  return true;
}

// "15", "1:30", "0:15" as milliseconds (a plain number is seconds).
bool ParseBase(const std::string& text, int64_t* ms) {
  // Both halves go through ParseSeconds, so the minutes arrive multiplied by 1000 as well: "1:30"
  // gives 1000 and 30000, and 1000 * 60 + 30000 = 90000 ms.
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return ParseSeconds(text, ms);
  int64_t minutes = 0, seconds = 0;
  if (!ParseSeconds(text.substr(0, colon), &minutes) || !ParseSeconds(text.substr(colon + 1), &seconds))
    return false;
  // Minutes with a fraction, as in "1.5:00", are refused.
  if (minutes % 1000 != 0) return false;
  *ms = minutes * 60 + seconds;
  return true;
}

// Whole seconds print without a point; otherwise trailing zeros go, so 2500 becomes "2.500" and
// then "2.5". The remainder is not zero there, so the trimming stops at a digit before it reaches
// the point.
std::string SecondsText(int64_t ms) {
  char text[32];
  if (ms % 1000 == 0) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(ms / 1000));
  } else {
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    std::string t = text;
    while (t.back() == '0') t.pop_back();
    return t;
  }
  return text;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y.%m.%d", &tm);
  return text;
}

// Writes the tags, then the moves, the reason as a brace comment and the result. The SetUp and FEN
// tags appear only when the board did not begin from the usual position, since a reader needs them
// to replay the moves.
std::string PgnText(const Board& board, const EngineSlot& white, const EngineSlot& black, const GameResult& r,
                    const std::string& control_text, int round) {
  std::ostringstream pgn;
  pgn << "[Event \"Torvo match\"]\n[Site \"referee\"]\n[Date \"" << Today() << "\"]\n[Round \"" << round
      << "\"]\n[White \"" << white.name << "\"]\n[Black \"" << black.name << "\"]\n[Result \"" << r.result
      << "\"]\n[TimeControl \"" << control_text << "\"]\n[Termination \"" << r.termination << "\"]\n";
  if (board.Chess960()) pgn << "[Variant \"fischerandom\"]\n";
  if (board.StartsFromFen()) pgn << "[SetUp \"1\"]\n[FEN \"" << board.StartFen() << "\"]\n";
  pgn << "[PlyCount \"" << board.Plies() << "\"]\n\n";

  std::string line;
  auto add = [&](const std::string& word) {
    // Lines break between words at 79 characters. A word is never split, and the reason is passed
    // as one word, so a long one can make its line longer.
    if (!line.empty() && line.size() + 1 + word.size() > 79) {
      pgn << line << "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  };
  // The numbers follow the starting position. If Black begins at move 12, the text runs "12...e5
  // 13.Nf3 Nc6 14.", with the number rising after each Black move.
  int number = board.FullMoveOfStart();
  bool white_to_move = board.StartSide() == WHITE;
  const std::vector<std::string>& moves = board.SanMoves();
  for (size_t i = 0; i < moves.size(); ++i) {
    if (white_to_move)
      add(std::to_string(number) + "." + moves[i]);
    else if (i == 0)
      add(std::to_string(number) + "..." + moves[i]);
    else
      add(moves[i]);
    if (!white_to_move) ++number;
    white_to_move = !white_to_move;
  }
  add("{" + r.reason + "}");
  add(r.result);
  pgn << line << "\n\n";
  return pgn.str();
}

// The clock of one engine in this game.
struct Clock {
  int64_t remaining_ms = 0;
  // Starts from the move number of the opening position, not from zero, and decides when a period
  // ends.
  int moves_made = 0;
  int64_t lowest_ms = 0;  // least time left after any of its moves (before the increment)
};

}  // namespace

// Reads "st=1" or "[moves/]base[+increment]", cutting the parts off from both ends until only the
// base is left. "40/1:30+0.5" gives 40 moves per period, 90000 ms and an increment of 500 ms.
// *control is written only on success.
bool ParseControl(const std::string& text, Control* control, std::string* error) {
  Control c;
  c.text = text;
  if (StartsWith(text, "st=")) {
    // ControlCommand sends this time in whole seconds, so a fraction would give the engine a
    // different limit from the one the referee enforces.
    if (!ParseSeconds(text.substr(3), &c.per_move_ms) || c.per_move_ms <= 0 || c.per_move_ms % 1000 != 0) {
      *error = "fixed time per move must be whole seconds, as st=1: " + text;
      return false;
    }
    *control = c;
    return true;
  }
  std::string rest = text;
  const size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    int64_t moves = 0;
    // ParseSeconds returns the count times 1000: "40" arrives as 40000, and the upper limit of
    // 1000000 stands for 1000 moves.
    if (!ParseSeconds(rest.substr(0, slash), &moves) || moves % 1000 != 0 || moves == 0 || moves > 1000000) {
      *error = "moves per period must be a whole number above 0: " + text;
      return false;
    }
    c.moves_per_period = int(moves / 1000);
    rest = rest.substr(slash + 1);
  }
  const size_t plus = rest.find('+');
  if (plus != std::string::npos) {
    if (!ParseSeconds(rest.substr(plus + 1), &c.increment_ms)) {
      *error = "malformed increment: " + text;
      return false;
    }
    rest = rest.substr(0, plus);
  }
  // A base of zero is accepted when there is an increment, as in "0+1". Fractions are refused
  // because the level command carries the base as minutes and seconds.
  if (!ParseBase(rest, &c.base_ms) || c.base_ms % 1000 != 0 || (c.base_ms == 0 && c.increment_ms == 0)) {
    *error = "the base time must be whole seconds (15, 1:30) and the control must give time: " + text;
    return false;
  }
  *control = c;
  return true;
}

// Renders the control for the engine: 300 s becomes "5", 90 s "1:30" and 15 s "0:15". With
// "40/1:30+2" the command is "level 40 1:30 2"; a control without periods sends 0 moves.
std::string ControlCommand(const Control& c) {
  if (c.per_move_ms > 0) return "st " + std::to_string(c.per_move_ms / 1000);
  const int64_t seconds = c.base_ms / 1000;
  std::string base = seconds % 60 == 0 ? std::to_string(seconds / 60)
                                       : std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
                                             std::to_string(seconds % 60);
  return "level " + std::to_string(c.moves_per_period) + " " + base + " " + SecondsText(c.increment_ms);
}

bool EngineSlot::Ready(int timeout_ms) {
  // An engine that is still running keeps the features it announced, so the handshake takes place
  // once per process and not once per game.
  if (process.Running()) return true;
  log.clear();
  if (!process.Start(command, directory)) {
    log = "cannot start \"" + command + "\"";
    return false;
  }
  // A restarted engine must announce its features again. Until it does, it gets bare coordinate
  // moves, no pings, and counts as playing only normal chess.
  usermove = false;
  san = false;
  ping = false;
  variants = "normal";
  process.Send("xboard");
  process.Send("protover 2");
  // An engine that announces features is waited for until "done=1" (or the
  // time-out); one that sends none within two seconds speaks protocol 1.
  const auto start = SteadyClock::now();
  auto deadline = start + std::chrono::milliseconds(2000);
  bool waiting_for_done = false;
  std::string line;
  for (;;) {
    const auto status = process.ReadLine(&line, deadline);
    if (status == EngineProcess::ReadStatus::kEnd) {
      log = "ended during start-up (" + process.ExitDescription() + ")";
      process.Kill();
      return false;
    }
    if (status == EngineProcess::ReadStatus::kTimeout) {
      if (waiting_for_done) {
        log = "no \"feature done=1\" within the start-up time";
        process.Kill();
        return false;
      }
      return true;
    }
    if (!StartsWith(line, "feature ")) continue;
    if (!waiting_for_done) {
      waiting_for_done = true;
      // The longer limit is still measured from the start of the handshake, so further feature
      // lines do not extend it.
      deadline = start + std::chrono::milliseconds(timeout_ms);
    }
    for (const std::string& w : Words(line)) {
      if (w == "usermove=1") usermove = true;
      if (w == "san=1") san = true;
      if (w == "ping=1") ping = true;
      // The words are split at blanks, so the quoted list arrives in one piece; 9 is the length of
      // "variants=".
      if (StartsWith(w, "variants=")) {
        variants = w.substr(9);
        variants.erase(std::remove(variants.begin(), variants.end(), '"'), variants.end());
      }
      if (w == "done=1") return true;
    }
  }
}

// An empty r.result means that the game goes on. finish() fills it, which ends both the set-up and
// the move loop, and the clock figures, result message and PGN are then made the same way for
// every ending.
GameResult PlayGame(EngineSlot engines[2], bool first_is_white, const std::string& opening,
                    const GameSettings& settings, int round) {
  GameResult r;
  Board board;
  std::string error;
  board.SetChess960(settings.variant == "fischerandom");
  board.Setup(opening, &error);
  // side_engine[colour] is the index into engines of that colour's player.
  const int side_engine[2] = {first_is_white ? 0 : 1, first_is_white ? 1 : 0};

  auto finish = [&](const std::string& result, const std::string& reason, const std::string& termination,
                    const std::string& fault) {
    r.result = result;
    r.reason = reason;
    r.termination = termination;
    r.fault = fault;
    // The score is that of engines[0], whatever its colour: for "0-1" with the first engine as
    // Black both comparisons are false, hence equal, and it gets 1.0.
    r.first_score = result == "1/2-1/2" ? 0.5 : ((result == "1-0") == first_is_white ? 1.0 : 0.0);
  };
  auto loss_of = [&](int colour) { return colour == WHITE ? std::string("0-1") : std::string("1-0"); };

  // Start-up and game set-up of both engines.
  bool started[2] = {false, false};  // out of force mode
  int known_plies[2] = {0, 0};       // plies each engine has been told
  // White is set up first, and a failure there ends the game before Black is started. The engine
  // that fails loses.
  for (int colour = 0; colour < 2 && r.result.empty(); ++colour) {
    EngineSlot& e = engines[side_engine[colour]];
    if (!e.Ready(settings.start_timeout_ms)) {
      finish(loss_of(colour), e.name + " failed to start: " + e.log, "abandoned", "crash:" + e.name + ":start-up");
      break;
    }
    if (!settings.variant.empty()) {
      // Commas around both the list and the name make the search match whole names only, not a
      // part of a longer one.
      const std::string list = "," + e.variants + ",";
      if (list.find("," + settings.variant + ",") == std::string::npos) {
        finish(loss_of(colour), e.name + " does not play " + settings.variant, "abandoned",
               "variant:" + e.name + ":" + settings.variant);
        break;
      }
    }
    e.process.Send("new");
    if (!settings.variant.empty()) e.process.Send("variant " + settings.variant);
    // In force mode the engine takes moves for both sides without answering, so the opening can be
    // played in. "easy" turns off thinking on the opponent's time, which would take processor time
    // from the other engine.
    e.process.Send("force");
    e.process.Send("easy");
    e.process.Send(ControlCommand(settings.controls[side_engine[colour]]));
    if (board.StartsFromFen()) {
      e.process.Send("setboard " + board.StartFen());
    } else {
      for (int i = 0; i < board.OpeningPlies(); ++i) {
        const std::string& m = e.san ? board.SanMoves()[size_t(i)] : board.CoordinateMoves()[size_t(i)];
        e.process.Send(e.usermove ? "usermove " + m : m);
      }
    }
    known_plies[side_engine[colour]] = board.OpeningPlies();
    // Everything the engine printed before the pong belongs to earlier games.
    if (!e.ping) continue;
    // The counter belongs to the slot and keeps rising from game to game, so a late pong to an
    // earlier ping does not match.
    const std::string pong = "pong " + std::to_string(++e.pings_sent);
    e.process.Send("ping " + std::to_string(e.pings_sent));
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(settings.start_timeout_ms);
    std::string line;
    for (;;) {
      const auto status = e.process.ReadLine(&line, deadline);
      if (status == EngineProcess::ReadStatus::kLine) {
        // Lines before the matching pong are dropped; a leftover "move" from the last game would
        // otherwise be read as a move in this one.
        if (line == pong) break;
        continue;
      }
      const std::string what = status == EngineProcess::ReadStatus::kEnd
                                   ? "crashed (" + e.process.ExitDescription() + ")"
                                   : "did not answer ping";
      finish(loss_of(colour), e.name + " " + what + " before the game", "abandoned", "crash:" + e.name + ":set-up");
      e.process.Kill();
      break;
    }
  }

  Clock clocks[2];
  for (int colour = 0; colour < 2; ++colour) {
    const Control& control = settings.controls[side_engine[colour]];
    clocks[colour].remaining_ms = control.per_move_ms > 0 ? control.per_move_ms : control.base_ms;
    // A game that ends before a side has moved reports its full starting time as the lowest.
    clocks[colour].lowest_ms = clocks[colour].remaining_ms;
  }
  {
    // Moves each side has made by the start, so that periods end at the
    // same move numbers as they would in a game from the initial position.
    const int full = board.FullMove();
    // With Black to move at move 12, White has made 12 moves and Black 11. With White to move
    // there, both have made 11.
    clocks[WHITE].moves_made = full - 1 + (board.SideToMove() == BLACK ? 1 : 0);
    clocks[BLACK].moves_made = full - 1;
  }

  while (r.result.empty()) {
    // The position is judged before an engine is asked, so a mate or draw made by the last move
    // ends the game without waiting for a reply. The side to move is the one that is mated.
    const Outcome outcome = board.Adjudicate();
    if (outcome != Outcome::kGoesOn) {
      const std::string text = OutcomeText(outcome, board.SideToMove());
      const std::string result = outcome == Outcome::kCheckmate ? loss_of(board.SideToMove()) : "1/2-1/2";
      finish(result, text, "normal", "none");
      break;
    }
    // Tested after Adjudicate, so a mate on the last permitted ply still counts as a win. Zero or
    // less means no limit.
    if (settings.max_plies > 0 && board.Plies() >= settings.max_plies) {
      finish("1/2-1/2", "Draw by the referee's length limit of " + std::to_string(settings.max_plies) + " plies",
             "adjudication", "none");
      break;
    }

    const int colour = board.SideToMove();
    const int index = side_engine[colour];
    EngineSlot& e = engines[index];
    Clock& clock = clocks[colour];
    const Control& control = settings.controls[index];
    const bool timed = control.per_move_ms == 0;
    const Clock& other = clocks[colour ^ 1];
    if (timed) {
      // The protocol counts in hundredths of a second, so 15000 ms is sent as 1500. A clock can be
      // below zero here, because a move inside the margin is accepted and still charged in full;
      // the engine is then told 0.
      e.process.Send("time " + std::to_string(std::max<int64_t>(0, clock.remaining_ms / 10)));
      e.process.Send("otim " + std::to_string(std::max<int64_t>(0, other.remaining_ms / 10)));
    }
    // Sends the moves this engine has not seen, usually just the opponent's last one.
    for (int i = known_plies[index]; i < board.Plies(); ++i) {
      const std::string& m = e.san ? board.SanMoves()[size_t(i)] : board.CoordinateMoves()[size_t(i)];
      e.process.Send(e.usermove ? "usermove " + m : m);
    }
    if (!started[index]) {
      // Sent once, after the moves, to leave force mode and play the side to move. From then on
      // the engine answers each move by itself.
      e.process.Send("go");
      started[index] = true;
    }
    // The extra ply is the move the engine is about to make, which must not be sent back to it.
    known_plies[index] = board.Plies() + 1;

    const int64_t cpu_before = e.process.CpuMs();
    const auto start = SteadyClock::now();
    const int64_t allowed_ms = timed ? clock.remaining_ms : control.per_move_ms;
    // Two limits apply. With 5000 ms left, a margin of 50 and a hang time of 2000, a move after
    // 5050 ms loses on time with its overrun reported, while silence until 7050 ms counts as a
    // hang and the engine is killed.
    const auto hang_deadline = start + std::chrono::milliseconds(allowed_ms + settings.margin_ms + settings.hang_ms);
    std::string move_text, line;
    // Lines that match none of the cases below, such as thinking output, are skipped without
    // moving the deadline.
    while (r.result.empty() && move_text.empty()) {
      const auto status = e.process.ReadLine(&line, hang_deadline);
      if (status == EngineProcess::ReadStatus::kEnd) {
        const std::string how = e.process.ExitDescription();
        finish(loss_of(colour), e.name + " crashed (" + how + ")", "abandoned", "crash:" + e.name + ":" + how);
        e.process.Kill();
        break;
      }
      if (status == EngineProcess::ReadStatus::kTimeout) {
        finish(loss_of(colour),
               e.name + " hung: no move " + SecondsText(settings.margin_ms + settings.hang_ms) +
                   " s after its time ran out",
               "time forfeit", "hang:" + e.name);
        e.process.Kill();
        break;
      }
      const std::vector<std::string> words = Words(line);
      if (words.empty()) continue;
      if (words[0] == "move" && words.size() >= 2) {
        move_text = words[1];
      } else if (words[0] == "resign") {
        finish(loss_of(colour), e.name + " resigns", "normal", "none");
      } else if (words[0] == loss_of(colour)) {
        // A result that gives the engine itself the loss is a resignation.
        finish(loss_of(colour), e.name + " resigns", "normal", "none");
      } else if (words[0] == "1-0" || words[0] == "0-1" || words[0] == "1/2-1/2") {
        finish(loss_of(colour), e.name + " claimed \"" + line + "\" where the game goes on", "rules infraction",
               "false-claim:" + e.name);
      } else if (StartsWith(line, "Illegal move")) {
        const std::string last = board.Plies() > 0 ? board.SanMoves().back() : std::string("?");
        finish(loss_of(colour), e.name + " rejected the legal move " + last + " (\"" + line + "\")",
               "rules infraction", "rejected-move:" + e.name + ":" + last);
      }
    }
    if (!r.result.empty()) break;

    const int64_t elapsed_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
    // The clock is tested before the move is played, so a move that is both late and illegal is
    // reported as a loss on time. The processor time in the message helps to tell a slow engine
    // from a busy machine.
    if (elapsed_ms > allowed_ms + settings.margin_ms) {
      const int64_t cpu_after = e.process.CpuMs();
      const std::string cpu = cpu_before >= 0 && cpu_after >= 0
                                  ? "; it used " + std::to_string(cpu_after - cpu_before) + " ms of processor time"
                                  : "";
      finish(loss_of(colour),
             e.name + " lost on time (over by " + std::to_string(elapsed_ms - allowed_ms) + " ms" + cpu + ")",
             "time forfeit", "time-loss:" + e.name + ":+" + std::to_string(elapsed_ms - allowed_ms) + "ms");
      break;
    }
    if (!board.Play(move_text)) {
      finish(loss_of(colour), e.name + " played the illegal move " + move_text + " in " + board.Fen(),
             "rules infraction", "illegal-move:" + e.name + ":" + move_text);
      break;
    }
    // The colour and clock were taken before board.Play, so the time is charged to the side that
    // moved.
    if (!timed) {
      // Under a fixed time per move the least clock is the least time left of a move.
      clock.lowest_ms = std::min(clock.lowest_ms, control.per_move_ms - elapsed_ms);
    } else {
      clock.remaining_ms -= elapsed_ms;
      clock.lowest_ms = std::min(clock.lowest_ms, clock.remaining_ms);
      // The increment comes after the lowest reading: 1000 ms left, 400 used and 100 added give a
      // low of 600 and a clock of 700.
      clock.remaining_ms += control.increment_ms;
      ++clock.moves_made;
      // With 40 moves per period the base is added after moves 40, 80 and so on, on top of the
      // time left.
      if (control.moves_per_period > 0 && clock.moves_made % control.moves_per_period == 0)
        clock.remaining_ms += control.base_ms;
    }
  }

  r.plies = board.Plies();
  // Clocks are kept by colour but reported by engine, so index 0 takes White's clock only when the
  // first engine played White.
  r.lowest_clock_ms[0] = clocks[side_engine[WHITE] == 0 ? WHITE : BLACK].lowest_ms;
  r.lowest_clock_ms[1] = clocks[side_engine[WHITE] == 1 ? WHITE : BLACK].lowest_ms;
  // A killed engine no longer counts as running and is passed over. The others stay alive for the
  // next game.
  for (int i = 0; i < 2; ++i)
    if (engines[i].process.Running()) engines[i].process.Send("result " + r.result + " {" + r.reason + "}");
  const EngineSlot& white = engines[side_engine[WHITE]];
  const EngineSlot& black = engines[side_engine[BLACK]];
  const std::string& white_control = settings.controls[side_engine[WHITE]].text;
  const std::string& black_control = settings.controls[side_engine[BLACK]].text;
  // Engines on different controls give a joint tag such as "15 vs 30".
  r.pgn = PgnText(board, white, black, r,
                  white_control == black_control ? white_control : white_control + " vs " + black_control, round);
  return r;
}

// Writes key=value fields on one line. The score and the two low clocks go by engine, not by
// colour, and the reason stands last because it contains blanks.
std::string ResultLine(int game, int opening, const EngineSlot engines[2], bool first_is_white,
                       const GameResult& r) {
  std::ostringstream line;
  line << "game=" << game << " opening=" << opening << " white=" << engines[first_is_white ? 0 : 1].name
       << " result=" << r.result << " score1=" << r.first_score << " plies=" << r.plies
       << " low1=" << r.lowest_clock_ms[0] << " low2=" << r.lowest_clock_ms[1] << " fault=" << r.fault
       << " reason=" << r.reason;
  return line.str();
}

}  // namespace referee
