// The referee's game record: moves are checked with the engine library's
// move reader and generator, and the end-of-game rules are applied to the
// record after every move.
#include "rules.h"

#include <sstream>

#include "engine/attacks.h"
#include "engine/fen.h"
#include "engine/game.h"
#include "engine/makemove.h"
#include "engine/move.h"
#include "engine/movegen.h"
#include "engine/notation.h"
#include "engine/setup.h"

namespace referee {

namespace {

// Keeps a game as a list of positions, the start first and one more for each move played. Setting
// up a start resets the list, and an opening line is then played through the same path as game
// moves. Playing a move reads the last position, makes the move on a working board and appends the
// result with its repetition count. The end-of-game test looks only at the last entry, so it
// relies on the count stored there. The Chess960 flag is not touched by a reset.
bool SamePosition(const GamePosition& a, const GamePosition& b) {
  if (a.castle != b.castle || (a.side & 1) != (b.side & 1) || a.ep_square != b.ep_square) return false;
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < 6; ++t)
      if (a.bb[c][t] != b.bb[c][t]) return false;
  return true;
}

// Move numbers ("12.", "12...", "1.e4"), results and empty words carry no move.
std::string StripMoveNumber(const std::string& word) {
  // "12.e4" stops at index 2, skips the dot and gives "e4"; "12..." gives an empty word. "1-0" has
  // no dot after its digit and passes unchanged, so that the result test can still recognise it.
  size_t i = 0;
  while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
  if (i > 0 && i < word.size() && word[i] == '.') {
    while (i < word.size() && word[i] == '.') ++i;
    return word.substr(i);
  }
  return word;
}

// The library writes "e2-e4", "d5xe6", "e7-e8=Q"; engines read "e2e4",
// "d5e6", "e7e8q".
std::string PlainCoordinate(const char* text) {
  std::string out;
  for (const char* c = text; *c; ++c) {
    if (*c == '-' || *c == 'x' || *c == '=') continue;
    out += (*c >= 'A' && *c <= 'Z') ? char(*c - 'A' + 'a') : *c;
  }
  return out;
}

bool IsResultToken(const std::string& w) { return w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "*"; }

}  // namespace

void InitRules() {
  static bool done = false;
  if (done) return;
  InitKeyTables();
  InitAttackTables();
  done = true;
}

// Loading the initial position here gives the record its first entry, which the accessors and Play
// need because they read the front or back without a check.
Board::Board() {
  InitRules();
  std::string error;
  SetupFromFen(kInitialFen, &error);
}

bool Board::SetupFromFen(const std::string& fen, std::string* error) {
  GamePosition g;
  const int code = ReadFen(fen.c_str(), g);
  // Failure returns before any member changes, so the previous game stays intact.
  if (code != 0 || CheckGamePosition(g) != 50) {
    *error = "not a legal FEN position: " + fen;
    return false;
  }
  record_.assign(1, g);
  // The start counts as its own first occurrence.
  record_.back().repetitions = 1;
  san_.clear();
  coordinates_.clear();
  start_fen_ = WriteFen(g);
  // The text is compared, not the position: the initial position spelled differently still counts
  // as a FEN start.
  from_fen_ = fen != kInitialFen;
  opening_plies_ = 0;
  return true;
}

bool Board::Setup(const std::string& line, std::string* error) {
  if (line.find('/') != std::string::npos) return SetupFromFen(line, error);
  if (!SetupFromFen(kInitialFen, error)) return false;
  std::istringstream words(line);
  std::string word;
  int depth = 0;  // inside a brace comment
  while (words >> word) {
    if (word.front() == '{') ++depth;
    if (depth > 0) {
      // A one-word comment such as "{book}" opens and closes on the same word.
      if (word.back() == '}') --depth;
      continue;
    }
    word = StripMoveNumber(word);
    if (word.empty() || IsResultToken(word)) continue;
    if (!Play(word)) {
      *error = "illegal move \"" + word + "\" in the opening line: " + line;
      return false;
    }
  }
  // Set only once the whole line has been played; after an illegal word it stays 0 and the earlier
  // moves remain in the record.
  opening_plies_ = Plies();
  return true;
}

bool Board::Play(const std::string& text, std::string* san, std::string* coordinate) {
  // This reference points into the record and may dangle once the new position is appended, so it
  // is not used after that.
  const GamePosition& current = record_.back();
  const Color mover = Color(current.side & 1);
  Move move = 0;
  if (!ParseMove(current, mover, text.c_str(), &move)) return false;

  Position p;
  BuildPosition(current, p);
  // SAN depends on the position before the move, so it is written before the move is made.
  const std::string move_san = MoveToSan(p, move);
  const std::string move_coordinate = chess960_ && IsCastling(move) ? (TypeOf(move) == CASTLED_KS ? "O-O" : "O-O-O")
                                                                    : PlainCoordinate(MoveToCoordinate(move));
  Make(p, 0, move);
  GamePosition next;
  StorePosition(p, next);
  next.side = Opponent(mover);
  next.move = move;
  next.fullmove = current.fullmove + (mover == BLACK ? 1 : 0);
  int count = 0;
  for (const GamePosition& earlier : record_)
    if (SamePosition(earlier, next)) ++count;
  // The new position is not yet in the record, hence the 1 added: two earlier matches give 3, a
  // threefold repetition. The cap keeps the count from wrapping in its 8 bits.
  next.repetitions = uint8_t(count + 1 > 255 ? 255 : count + 1);
  record_.push_back(next);

  // The library's SAN marks every check with '+'; a game record marks mate.
  std::string written = move_san;
  // Must follow the append, because the test reads the last entry. It runs only for checks, since
  // mate is always a check.
  if (!written.empty() && written.back() == '+' && Adjudicate() == Outcome::kCheckmate) written.back() = '#';
  san_.push_back(written);
  coordinates_.push_back(move_coordinate);
  if (san) *san = written;
  if (coordinate) *coordinate = move_coordinate;
  return true;
}

Outcome Board::Adjudicate() const {
  const GamePosition& g = record_.back();
  Position p;
  BuildPosition(g, p);
  Move list[kMaxMoves];
  const Color side = Color(g.side & 1);
  // Having no legal move is tested before the draw rules, so those apply only while play could
  // continue.
  if (GenerateLegal(p, side, 0, list) == 0) return InCheck(p, side) ? Outcome::kCheckmate : Outcome::kStalemate;
  if (g.repetitions >= 3) return Outcome::kRepetition;
  // The counter is in half-moves: 100 are fifty moves by each side.
  if (g.fifty >= 100) return Outcome::kFiftyMoves;
  if (InsufficientMaterial(g)) return Outcome::kNoMaterial;
  return Outcome::kGoesOn;
}

std::string Board::Fen() const { return WriteFen(record_.back()); }

std::string OutcomeText(Outcome outcome, Color side_to_move) {
  switch (outcome) {
    // The side to move is the one that has been mated, so the other side is named.
    case Outcome::kCheckmate: return side_to_move == WHITE ? "Black mates" : "White mates";
    case Outcome::kStalemate: return "Stalemate";
    case Outcome::kRepetition: return "Draw by repetition";
    case Outcome::kFiftyMoves: return "Draw by fifty-move rule";
    case Outcome::kNoMaterial: return "Draw by insufficient material";
    case Outcome::kGoesOn: break;
  }
  return "Game goes on";
}

}  // namespace referee
