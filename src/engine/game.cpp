// Playing moves on the game record and taking them back, and the end-of-game
// rules: repetition, fifty moves, insufficient material, mate and stalemate,
// and the engine's resignation.
#include "game.h"

#include <cstring>
#include <string>

#include "../base/output.h"
#include "../base/settings.h"
#include "attacks.h"
#include "bitboard.h"
#include "engine.h"
#include "makemove.h"
#include "move.h"
#include "movegen.h"
#include "notation.h"
#include "pawnhash.h"
#include "pgn.h"
#include "setup.h"
#include "timecontrol.h"
#include "tt.h"

namespace {

bool SamePosition(const GamePosition& a, const GamePosition& b) {
  if (a.castle != b.castle || a.side != b.side || a.ep_square != b.ep_square) return false;
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < 6; ++t)
      if (a.bb[c][t] != b.bb[c][t]) return false;
  return true;
}

// The engine's position and keys rebuilt from the current entry.
void RebuildCurrent() {
  BuildPosition(engine.Current(), engine.pos);
  const Position& p = engine.pos;
  main_thread.key = PositionKey(p, 0);
  main_thread.pawn_key = ComputePawnKey(p.board);
}

// Makes `move` on engine.pos (built from the current entry) and stores the
// result as the entry after current_pos.
void AppendPosition(Move move, Score score) {
  const Color mover = Color(engine.Current().side & 1);
  Make(engine.pos, 0, move);
  GamePosition next;
  StorePosition(engine.pos, next);
  next.side = Opponent(mover);
  next.move = move;
  next.score = score;

  ++engine.current_pos;
  next.fullmove = engine.current_pos / 2 + 1;
  if (engine.current_pos == int(engine.game.size()))
    engine.game.push_back(next);
  else
    engine.game[size_t(engine.current_pos)] = next;

  int count = 0;
  for (int i = 0; i <= engine.current_pos; ++i)
    if (SamePosition(engine.game[size_t(i)], next)) ++count;
  engine.game[size_t(engine.current_pos)].repetitions = uint8_t(count > 255 ? 255 : count);
  RebuildCurrent();
}

bool HasLegalMove(const GamePosition& g) {
  Position p;
  BuildPosition(g, p);
  Move list[kMaxMoves];
  return GenerateLegal(p, Color(g.side & 1), 0, list) > 0;
}

// The move just played mates: the game record writes it with "#" (the
// notation writer marks every check "+").
void MarkMateInRecord() {
  const GamePosition& g = engine.Current();
  if (HasLegalMove(g)) return;
  Position p;
  BuildPosition(g, p);
  if (InCheck(p, Color(g.side & 1))) MarkLastPgnMoveMate();
}

uint8_t PgnKind(int status) {
  switch (status) {
    case STATUS_BOOK: return PGN_BOOK;
    case STATUS_FORCED: return PGN_FORCED;
    case STATUS_TABLEBASE: return PGN_TABLEBASE;
    default: return PGN_SEARCHED;
  }
}

}  // namespace

bool IsPlaceholder(const GamePosition& g) {
  for (const auto& colour : g.bb)
    for (Bitboard b : colour)
      if (b) return false;
  return true;
}

bool IsLegalMoveIn(const GamePosition& g, Move m) {
  if (!IsWellFormed(m)) return false;
  Position p;
  BuildPosition(g, p);
  Move list[kMaxMoves];
  const int n = GenerateLegal(p, Color(g.side & 1), 0, list);
  for (int i = 0; i < n; ++i)
    if ((list[i] & kMoveMask) == (m & kMoveMask)) return true;
  return false;
}

void PlayUserMove(Move move) {
  RebuildCurrent();
  if (!engine.analysis_mode)
    AppendPgnMove(move, MoveToSan(engine.pos, move), engine.Current().key, 0, 0, PGN_USER);
  AppendPosition(move, 0);
  if (!engine.analysis_mode) MarkMateInRecord();
}

