// The static evaluation: `Evaluate` and the scratch state its terms share, the
// term families (pawn structure, pieces, kings), the root preparation, the
// start-up CPU-speed estimate, the `eval` command and its displays.
//
// Every score is White's view in millipawns. The evaluation works on the
// engine's Position and keys (engine.tt->key, engine.pawn_hash->key).
#pragma once

#include <cstdint>

#include "pawnhash.h"
#include "position.h"
#include "types.h"

// Shared by the terms of one evaluation and overwritten by the next; the
// displays read it right after an evaluation.
struct EvalScratch {
  Bitboard king_zone[2];       // squares adjacent to each king
  Bitboard pawn_attacks[2];    // squares each side's pawns attack
  Bitboard attacks[2];         // working attack sets (pawns, then pieces)
  Bitboard saved_attacks[2];   // working sets after the minor pieces
  uint8_t WAttk_index;         // White's attackers of the Black king zone
  uint8_t BAttk_index;         // Black's attackers of the White king zone
  int32_t attacks_on_king[2];  // attacked squares of the zone of each colour's king
  int32_t can_win[2];
  int32_t material_index[2];   // piece material, capped at 31
  PawnRecord pawns;
};

// Attack index bits.
constexpr uint8_t kAttkQueen = 0x80;
constexpr uint8_t kAttkRook1 = 0x40;
constexpr uint8_t kAttkRook2 = 0x20;
constexpr uint8_t kAttkBishopLight = 0x10;
constexpr uint8_t kAttkBishopDark = 0x08;
constexpr uint8_t kAttkKnight1 = 0x04;
constexpr uint8_t kAttkKnight2 = 0x02;
constexpr uint8_t kAttkPawns = 0x01;

// Scale tables by material index 0..31.
extern const float ScaleTable2[32];
extern const float ScaleTable3[32];
extern const float ScaleTable4[32];
extern const float ScaleTableUp[32];
extern const int32_t STable[256];

// The static evaluation of engine.pos with `side` to move at `ply`.
Score Evaluate(Color side, int ply);

// The step that precedes every search.
void PrepareEvaluation();

// Evaluates the current position repeatedly for just over three seconds and
// stores the input-poll interval in engine.poll_interval.
void EstimateCpuSpeed();

// Evaluation flags byte for the hash (castling rights lost since the root,
// side to move, castled flags).
uint32_t EvalFlags(const Position& p, Color side, int ply);
Score CastleLossPenalty(const Position& p, int ply, uint32_t flags);

// Term-by-term breakdown of one evaluation, for the displays and the tests.
enum EvalTerm : int {
  kTermRecogniser,  // score of an endgame recogniser, when one answered
  kTermMaterial,
  kTermPawnStructure,
  kTermPassedPawns,
  kTermPassedDynamicWhite,
  kTermPassedDynamicBlack,
  kTermHiddenPassers,
  kTermPawnStorm,
  kTermCastleLoss,
  kTermPawnSquares,
  kTermUndeveloped,
  kTermBlockedCentre,
  kTermLevers,
  kTermKnightsWhite,
  kTermKnightsBlack,
  kTermBishopsWhite,
  kTermBishopsBlack,
  kTermRooksWhite,
  kTermRooksBlack,
  kTermQueensWhite,
  kTermQueensBlack,
  kTermAttackTable,
  kTermKingSquares,
  kTermKingSafetyWhite,
  kTermKingSafetyBlack,
  kTermKingExposure,
  kTermKingCentre,
  kTermOpposition,
  kTermPassedPawnKings,
  kTermPawnEnding,
  kTermOnePiece,
  kTermSinglePieceWhite,
  kTermSinglePieceBlack,
  kTermScaledMaterial,    // M after the drawish scaling
  kTermScaledPositional,  // S after the drawish scaling
  kTermTotal,
  kTermCount
};
struct EvalTrace {
  int32_t value[kTermCount];
  bool recognised;  // an endgame recogniser answered
  int32_t endgame;  // phase used
};
const char* EvalTermName(int term);
// The same evaluation as Evaluate without the hash table (neither probed nor
// filled), recording every term.
Score EvaluateTraced(Color side, int ply, EvalTrace* trace);

// Pawn structure.
PawnRecord ComputePawnRecord(const Position& p);
// Passed-pawn terms that depend on pieces and the side to move (White view).
Score PassedPawnTerm(Color c, Color side);
// Pawn-ending terms (only kings and pawns on the board).
Score SquareRuleTerm(Color side, int ply);
Score DistantPassersTerm(Color c, Color side, int ply);
Score SinglePasserTerm(Color c, Color side, int sq);
// -1 when no one holds the opposition, else the colour that holds it.
int OppositionOwner(Color side);

// Pieces (each adds to the scratch attack sets and indices).
Score KnightTerm(Color c);
Score BishopTerm(Color c, Color side);
Score RookTerm(Color c);
Score QueenTerm(Color c);

// Kings.
Score KingSafety(Color c, int ply);
Score KingExposure(Color c);
Score PawnStormTerm();
Score KingCentralisationTerm();
Score OppositionTerm(Color side);
Score PassedPawnKingTerm();
Score SinglePieceTerm(Color c, Color side);
Score KingSquareTerm();

// Diagnostics.
int CmdEval(int argc, char** argv);
void PawnDisplay();
void KingAttackDisplay();
Score EndgameKingSafety(Color c);
Score CombinedKingSafety(int ply);
Score CastlingScore();
// The symmetry test's evaluation of the current game position: the engine
// position rebuilt from it with a fresh pawn record, all four castling
// rights at ply 0 and both sides' castled values at 200.
struct SymmetryScores {
  Score eval;
  Score castling;
};
SymmetryScores EvaluateForSymmetry(Color side);
