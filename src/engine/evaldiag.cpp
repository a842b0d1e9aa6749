// Evaluation diagnostics: the `eval` command with its full report and single
// group options, the pawn-structure display, the king-attack display, and the
// king-safety sums the displays print.
//
// Every display works on the current game position, rebuilt into the engine
// position, with the scratch state prepared for that position: the piece
// terms run in evaluation order (so rooks see the minor pieces' attacks) and
// each group is printed from that pass, so the printed values are the ones
// the evaluation uses.
#include <cstring>

#include "../base/output.h"
#include "eval_internal.h"
#include "pawnhash.h"
#include "rephash.h"
#include "tt.h"

namespace {

constexpr int kStIdle = 0;

// Bit f goes to slot f for files a to d and to slot f + 1 for e to h, which leaves slot 4 for the
// gap. The lowest bit is printed first so the digits line up under the ABCD EFGH heading: 0x09
// (files a and d) gives 1001 0000.
void PrintFileMask(uint8_t m) {
  char text[10];
  for (int f = 0; f < 4; ++f) text[f] = ((m >> f) & 1) ? '1' : '0';
  text[4] = ' ';
  for (int f = 4; f < 8; ++f) text[f + 1] = ((m >> f) & 1) ? '1' : '0';
  text[9] = '\0';
  Print("%s", text);
}

// The highest bit is printed first, the reverse of PrintFileMask, so the text reads as an ordinary
// binary number: 0x09 gives 0000 1001.
void PrintByteBits(uint8_t m) {
  char text[10];
  for (int i = 0; i < 4; ++i) text[i] = ((m >> (7 - i)) & 1) ? '1' : '0';
  text[4] = ' ';
  for (int i = 0; i < 4; ++i) text[i + 5] = ((m >> (3 - i)) & 1) ? '1' : '0';
  text[9] = '\0';
  Print("%s", text);
}

// Entry i stands for bit 7 - i, so labels[0] shows bit 7 and the label arrays must run from the
// highest bit down. The clear texts are as wide as the set ones and carry the brackets at both
// ends, which keeps the line aligned whatever the index is.
void PrintAttackLabels(uint8_t index, const char* const labels[8]) {
  static const char* const kClear[8] = {"[_ ", "__ ", "__ ", "__ ", "__ ", "__ ", "__ ", "__]"};
  for (int i = 0; i < 8; ++i) {
    const bool set = (index >> (7 - i)) & 1;
    Print("%s", set ? labels[i] : kClear[i]);
  }
}

void PrintHelp() {
  Print("\n<< ERROR >>- This syntax for this command is...\n\n");
  Print("eval [ ??? ]");
  Print("\n\nwhere ??? can be...");
  Print("\n");
  Print("\n<no arg.>  - Returns the complete evaluation (no search)");
  Print("\nkings      - King safety in the opening and middlegame");
  Print("\nkings-end  - King safety in the endgame");
  Print("\nqueens     - Queens evaluation only");
  Print("\nrooks      - Rooks evaluation only");
  Print("\nbishops    - Bishops evaluation only");
  Print("\nknights    - Knights evaluation only");
  Print("\npawns      - Pawn evaluation only");
  Print("\nsquare     - Rule of the square evaluation");
  Print("\n");
}

void PrintShortSyntax() {
  Print("\n<< ERROR >>-");
  Print("\n\nThis syntax for this command is...\n\n");
  Print("eval [ kings | queens | rooks | bishops ");
  Print("| knights | pawns ]");
  Print("\n");
  Print("\nOr just \"eval\"");
  Print("\n");
}

// Rebuilds the engine position from the current game position (keys and
// repetition table included) and computes a fresh pawn record.
Color PrepareFromGame() {
  const GamePosition& g = engine.Current();
  Position& p = engine.pos;
  // The keys and the pawn record below are computed from p, so the position has to be built before
  // them.
  BuildPosition(g, p);
  main_thread.key = PositionKey(p, 0);
  main_thread.pawn_key = ComputePawnKey(p.board);
  FillRepetitionsFromGame();
  eval_scratch.pawns = ComputePawnRecord(p);
  return Color(g.side & 1);
}

// The scratch state of an evaluation of the current position up to the piece
// terms: phase, king zones, pawn attacks, then the four piece families.
PieceTermValues RunTermPass(Color side) {
  Position& p = engine.pos;
  // KnightTerm reads p.endgame to choose between its endgame table and the move count, so the
  // phase must be settled before the piece terms run.
  p.endgame = (p.forced_endgame || IsEndgamePhase(p)) ? 1 : 0;
  // The piece terms read the king zones and pawn attacks from the scratch state and add their own
  // attacks to it, so it is prepared anew before each pass.
  PrepareScratch(p);
  return RunPieceTerms(p, side);
}

}  // namespace

