// Making a position current: the game record restarts from a FEN text, the
// engine position and its keys are rebuilt, everything a search learnt about
// the previous game is forgotten, the engine takes the side that is not to
// move, and the hint for the side to move is computed.
#include "setup.h"

#include <cstring>

#include "attacks.h"
#include "book.h"
#include "engine.h"
#include "evalhash.h"
#include "fen.h"
#include "makemove.h"
#include "move.h"
#include "movegen.h"
#include "notation.h"
#include "pawnhash.h"
#include "pgn.h"
#include "timecontrol.h"
#include "tt.h"

namespace {

// What the searches of the previous game left behind.
void ResetSearchState() {
  if (engine.tt) engine.tt->Clear();
  if (engine.pawn_hash) engine.pawn_hash->Clear();
  if (engine.eval_hash) engine.eval_hash->Clear();
  engine.search_age = 0;
  engine.predicted_move = 0;
  engine.hint[0] = '\0';
  std::memset(engine.killers, 0, sizeof engine.killers);
  std::memset(engine.history, 0, sizeof engine.history);
}

// Is m a move of its own colour in game position g that does not leave that
// colour's king attacked?
bool IsLegalIn(const GamePosition& g, Move m) {
  if (!IsWellFormed(m)) return false;
  const Color side = ColorOf(m);
  Position p;
  BuildPosition(g, p);
  Move list[kMaxMoves];
  const int n = GenerateAll(p, side, 0, list);
  for (int i = 0; i < n; ++i) {
    if ((list[i] & kMoveMask) != (m & kMoveMask)) continue;
    Make(p, 0, list[i]);
    const bool legal = !InCheck(p, side);
    Unmake(p, 0, list[i]);
    return legal;
  }
  return false;
}

}  // namespace

void ComputeHint() {
  const GamePosition& g = engine.Current();
  // The opening book's suggestion comes first.
  if (engine.book_loaded) {
    Position p;
    BuildPosition(g, p);
    Move book_move = 0;
    if (BookMove(p, Color(g.side & 1), &book_move)) {
      engine.predicted_move = book_move;
      std::strncpy(engine.hint, MoveToSan(p, book_move), sizeof engine.hint - 1);
      engine.hint[sizeof engine.hint - 1] = '\0';
      return;
    }
  }
  const Move m = engine.predicted_move;
  // A prediction for the side that has just moved is no hint for this
  // position.
  if (m && ColorOf(m) == Color(g.side & 1) && IsLegalIn(g, m)) {
    Position p;
    BuildPosition(g, p);
    std::strncpy(engine.hint, MoveToSan(p, m), sizeof engine.hint - 1);
    engine.hint[sizeof engine.hint - 1] = '\0';
    return;
  }
  engine.predicted_move = 0;
  std::strcpy(engine.hint, "???");
}

bool SetPositionFromFen(const char* fen, bool clear_tables) {
  GamePosition g;
  const int code = ReadFen(fen, g);
  if (code) {
    PrintFenError(fen, code);
    return false;
  }

  engine.position_refused = false;
  // A new game: fresh PGN header and move list.
  ResetGameHeader();
  SetGameStart(WriteFen(g), g.fullmove);
  engine.game.clear();
  g.score = 0;
  if (g.side == BLACK) {
    // Even entries are always White-to-move plies.
    engine.game.push_back(GamePosition{});
    engine.game.push_back(g);
    engine.current_pos = 1;
  } else {
    engine.game.push_back(g);
    engine.current_pos = 0;
  }

  BuildPosition(g, engine.pos);
  const HashKey key = PositionKey(engine.pos, 0);
  main_thread.key = key;
  main_thread.pawn_key = ComputePawnKey(engine.pos.board);

  if (clear_tables) ResetSearchState();

  engine.engine_rating = 0;
  engine.opponent_rating = 0;
  // The user moves first after a new position.
  const int not_to_move = (g.side & 1) ^ 1;
  engine.engine_color = not_to_move;
  AssignClocks(not_to_move);

  ComputeHint();
  return true;
}

void SetInitialPosition() {
  // The game a new one replaces goes into the log.
  WriteUnfinishedGame();
  engine.chess960 = false;
  SetPositionFromFen(kInitialFen);
}
