// The PGN record of the current game: header defaults, the move list kept
// alongside the game record, and the writer that puts the game into the log
// framed by "--START PGN" and "--END PGN".
#include "pgn.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "../base/settings.h"
#include "engine.h"
#include "fen.h"
#include "move.h"
#include "setup.h"

// Keeps one global game record, fills it as the game goes on and prints it as PGN text.
// ResetGameHeader starts the record afresh, so SetGameStart and the appended moves have to come
// after it. WriteGameToLog then refreshes the time control, fills empty player names and calls the
// header writer before the move writer, because the first prints the start marker and the second
// the end marker. The written flag it sets lasts until the next reset and stops
// WriteUnfinishedGame from logging the same game again.
GameHeader game_header;
int pgn_games_written = 0;

namespace {

// The engine's times are divided by 100 to give whole seconds, any remainder being dropped: 40
// moves with a base time of 30000 give "40/300".
std::string TimeControlText() {
  char text[64];
  switch (engine.search_type) {
    case SEARCH_CONVENTIONAL:
      std::snprintf(text, sizeof text, "%d/%ld", engine.moves_per_control, long(engine.base_time / 100));
      break;
    case SEARCH_INCREMENT:
      std::snprintf(text, sizeof text, "%ld+%ld", long(engine.base_time / 100), long(engine.increment / 100));
      break;
    default:
      std::snprintf(text, sizeof text, "%ld sec/move", long(engine.fixed_time / 100));
      break;
  }
  return text;
}

// The comment that says how the engine chose the move; none for the user's.
std::string Comment(const PgnMove& m) {
  char text[48] = "";
  switch (m.kind) {
    case PGN_BOOK: return "{book} ";
    case PGN_FORCED: return "{forced} ";
    case PGN_TABLEBASE: std::snprintf(text, sizeof text, "{egtb:%d} ", m.score); break;
    case PGN_SEARCHED: std::snprintf(text, sizeof text, "{%d,%d} ", m.score, m.depth); break;
    default: break;
  }
  return text;
}

}  // namespace

void ResetGameHeader() {
  // The assignment below replaces the whole record, moves and written flag included, so the round
  // is carried across by hand.
  const int round = game_header.round;
  game_header = GameHeader{};
  game_header.round = round;
  game_header.time_control = TimeControlText();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  game_header.date = PgnDate(local);
}

void SetGameStart(const std::string& fen, int move_number) {
  const bool initial = fen == kInitialFen;
  game_header.start_fen = initial ? std::string() : fen;
  // An initial position is numbered from 1 whatever the caller passes, as is any number below 1.
  game_header.first_move_number = initial || move_number < 1 ? 1 : move_number;
  // Castling rights that normal chess cannot have mark a Chess960 game too.
  bool other_castling = false;
  GamePosition g;
  // Without castling rights there is nothing to test, so the position is built only when the FEN
  // reads without error and has some.
  if (ReadFen(fen.c_str(), g) == 0 && g.castle) {
    Position p;
    BuildPosition(g, p);
    other_castling = !p.castling.standard;
  }
  game_header.chess960 = engine.chess960 || other_castling;
}

void MarkLastPgnMoveMate() {
  if (game_header.moves.empty()) return;
  std::string& san = game_header.moves.back().san;
  // Only a trailing check sign is replaced; a move text without one stays as it is.
  if (!san.empty() && san.back() == '+') san.back() = '#';
}

void AppendPgnMove(Move move, const char* san, HashKey key, int32_t score, int32_t depth, uint8_t kind) {
  // A null text becomes an empty one, since a std::string must not be built from a null pointer.
  game_header.moves.push_back(PgnMove{move, san ? san : "", key, score, depth, kind});
}

void RemoveLastPgnMove() {
  if (!game_header.moves.empty()) game_header.moves.pop_back();
}

void SetResult(const char* result, const char* comment) {
  game_header.result = result ? result : "";
  game_header.result_comment = comment ? comment : "";
}