Score CombinedKingSafety(int ply) {
  const Position& p = engine.pos;
  return KingSafety<WHITE>(p, ply) + KingSafety<BLACK>(p, ply) +
         int(float(KingExposure<WHITE>(p) + KingExposure<BLACK>(p)) * engine.king_safety_scale);
}

Score CastlingScore() {
  const Position& p = engine.pos;
  // The phase is tested afresh here instead of being read from p.endgame, so the result does not
  // depend on which caller last set that flag.
  if (p.forced_endgame || IsEndgamePhase(p)) return 0;
  return KingSafety<WHITE>(p, 0) + KingSafety<BLACK>(p, 0);
}

SymmetryScores EvaluateForSymmetry(Color side) {
  PrepareFromGame();
  Position& p = engine.pos;
  // Both sides get the same rights and the same castled value, so the game's castling history
  // cannot make the two colours score differently. The changed values stay in engine.pos until the
  // position is next rebuilt.
  p.castle_rights[0] = CASTLE_WHITE | CASTLE_BLACK;
  p.castled[WHITE] = p.castled[BLACK] = 200;
  // Evaluate runs before CastlingScore, which takes the king safety from the scratch state as it
  // then stands.
  const Score eval = Evaluate(side, 0);
  return SymmetryScores{eval, CastlingScore()};
}

// Shows what the last piece-term pass left in the scratch state and computes nothing itself, so
// RunTermPass must come first. White's index is paired with the attacks on the black king, and
// Black's with those on the white king.
void KingAttackDisplay() {
  static const char* const kWhite[8] = {"[Q ", "R1 ", "R2 ", "BL ", "BD ", "N1 ", "N2 ", "P1]"};
  static const char* const kBlack[8] = {"[q ", "r1 ", "r2 ", "bL ", "bD ", "n1 ", "n2 ", "p1]"};
  const EvalScratch& es = eval_scratch;
  Print("\nWAttk_index= 0x%02x,  ", es.WAttk_index);
  PrintAttackLabels(es.WAttk_index, kWhite);
  Print("\nBAttk_index= 0x%02x,  ", es.BAttk_index);
  PrintAttackLabels(es.BAttk_index, kBlack);
  Print("\n");
  Print("\nAttacks against the black king= %d STable= %d", es.attacks_on_king[BLACK],
        STable[es.WAttk_index]);
  Print("\nAttacks against the white king= %d STable= %d", es.attacks_on_king[WHITE],
        -STable[es.BAttk_index]);
}