void PlayEngineMove(const SearchResult& result) {
  RebuildCurrent();
  const Move move = result.best_move;
  const bool white = (engine.Current().side & 1) == WHITE;
  const int number = engine.current_pos / 2 + 1;
  const std::string san = MoveToSan(engine.pos, move);
  AppendPgnMove(move, san.c_str(), engine.Current().key, result.score, result.depth, PgnKind(result.status));
  AppendPosition(move, result.score);
  MarkMateInRecord();
  if (xboard_mode) {
    XboardPrint("move %s", san.c_str());
    Print("\nMy move to Xboard: %s\n", san.c_str());
  } else {
    Print("\n%d.%s%s\n", number, white ? " " : " ... ", san.c_str());
  }
  ComputeHint();
}

void TakeBack() {
  if (engine.current_pos <= 0) return;
  if (engine.current_pos == 1 && IsPlaceholder(engine.game[0])) return;
  --engine.current_pos;
  if (!engine.analysis_mode) RemoveLastPgnMove();
  StepBackSearchAge();
  std::memset(engine.killers, 0, sizeof engine.killers);
  std::memset(engine.history, 0, sizeof engine.history);
  const int not_to_move = (engine.Current().side & 1) ^ 1;
  engine.engine_color = not_to_move;
  AssignClocks(not_to_move);
  RebuildCurrent();
}

bool InsufficientMaterial(const GamePosition& g) {
  // Only a position in which no sequence of legal moves can mate counts: a
  // draw claimed while a mate is still possible (two knights, or knight
  // against knight) is a false claim that loses the game under an interface.
  Bitboard bishops = 0, knights = 0;
  for (int c = 0; c < 2; ++c) {
    if (g.bb[c][PAWN] | g.bb[c][ROOK] | g.bb[c][QUEEN]) return false;
    bishops |= g.bb[c][BISHOP];
    knights |= g.bb[c][KNIGHT];
  }
  if (PopCount(bishops | knights) <= 1) return true;
  return knights == 0 && ((bishops & kLightSquares) == 0 || (bishops & kDarkSquares) == 0);
}

bool ResignationDue(const std::vector<GamePosition>& game, int current_pos, int n, int threshold) {
  if (n < 0) return false;
  if (n == 0) return true;
  if (current_pos < 0 || current_pos >= int(game.size())) return false;
  const bool white_to_move = (game[size_t(current_pos)].side & 1) == WHITE;
  // Every counted entry must have been reached by an engine move of this
  // game: never entry 0, nor the position set on top of a placeholder.
  int needed;
  if (white_to_move)
    needed = 2 * n - 1;
  else
    needed = IsPlaceholder(game[0]) ? 2 * n : 2 * n - 2;
  if (current_pos < needed) return false;
  int count = 0;
  for (int k = 0, i = current_pos; k < n; ++k, i -= 2) {
    const int32_t score = game[size_t(i)].score;
    if (white_to_move ? score >= threshold : score <= -threshold) ++count;
  }
  return count == n;
}

int GameStateOf(const std::vector<GamePosition>& game, int current_pos, int resign_moves, int resign_threshold) {
  const GamePosition& g = game[size_t(current_pos)];
  if (g.repetitions >= 3) return GAME_REPETITION;
  if (g.fifty >= 100) return GAME_FIFTY_MOVES;
  if (InsufficientMaterial(g)) return GAME_NO_MATERIAL;
  if (!HasLegalMove(g)) {
    Position p;
    BuildPosition(g, p);
    return InCheck(p, Color(g.side & 1)) ? GAME_CHECKMATE : GAME_STALEMATE;
  }
  if (ResignationDue(game, current_pos, resign_moves, resign_threshold)) return GAME_RESIGNATION;
  return GAME_GOES_ON;
}

int GameStateTest() {
  engine.Current();  // reports a negative current_pos
  return GameStateOf(engine.game, engine.current_pos, engine.resign_moves, engine.resign_threshold);
}