void WritePgnHeader(FILE* file) {
  if (!file) return;
  // The count rises before it is used, so the first game written in a run is round 1.
  game_header.round = ++pgn_games_written;
  const GameHeader& h = game_header;
  std::fprintf(file, "\n\n--START PGN\n");
  std::fprintf(file, "\n[Event \"%s\"]", h.event.c_str());
  if (!h.site.empty()) std::fprintf(file, "\n[Site \"%s\"]", h.site.c_str());
  std::fprintf(file, "\n[Date \"%s\"]", h.date.c_str());
  std::fprintf(file, "\n[Round \"%d\"]", h.round);
  std::fprintf(file, "\n[White \"%s\"]", h.white.c_str());
  std::fprintf(file, "\n[Black \"%s\"]", h.black.c_str());
  std::fprintf(file, "\n[Result \"%s\"]", h.result.c_str());
  if (h.white_elo != 0) std::fprintf(file, "\n[WhiteElo \"%d\"]", h.white_elo);
  if (h.black_elo != 0) std::fprintf(file, "\n[BlackElo \"%d\"]", h.black_elo);
  std::fprintf(file, "\n[TimeControl \"%s\"]", h.time_control.c_str());
  if (h.chess960) std::fprintf(file, "\n[Variant \"fischerandom\"]");
  if (!h.start_fen.empty()) {
    std::fprintf(file, "\n[SetUp \"1\"]");
    std::fprintf(file, "\n[FEN \"%s\"]", h.start_fen.c_str());
  }
  std::fflush(file);
}

void WritePgnMoves(FILE* file, bool comments) {
  const std::vector<PgnMove>& moves = game_header.moves;
  if (!file || moves.empty()) return;
  // Plies are counted so that an even count is a White move.
  const int first = game_header.first_move_number;
  int ply = 0;
  std::string line = std::to_string(first);
  // Starting at ply 1 keeps the parity right when Black moves first: with first = 12 the line
  // opens "12... ", and the next move, at ply 2, gets 2 / 2 + 12 = 13.
  if (ColorOf(moves.front().move) == BLACK) {
    ply = 1;
    line += "... ";
  } else {
    line += ". ";
  }
  std::fputs("\n\n", file);
  for (const PgnMove& m : moves) {
    std::string token;
    // Ply 0 is left out because its number already opens the line.
    if (ply % 2 == 0 && ply > 0) token = std::to_string(ply / 2 + first) + ". ";
    token += m.san + " ";
    if (comments) token += Comment(m);
    // Number, move and comment form one token, so a line break never separates them; the token's
    // trailing space counts towards the limit.
    if (!line.empty() && line.size() + token.size() > kPgnLineLength) {
      std::fputs(line.c_str(), file);
      std::fputc('\n', file);
      line.clear();
    }
    line += token;
    ++ply;
  }
  // The loop writes a line only when the next token overflows it, so the last one is still pending
  // here.
  std::fputs(line.c_str(), file);
  std::fprintf(file, "\n%s %s", game_header.result.c_str(), game_header.result_comment.c_str());
  std::fputs("\n\n--END PGN\n", file);
  std::fflush(file);
}

namespace {

// The user at the console: the login name, or "?" (the unknown name).
std::string UserName() {
  // The password entry is tried first, then the USER variable; an empty name counts as missing in
  // both.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "?";
}

void FillPlayerNames(GameHeader& h) {
  std::string& mine = engine.engine_color == WHITE ? h.white : h.black;
  std::string& theirs = engine.engine_color == WHITE ? h.black : h.white;
  if (mine.empty()) mine = engine.display_name;
  if (theirs.empty()) theirs = xboard_mode ? engine.opponent_name : UserName();
  // Catches an Xboard opponent whose name is empty; UserName itself never returns an empty text.
  if (theirs.empty()) theirs.push_back('?');
}

}  // namespace

void WriteGameToLog() {
  // Leaving before the header is written means a game without moves uses up no round number.
  if (!logging || !log_file || game_header.moves.empty()) return;
  // An interface sets the time control after the new game has begun.
  game_header.time_control = TimeControlText();
  FillPlayerNames(game_header);
  WritePgnHeader(log_file);
  WritePgnMoves(log_file, true);
  game_header.written = true;
}

void WriteUnfinishedGame() {
  if (uci_mode || game_header.written) return;
  WriteGameToLog();
}

std::string PgnDate(const std::tm& date) {
  char text[40];
  // tm_year counts from 1900 and tm_mon from 0, so 124, 0 and 5 give "2024.01.05".
  std::snprintf(text, sizeof text, "%04d.%02d.%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
  return text;
}