void PawnDisplay() {
  const Position& p = engine.pos;
  PawnSums sums{};
  // The record goes into a local, so the display leaves eval_scratch.pawns alone. The same call
  // fills sums with the score of each pawn group, which the record itself does not hold.
  const PawnRecord r = ComputePawnRecord(p, &sums);
  const PawnMasks& w = r.side[WHITE];
  const PawnMasks& b = r.side[BLACK];
  // A file that also has a passed pawn is not counted as an isolani: isolated 0x09 with passed
  // 0x01 leaves 0x08, a count of one.
  const uint8_t w_isolani = w.isolated & ~w.passed, b_isolani = b.isolated & ~b.passed;

  Print("\n");
  Print("\nWhite");
  Print("\n-----");
  Print("\npassed pawns.......................... %5d", sums.passed[WHITE]);
  Print("\ncandidate passers..................... %5d", sums.candidate[WHITE]);
  // Hidden passers have no entry in sums, so their value is worked out from the mask at 50 a file:
  // two files show 100.
  Print("\nhidden passed pawns (wtm, 0 otherwise) %5d", 50 * PopCount(w.hidden));
  Print("\ndoubled pawns......................... %5d", sums.doubled[WHITE]);
  Print("\nbackward pawns........................ %5d", sums.backward[WHITE]);
  Print("\nisolani pawns (count only)............ %5d", PopCount(w_isolani));
  Print("\nweak pawns (cannot safely advance).... %5d", sums.weak[WHITE]);
  Print("\n");

  Print("\nBlack");
  Print("\n-----");
  // Black's sums are negated for printing, so a bonus for Black shows as a negative number and the
  // total at the end is a plain addition.
  Print("\npassed pawns.......................... %5d", -sums.passed[BLACK]);
  Print("\ncandidate passers..................... %5d", -sums.candidate[BLACK]);
  Print("\nhidden passed pawns (btm, 0 otherwise) %5d", -50 * PopCount(b.hidden));
  Print("\ndoubled pawns......................... %5d", -sums.doubled[BLACK]);
  Print("\nbackward pawns........................ %5d", -sums.backward[BLACK]);
  Print("\nisolani pawns (count only)............ %5d", PopCount(b_isolani));
  Print("\nweak pawns (cannot safely advance).... %5d", -sums.weak[BLACK]);
  Print("\n");

  Print("\n                                       ABCD EFGH");
  Print("\n                                       ---- ----");
  Print("\nBlack pawn files...................... ");
  PrintFileMask(b.files);
  Print("\nWhite pawn files...................... ");
  PrintFileMask(w.files);
  Print("\n");
  Print("\nBlack isolani pawn files.............. ");
  PrintFileMask(b_isolani);
  Print("\nWhite isolani pawn files.............. ");
  PrintFileMask(w_isolani);
  Print("\n");
  Print("\nBlack passed pawn files............... ");
  PrintFileMask(b.passed);
  Print("\nWhite passed pawn files............... ");
  PrintFileMask(w.passed);
  Print("\n");
  Print("\nBlack candidate passed pawn files..... ");
  PrintFileMask(b.candidate);
  Print("\nWhite candidate passed pawn files..... ");
  PrintFileMask(w.candidate);
  Print("\n");
  Print("\nBlack hidden passed pawn files........ ");
  PrintFileMask(b.hidden);
  Print("\nWhite hidden passed pawn files........ ");
  PrintFileMask(w.hidden);
  Print("\n");
  Print("\nOutside pawns bit mask................ ");
  // These two bytes are printed highest bit first, so their digits do not follow the file letters
  // above.
  PrintByteBits(r.outside);
  Print("\nPawn majority bit mask................ ");
  PrintByteBits(r.majority);
  Print("\nAll open pawn files................... ");
  PrintFileMask(r.open_files);
  Print("\n");

  // Only the five scored groups are added. The hidden passer value and the isolani counts appear
  // above but are not part of these totals.
  const int white_sum = sums.passed[WHITE] + sums.candidate[WHITE] + sums.doubled[WHITE] +
                        sums.backward[WHITE] + sums.weak[WHITE];
  const int black_sum = -(sums.passed[BLACK] + sums.candidate[BLACK] + sums.doubled[BLACK] +
                          sums.backward[BLACK] + sums.weak[BLACK]);
  Print("\nwhite................................. %5d", white_sum);
  Print("\nblack................................. %5d", black_sum);
  Print("\ntotal................................. %5d", white_sum + black_sum);
}

