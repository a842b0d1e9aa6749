// The game in Portable Game Notation: the header of tags and the list of
// moves played, each with how the engine chose it, written into the log at
// the end of a game between marker lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "types.h"

// How a move of the list was chosen.
constexpr uint8_t PGN_SEARCHED = 1;
constexpr uint8_t PGN_USER = 2;
constexpr uint8_t PGN_BOOK = 3;
constexpr uint8_t PGN_FORCED = 4;
constexpr uint8_t PGN_TABLEBASE = 5;

struct PgnMove {
  Move move = 0;
  std::string san;
  HashKey key = 0;  // of the position before the move
  int32_t score = 0;  // White's point of view
  int32_t depth = 0;
  uint8_t kind = PGN_USER;
};

struct GameHeader {
  int round = 0;
  int white_elo = 0;
  int black_elo = 0;
  std::string event = "Computer chess game";
  std::string site;
  std::string date;
  std::string white;
  std::string black;
  std::string result = "*";
  std::string result_comment;
  std::string time_control;
  // A game from a set-up position: its FEN (tags SetUp and FEN) and the
  // number of its first move; empty for the initial position.
  std::string start_fen;
  int first_move_number = 1;
  bool chess960 = false;  // tag Variant "fischerandom"
  bool written = false;  // into the log already
  std::vector<PgnMove> moves;
};

extern GameHeader game_header;

// Lines of the move text are at most this long (a longer single move token
// stands alone on its line).
constexpr size_t kPgnLineLength = 70;

// Defaults for a new game, an empty move list, today's date and the
// time-control tag of the current time control.
void ResetGameHeader();
// The game begins from this position (its FEN and the number of its first
// move): a FEN other than the initial position's is written as the SetUp and
// FEN tags, and the moves are numbered from that number. A Chess960 game (the
// engine's flag, or castling rights that normal chess cannot have) is
// tagged as one.
void SetGameStart(const std::string& fen, int move_number);
// The last move of the list mates: its check sign becomes "#".
void MarkLastPgnMoveMate();
void AppendPgnMove(Move move, const char* san, HashKey key, int32_t score, int32_t depth, uint8_t kind);
void RemoveLastPgnMove();
void SetResult(const char* result, const char* comment);

// Both write nothing when `file` is null. The header counts the games
// written in this run and takes that count as its round.
void WritePgnHeader(FILE* file);
void WritePgnMoves(FILE* file, bool comments);

// Header and moves into the log file, when logging is on, a log is open and
// the game has moves. Empty player names are filled in: the engine's
// display name for its side, the opponent's name (Xboard) or the user's
// login name (console) for the other.
void WriteGameToLog();
// A game that ends without its end being written (new position, new game,
// end of the program) goes into the log as it stands, result "*" unless one
// was set, when it has at least one move. Nothing under UCI: the interface
// keeps the game and sets the position up again for every search.
void WriteUnfinishedGame();

// Local calendar date as YYYY.MM.DD.
std::string PgnDate(const std::tm& date);

// Games written so far in this run (tests set it back).
extern int pgn_games_written;
