// Move generation: the complete ordered generator, the seven partial
// generators whose counts add up to it, the legal check-evasion generator, the
// quiescence generators and the table-move test.
//
// All generators except evasions are pseudo-legal (castling excepted, which is
// generated only when legal); callers make the move and reject it when the
// mover's king is attacked. Each writes from `list` and returns its count.
// Every generator is written once as a template on the side to move; the
// untemplated wrappers dispatch on a runtime colour.
#pragma once

#include "position.h"
#include "types.h"

struct EvasionResult {
  int count;
  int double_check;  // 1 when two or more men give check
};

template <Color C> int GenerateAll(const Position& p, int ply, Move* list);
template <Color C> int GenerateCaptures(const Position& p, int ply, Move* list);
template <Color C> int GenerateQueenPromotionCaptures(const Position& p, int ply, Move* list);
template <Color C> int GenerateQueenPromotions(const Position& p, int ply, Move* list);
template <Color C> int GenerateUnderPromotionCaptures(const Position& p, int ply, Move* list);
template <Color C> int GenerateUnderPromotions(const Position& p, int ply, Move* list);
template <Color C> int GenerateQuiet(const Position& p, int ply, Move* list);
template <Color C> int GenerateCastling(const Position& p, int ply, Move* list);
// Makes and unmakes each candidate to drop illegal ones, hence non-const.
template <Color C> EvasionResult GenerateEvasions(Position& p, int ply, Move* list);
template <Color C> int GenerateAdvancedPawnPushes(const Position& p, int ply, Move* list);
template <Color C> int GenerateDirectChecks(const Position& p, int ply, Move* list);

int GenerateAll(const Position& p, Color c, int ply, Move* list);
int GenerateCaptures(const Position& p, Color c, int ply, Move* list);
int GenerateQueenPromotionCaptures(const Position& p, Color c, int ply, Move* list);
int GenerateQueenPromotions(const Position& p, Color c, int ply, Move* list);
int GenerateUnderPromotionCaptures(const Position& p, Color c, int ply, Move* list);
int GenerateUnderPromotions(const Position& p, Color c, int ply, Move* list);
int GenerateQuiet(const Position& p, Color c, int ply, Move* list);
int GenerateCastling(const Position& p, Color c, int ply, Move* list);
EvasionResult GenerateEvasions(Position& p, Color c, int ply, Move* list);
int GenerateAdvancedPawnPushes(const Position& p, Color c, int ply, Move* list);
int GenerateDirectChecks(const Position& p, Color c, int ply, Move* list);

// Can a move from a table (hash move, killer, PV) be played here, ignoring
// whether it leaves the mover's king attacked.
bool IsPseudoLegal(const Position& p, int ply, Move m);

// Legal moves of side c (generated, made, tested and unmade); returns count.
int GenerateLegal(Position& p, Color c, int ply, Move* list);