int CmdEval(int argc, char** argv) {
  static const char* const kOptions[] = {"kings",   "kings-end", "queens", "rooks", "bishops",
                                         "knights", "pawns",     "square"};
  const char* option = argc >= 2 ? argv[1] : nullptr;
  if (option && std::strcmp(option, "help") == 0) {
    PrintHelp();
    return kStIdle;
  }
  // Names must match exactly, case included. An unknown one is turned away here, before the engine
  // position is rebuilt, so a mistyped command changes no state.
  if (option) {
    bool known = false;
    for (const char* o : kOptions) known = known || std::strcmp(option, o) == 0;
    if (!known) {
      PrintShortSyntax();
      return kStIdle;
    }
  }

  const Color side = PrepareFromGame();
  Position& p = engine.pos;

  if (!option) {
    // The full evaluation runs first and its result is kept for the last line, since the passes
    // below rework the scratch state for each group.
    const Score total = Evaluate(side, 0);
    // KnightTerm, BishopTerm and RookTerm read this record for isolated, doubled and open files,
    // so it is renewed before the term pass.
    eval_scratch.pawns = ComputePawnRecord(p);
    Print("\nGame phase: ");
    Print("%s", p.forced_endgame ? "ENDGAME" : "Non-ENDGAME");

    const PieceTermValues t = RunTermPass(side);
    Print("\n\nWHITE\n");
    Print("\nqueen ................................ %5d", t.queens[WHITE]);
    Print("\nrooks ................................ %5d", t.rooks[WHITE]);
    Print("\nbishops .............................. %5d", t.bishops[WHITE]);
    Print("\nknights .............................. %5d", t.knights[WHITE]);
    Print("\n\nBLACK\n");
    Print("\nqueen ................................ %5d", t.queens[BLACK]);
    Print("\nrooks ................................ %5d", t.rooks[BLACK]);
    Print("\nbishops .............................. %5d", t.bishops[BLACK]);
    Print("\nknights .............................. %5d", t.knights[BLACK]);
    Print("\n");

    // This choice follows forced_endgame alone, whereas p.endgame is also set when IsEndgamePhase
    // holds.
    if (p.forced_endgame) {
      Print("\nWhite king endgame safety............. %5d", EndgameKingSafety<WHITE>(p));
      Print("\nBlack king endgame safety............. %5d", EndgameKingSafety<BLACK>(p));
    } else {
      // The king safety and the attack display both rely on the indices and counts gathered by
      // RunTermPass above, so nothing may reset the scratch state in between.
      Print("\nKing safety (combined)................ %5d", CombinedKingSafety(0));
      Print("\n");
      KingAttackDisplay();
    }

    Print("\n");
    PawnDisplay();
    eval_scratch.pawns = ComputePawnRecord(p);
    Print("\n");

    p.endgame = (p.forced_endgame || IsEndgamePhase(p)) ? 1 : 0;
    // The earlier pass has already added its attacks to the scratch state, so it is prepared again
    // before the phase totals are computed.
    PrepareScratch(p);
    if (p.forced_endgame)
      Print("\nEndgame eval ......................... %5d", EndgameTerms(p, side, 0, nullptr));
    else
      Print("\nMiddlegame eval ...................... %5d", MiddlegameTerms(p, side, 0, nullptr));
    Print("\n");
    Print("\nMaterial difference .................. %5d", p.material);
    Print("\nTotal (%s to move) ................ %5d", side == WHITE ? "WHITE" : "BLACK", total);
    Print("\n");
    return kStIdle;
  }

  // The pawn display builds its own record and needs no piece attacks, so it returns before the
  // term pass.
  if (std::strcmp(option, "pawns") == 0) {
    PawnDisplay();
    Print("\n");
    return kStIdle;
  }
  // All four families run even when one is asked for. RunPieceTerms stores the minor pieces'
  // attacks before the rooks, whose mobility excludes the squares the enemy has there, and the
  // king options need the attack indices of every piece.
  const PieceTermValues t = RunTermPass(side);
  if (std::strcmp(option, "kings") == 0) {
    Print("\nKing safety: %d", CombinedKingSafety(0));
  } else if (std::strcmp(option, "kings-end") == 0) {
    Print("\nWhite king safety: %5d", EndgameKingSafety<WHITE>(p));
    Print("\nBlack king safety: %5d", EndgameKingSafety<BLACK>(p));
  } else if (std::strcmp(option, "queens") == 0) {
    Print("\nWhite queen: %5d", t.queens[WHITE]);
    Print("\nBlack queen: %5d", t.queens[BLACK]);
  } else if (std::strcmp(option, "rooks") == 0) {
    Print("\nWhite rooks: %5d", t.rooks[WHITE]);
    Print("\nBlack rooks: %5d", t.rooks[BLACK]);
  } else if (std::strcmp(option, "bishops") == 0) {
    Print("\nWhite bishops: %5d", t.bishops[WHITE]);
    Print("\nBlack bishops: %5d", t.bishops[BLACK]);
  } else if (std::strcmp(option, "knights") == 0) {
    Print("\nWhite knights: %5d", t.knights[WHITE]);
    Print("\nBlack knights: %5d", t.knights[BLACK]);
  } else if (std::strcmp(option, "square") == 0) {
    Print("\nRule-of-the-square for white: %d", SquareRuleTerm<WHITE>(p, 0));
    Print("\nRule-of-the-square for black: %d", SquareRuleTerm<BLACK>(p, 0));
  }
  Print("\n");
  return kStIdle;
}
