// The referee's view of one game: the start position (initial position, a
// line of moves from it, or a FEN text), the moves played, and the rules that
// end the game without the engines' say: mate, stalemate, threefold
// repetition, the fifty-move rule and insufficient material.
#pragma once

#include <string>
#include <vector>

#include "engine/position.h"
#include "engine/types.h"

namespace referee {

enum class Outcome { kGoesOn, kCheckmate, kStalemate, kRepetition, kFiftyMoves, kNoMaterial };

// The move and board tables the rules need; safe to call more than once.
void InitRules();

class Board {
 public:
  Board();

  // Sets the start: a FEN text when the line holds a '/', otherwise moves
  // from the initial position (SAN or coordinates; move numbers, comments in
  // braces and a result token are skipped). False with a message when the
  // line does not make a legal start.
  bool Setup(const std::string& line, std::string* error);
  bool SetupFromFen(const std::string& fen, std::string* error);
  // A Chess960 game (set before the start): the start always goes to the
  // engines by FEN, and castling is written O-O and O-O-O in coordinates,
  // as Xboard does in "fischerandom" games.
  void SetChess960(bool on) { chess960_ = on; }
  bool Chess960() const { return chess960_; }

  // Plays `text` when it names a legal move of the side to move; its SAN and
  // coordinate forms are returned.
  bool Play(const std::string& text, std::string* san = nullptr, std::string* coordinate = nullptr);

  // The rule that ends the game in the current position, mate first: a mate
  // given with the hundredth reversible half-move still wins.
  Outcome Adjudicate() const;

  Color SideToMove() const { return Color(record_.back().side & 1); }
  int Plies() const { return int(record_.size()) - 1; }
  // Half-moves of the opening line, which both engines get in force mode.
  int OpeningPlies() const { return opening_plies_; }
  bool StartsFromFen() const { return from_fen_ || chess960_; }
  const std::string& StartFen() const { return start_fen_; }
  const std::vector<std::string>& SanMoves() const { return san_; }
  const std::vector<std::string>& CoordinateMoves() const { return coordinates_; }
  std::string Fen() const;
  int FullMoveOfStart() const { return record_.front().fullmove; }
  Color StartSide() const { return Color(record_.front().side & 1); }
  int FullMove() const { return record_.back().fullmove; }

 private:
  std::vector<GamePosition> record_;
  std::vector<std::string> san_, coordinates_;
  std::string start_fen_;
  bool from_fen_ = false;
  bool chess960_ = false;
  int opening_plies_ = 0;
};

// Text for the rule that ended a game ("Black mates", "Draw by repetition").
std::string OutcomeText(Outcome outcome, Color side_to_move);

}  // namespace referee
