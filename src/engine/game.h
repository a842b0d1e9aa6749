// The game record in play: moves of the user and of the engine appended to
// it (with the PGN move list alongside), takebacks, and the end-of-game rules
// including the engine's resignation.
#pragma once

#include <vector>

#include "position.h"
#include "search.h"
#include "types.h"

// Results of the game-state test.
constexpr int GAME_GOES_ON = 0;
constexpr int GAME_REPETITION = 100;
constexpr int GAME_STALEMATE = 101;
constexpr int GAME_CHECKMATE = 102;
constexpr int GAME_FIFTY_MOVES = 103;
constexpr int GAME_NO_MATERIAL = 104;
constexpr int GAME_RESIGNATION = 105;

// Plays a move of the user (or the predicted move while pondering) on the
// game record.
void PlayUserMove(Move move);

// Plays the search's best move on the game record and announces it (console
// text, or "move ..." to the Xboard interface); the hint for the new
// position is computed.
void PlayEngineMove(const SearchResult& result);

// Steps the game record back by one ply; nothing at the start of the game.
void TakeBack();

// The game-state test of the current entry: GAME_GOES_ON or one of 100-105.
int GameStateTest();

// The same rules for any game record (tests).
int GameStateOf(const std::vector<GamePosition>& game, int current_pos, int resign_moves, int resign_threshold);

// Have the engine's last `n` moves, all made in this game, reached scores of
// at least `threshold` against it (White's point of view)?
bool ResignationDue(const std::vector<GamePosition>& game, int current_pos, int n, int threshold);

// Neither side has the men to mate: no pawns, rooks or queens, and each side
// has no bishop, or one bishop and no knight.
bool InsufficientMaterial(const GamePosition& g);

// The all-zero entry that stands for White's missing half-move when a game
// starts with Black to move.
bool IsPlaceholder(const GamePosition& g);

// Is m a legal move of the side to move in g?
bool IsLegalMoveIn(const GamePosition& g, Move m);
